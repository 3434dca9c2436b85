#pragma once
// The deck's root view. It keeps what its owner asked for userInteractionEnabled apart from what the
// deck allows while it animates: touches are on only when both say yes, so switching them off for an
// animation never loses the owner's choice.
//
// A deck presented from a navigation controller needs its offset adjusted: when its view is put into
// a container's transition view, it reaches up to the top of that view (over the status bar's strip)
// and does not animate, until the movement it came with would have ended; then its frame is restored.

#include "platform/ui/views/View.h"
#include "ui/Namespace.h"

namespace ui {

class PanelDeckView : public pf::View {
  PF_OBJECT(PanelDeckView, pf::View)

  PanelDeckView();
  explicit PanelDeckView(const pf::Rect& frame);

  void setUserInteractionEnabled(bool enabled) override;
  bool allowUserInteractionEnabled() const { return allow_; }
  void setAllowUserInteractionEnabled(bool allow);
  void setNeedsOffsetAdjustment() { needsOffsetAdjustment_ = true; }
  bool needsOffsetAdjustment() const { return needsOffsetAdjustment_; }

  void willMoveToSuperview(pf::View* newSuperview) override;

 private:
  void adjustOffsetForTransition();

  bool requested_;
  bool allow_ = true;
  bool needsOffsetAdjustment_ = false;
};

}  // namespace ui
