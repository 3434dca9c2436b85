#include "ui/deck/PanelDeckView.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/layers/Animation.h"
#include "platform/ui/layers/Layer.h"
#include "platform/ui/views/TransitionView.h"

namespace ui {

namespace {

void removeDeckAnimationsRecursive(pf::View& view) {
  view.layer()->removeAllAnimations();
  for (const auto& subview : view.subviews()) removeDeckAnimationsRecursive(*subview);
}

}  // namespace

PanelDeckView::PanelDeckView() : requested_(isUserInteractionEnabled()) {}

PanelDeckView::PanelDeckView(const pf::Rect& frame) : pf::View(frame), requested_(isUserInteractionEnabled()) {}

void PanelDeckView::setUserInteractionEnabled(bool enabled) {
  requested_ = enabled;
  pf::View::setUserInteractionEnabled(allow_ && enabled);
}

void PanelDeckView::setAllowUserInteractionEnabled(bool allow) {
  allow_ = allow;
  pf::View::setUserInteractionEnabled(allow && requested_);
}

void PanelDeckView::willMoveToSuperview(pf::View* newSuperview) {
  pf::View::willMoveToSuperview(newSuperview);
  if (needsOffsetAdjustment_ && dynamic_cast<pf::TransitionView*>(newSuperview)) adjustOffsetForTransition();
}

void PanelDeckView::adjustOffsetForTransition() {
  const pf::Rect original = frame();
  const pf::Rect stretched(original.origin.x, 0, original.size.width, original.size.height + original.origin.y);
  setFrame(stretched);
  auto moving = layer()->animationForKey("position");
  // The delay is counted in nanoseconds in single precision, as the platform's timers were set.
  const float nanoseconds = static_cast<float>(moving ? moving->duration : 0) * 1e9f;
  std::weak_ptr<PanelDeckView> weak = std::static_pointer_cast<PanelDeckView>(weak_from_this().lock());
  pf::DispatchQueue::main()->after(static_cast<double>(nanoseconds) / 1e9, [weak, original, stretched] {
    // A container that placed the view meanwhile (a push slides it in from where it was added) has
    // the last word; putting back the frame it was added with would leave it off screen.
    auto view = weak.lock();
    if (view && view->frame() == stretched) view->setFrame(original);
  });
  removeDeckAnimationsRecursive(*this);
}

}  // namespace ui
