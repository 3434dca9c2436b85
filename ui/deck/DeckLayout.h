#pragma once
// The deck's layout: the reference view the deck measures against, the centre view and the sliding
// view (the centre, or the navigation controller's view when the deck integrates with it), the offset
// the sliding view stands at and what follows from it (the frames for an offset, the limits, the
// ledge offsets, which sides stand closed or open, which side views hide), and the arranging of the
// children's views at the first appearance, on a change of bounds and after a turn of the device. A
// part of PanelDeckController, which owns it; main thread only.

#include <memory>

#include "platform/graphics/Rect.h"
#include "ui/Namespace.h"
#include "ui/deck/PanelDeckTypes.h"

namespace pf {
class View;
class ViewController;
}  // namespace pf

namespace ui {

class DeckLayout {
 public:
  explicit DeckLayout(PanelDeckController& deck) : deck_(deck) {}
  DeckLayout(const DeckLayout&) = delete;
  DeckLayout& operator=(const DeckLayout&) = delete;

  pf::ViewController* slidingController() const { return slidingController_.lock().get(); }
  pf::View* slidingView() const;
  const std::shared_ptr<pf::View>& referenceView() const { return referenceView_; }
  void setReferenceView(std::shared_ptr<pf::View> view) { referenceView_ = std::move(view); }
  const std::shared_ptr<pf::View>& centerView() const { return centerView_; }
  void setCenterView(std::shared_ptr<pf::View> view) { centerView_ = std::move(view); }
  // Makes the centre view in the deck's view.
  void loadCenterView();
  // Forgets the views (the deck's view went).
  void forget();
  // Picks the sliding and reference views; false while an integrating navigation controller's view
  // has no superview yet.
  bool placeSlidingAndReferenceViews();

  double offset() const { return offset_; }
  DeckOffsetOrientation orientation() const { return orientation_; }
  // Back to closed before the view loads.
  void resetOffset() { offset_ = 0; }

  pf::Rect referenceBounds() const;
  double statusBarHeight() const;
  double relativeStatusBarHeight() const;
  pf::Rect centerViewBounds() const;
  pf::Rect sideViewBounds() const;
  double limitOffset(double offset, unsigned orientation) const;
  pf::Size slidingSizeForOffset(double offset, unsigned orientation) const;
  pf::Rect slidingRectForOffset(double offset, unsigned orientation) const;
  double ledgeOffsetForSide(DeckSide side) const;
  void setSlidingFrameForOffset(double offset, bool limit, bool panning, unsigned orientation);
  void hideAppropriateSideViews();
  void hideControllerViewForSide(bool hide, DeckSide side);

  bool isSideClosed(DeckSide side) const;
  bool isSideOpen(DeckSide side) const;
  bool isAnySideOpen() const;

  // Step A of the first appearance: the children's views go where they belong.
  void arrangeViews();
  void boundsChanged();
  // The sizes a turn of the device starts from; `always` false keeps sizes already remembered.
  void rememberSizesBeforeTurn(bool always);
  void arrangeViewsAfterTurn();

 private:
  PanelDeckController& deck_;
  std::weak_ptr<pf::ViewController> slidingController_;
  std::shared_ptr<pf::View> referenceView_;
  std::shared_ptr<pf::View> centerView_;
  double offset_ = 0;
  DeckOffsetOrientation orientation_ = DeckOffsetHorizontal;
  pf::Size preTurnSize_;
  pf::Size preTurnCenterSize_;
};

}  // namespace ui
