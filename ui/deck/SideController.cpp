/*
 * Sizes a wrapped side controller's view to the open part of its deck side. shrinkSide asks the
 * deck which side holds this wrapper. It takes the constrained size or, when that is 0 or less,
 * the deck's view size for that side. It then sets the wrapped view's frame against the deck's
 * edge inside this wrapper's bounds. It runs again on load, on every appearance, on rotation and
 * whenever the size is set.
 */
#include "ui/deck/SideController.h"

#include "platform/ui/layers/Transaction.h"
#include "platform/ui/views/View.h"
#include "ui/deck/PanelDeckController.h"
#include "ui/deck/PanelDeckItem.h"
#include "ui/deck/WrapControllerItem.h"

namespace ui {

std::shared_ptr<SideController> SideController::autoConstrainedSideControllerWithViewController(
    std::shared_ptr<pf::ViewController> controller) {
  // -1 is the automatic size: shrinkSide reads the deck's view size for the side on every call.
  return sideControllerWithViewController(std::move(controller), -1.0);
}

std::shared_ptr<SideController> SideController::sideControllerWithViewController(
    std::shared_ptr<pf::ViewController> controller, double constrained) {
  auto side = std::make_shared<SideController>(std::move(controller), constrained);
  // attachWrapped needs the shared object, so it can only follow make_shared.
  side->attachWrapped();
  return side;
}

SideController::SideController(std::shared_ptr<pf::ViewController> controller, double constrained)
    : WrapController(std::move(controller)), constrainedSize_(constrained) {}

void SideController::viewDidLoad() {
  WrapController::viewDidLoad();
  shrinkSide(true);
}

void SideController::viewWillAppear(bool animated) {
  WrapController::viewWillAppear(animated);
  // Copies the wrapped view's background so the strip left beside the shrunk frame matches it.
  view()->setBackgroundColor(wrappedController()->view()->backgroundColor());
  shrinkSide(animated);
}

void SideController::willAnimateRotationToInterfaceOrientation(Orientation orientation, double duration) {
  WrapController::willAnimateRotationToInterfaceOrientation(orientation, duration);
  shrinkSide(true);
}

void SideController::setConstrainedSize(double size, bool animated) {
  constrainedSize_ = size;
  shrinkSide(animated);
}

void SideController::shrinkSide(bool animated) {
  auto deck = panelDeckController(*this);
  if (!deck) return;
  const int found = deck->sideForController(this);
  // A wrapper placed in no deck side leaves the frame as it is.
  if (found == PanelDeckController::kNotFound) return;
  const auto side = static_cast<DeckSide>(found);
  const pf::Rect b = view()->bounds();
  const bool horizontal = side == DeckSide::Left || side == DeckSide::Right;
  const double e = horizontal ? b.size.width : b.size.height;
  double c = constrainedSize_;
  if (c <= 0) {
    switch (side) {
      case DeckSide::Left: c = deck->leftViewSize(); break;
      case DeckSide::Right: c = deck->rightViewSize(); break;
      case DeckSide::Top: c = deck->topViewSize(); break;
      default: c = deck->bottomViewSize(); break;
    }
  }
  pf::Rect frame = b;
  if (horizontal) {
    frame.size.width = c;
    // Right and bottom sides hug the far edge: with bounds 320 wide and a size of 260, the frame
    // starts at x 60 and spans 260.
    if (side == DeckSide::Right) frame.origin.x += e - c;
  } else {
    frame.size.height = c;
    if (side == DeckSide::Bottom) frame.origin.y += e - c;
  }
  auto wrappedView = wrappedController()->view();
  pf::Transaction::begin();
  if (animated) {
    pf::View::beginAnimations("shrinkSide", nullptr);
    pf::View::setAnimationDuration(0.3);
    pf::View::setAnimationCurve(pf::View::AnimationCurve::EaseInOut);
    wrappedView->setFrame(frame);
    pf::View::commitAnimations();
  } else {
    // Without animation the frame is set outright, so no implicit animation carries it.
    pf::View::performWithoutAnimation([&] { wrappedView->setFrame(frame); });
  }
  pf::Transaction::commit();
}

std::shared_ptr<SideController> sideController(const pf::ViewController& controller) {
  return std::dynamic_pointer_cast<SideController>(wrapController(controller));
}

}  // namespace ui
