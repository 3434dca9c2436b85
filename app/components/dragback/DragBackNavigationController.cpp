/*
 * Keeps screenShotsList_ in step with the navigation stack and turns touches into the drag-back
 * slide. Each stack-changing override calls the base method and then trims or pads the list with
 * fitPictures. A push captures the leaving screen before the base push runs. A drag records its
 * start in touchesBegan, starts moving in touchesMoved once past 10 points, and ends in
 * touchesEnded or touchesCancelled. backgroundView_ and blackMask_ are made on the first drag and
 * reused; lastScreenShotView_ is rebuilt on every drag.
 */
#include "app/components/dragback/DragBackNavigationController.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/events/Touch.h"
#include "platform/ui/layers/LayerRenderer.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/View.h"

namespace app {

DragBackNavigationController::DragBackNavigationController() {
  // Room for two pictures up front; the list grows with the stack.
  screenShotsList_.reserve(2);
}

DragBackNavigationController::DragBackNavigationController(std::shared_ptr<pf::ViewController> rootViewController)
    : pf::NavigationController(std::move(rootViewController)) {
  screenShotsList_.reserve(2);
}

void DragBackNavigationController::viewDidLoad() {
  pf::NavigationController::viewDidLoad();
  const double height = view()->frame().height();
  // Sits at x = −10, just left of the view, and spans its full height.
  auto shade = std::make_shared<pf::ImageView>(pf::Rect(-kShadowWidth, 0, kShadowWidth, height));
  shade->setImage(pf::Image::named("leftside_shadow_bg", pf::Screen::mainScreen().scale()));
  shade->setAutoresizingMask(pf::View::kFlexibleHeight);
  view()->addSubview(shade);
  // The shade stands outside the left edge: it must show while the screen slides.
  view()->setClipsToBounds(false);
}

std::shared_ptr<pf::Image> DragBackNavigationController::capture() {
  auto shown = view();
  const pf::Rect frame = shown->frame();
  auto canvas = pf::ImageContext::create(shown->bounds().size, shown->isOpaque(), pf::Screen::mainScreen().scale());
  // When no image context can be made, the picture is null and is stored like any other.
  if (!canvas) return nullptr;
  canvas->context().translate(-frame.origin.x, -frame.origin.y);
  pf::LayerRenderer::render(*shown->layer(), canvas->context());
  return canvas->image();
}

void DragBackNavigationController::pushViewController(const std::shared_ptr<pf::ViewController>& controller,
                                                      bool animated) {
  const size_t before = viewControllers().size();
  auto picture = capture();
  pf::NavigationController::pushViewController(controller, animated);
  // Only a push that grew the stack appends its picture. fitPictures then restores one picture per
  // controller above the root in every case.
  if (viewControllers().size() > before) screenShotsList_.push_back(picture);
  fitPictures(picture);
}

std::shared_ptr<pf::ViewController> DragBackNavigationController::popViewControllerAnimated(bool animated) {
  auto popped = pf::NavigationController::popViewControllerAnimated(animated);
  // A picture is dropped only when a controller actually came off.
  if (popped && !screenShotsList_.empty()) screenShotsList_.pop_back();
  return popped;
}

DragBackNavigationController::Stack DragBackNavigationController::popToViewController(
    const std::shared_ptr<pf::ViewController>& controller, bool animated) {
  Stack popped = pf::NavigationController::popToViewController(controller, animated);
  // No picture is taken for a pop-to, since it can only shorten the stack.
  fitPictures(nullptr);
  return popped;
}

void DragBackNavigationController::setViewControllers(Stack controllers, bool animated) {
  // Without a loaded view nothing is captured, and any extra slots are filled with null.
  auto picture = isViewLoaded() ? capture() : nullptr;
  pf::NavigationController::setViewControllers(std::move(controllers), animated);
  fitPictures(picture);
}

void DragBackNavigationController::fitPictures(const std::shared_ptr<pf::Image>& leftScreen) {
  // A stack of 4 wants 3 pictures: a list of 5 is cut to 3, and a list of 1 gets two copies of
  // leftScreen. An empty stack wants none.
  const size_t wanted = viewControllers().empty() ? 0 : viewControllers().size() - 1;
  if (screenShotsList_.size() > wanted) screenShotsList_.resize(wanted);
  // A new stack deeper than before: the screen it replaced is the best picture there is.
  while (screenShotsList_.size() < wanted) screenShotsList_.push_back(leftScreen);
}

void DragBackNavigationController::moveViewWithX(double x) {
  x = std::clamp(x, 0.0, kMaxTravel);
  pf::Rect frame = view()->frame();
  frame.origin.x = x;
  view()->setFrame(frame);
  // At x = 0 the picture is scaled to 0.95 and the mask is at alpha 0.4. At x = 320 the scale is
  // 0.95 + 320/6400 = 1.0 and the alpha is 0.4 − 320/800 = 0, full size and undimmed.
  const double scale = 0.95 + x / 6400;
  if (lastScreenShotView_) lastScreenShotView_->setTransform(pf::AffineTransform::makeScale(scale, scale));
  if (blackMask_) blackMask_->setAlpha(0.4 - x / 800);
}

bool DragBackNavigationController::mayDragBack() const {
  // A stack holding only the root cannot be dragged back.
  return viewControllers().size() > 1 && canDragBack_;
}

double DragBackNavigationController::touchX(const pf::TouchSet& touches) {
  // An empty touch set reads as x = 0.
  return touches.empty() ? 0 : touches.front()->locationInView(nullptr).x;
}

void DragBackNavigationController::startMoving() {
  isMoving_ = true;
  auto shown = view();
  const pf::Rect area(0, 0, shown->frame().width(), shown->frame().height());
  if (!backgroundView_) {
    auto holder = shown->superview();
    // With no superview the background cannot be placed. isMoving_ is already true, so the drag
    // proceeds with nothing behind the screen.
    if (!holder) return;
    backgroundView_ = std::make_shared<pf::View>(area);
    holder->insertSubviewBelow(backgroundView_, shown.get());
    blackMask_ = std::make_shared<pf::View>(area);
    blackMask_->setBackgroundColor(pf::Color::black());
    backgroundView_->addSubview(blackMask_);
  }
  // The previous drag's picture view is removed. A fresh one is built from the last picture, which
  // shows the screen one level down.
  if (lastScreenShotView_) lastScreenShotView_->removeFromSuperview();
  lastScreenShotView_.reset();
  // A missing or null last picture leaves only the black layer behind the screen.
  if (screenShotsList_.empty() || !screenShotsList_.back()) return;
  lastScreenShotView_ = std::make_shared<pf::ImageView>(screenShotsList_.back());
  // Placed below the mask so the black layer dims it.
  backgroundView_->insertSubviewBelow(lastScreenShotView_, blackMask_.get());
}

void DragBackNavigationController::touchesBegan(const pf::TouchSet& touches, const pf::Event* event) {
  pf::NavigationController::touchesBegan(touches, event);
  if (!mayDragBack() || touches.empty()) return;
  // The screen stays put until the finger has travelled past kStartThreshold.
  isMoving_ = false;
  startTouch_ = touches.front()->locationInView(nullptr);
}

void DragBackNavigationController::touchesMoved(const pf::TouchSet& touches, const pf::Event* event) {
  pf::NavigationController::touchesMoved(touches, event);
  if (!mayDragBack() || touches.empty()) return;
  const double d = touchX(touches) - startTouch_.x;
  if (!isMoving_) {
    // A finger 8 points right of the start does nothing. At 12 points the move starts and the
    // screen sits at x = 12. Leftward travel never starts a move.
    if (d <= kStartThreshold) return;
    startMoving();
  }
  moveViewWithX(d);
}

void DragBackNavigationController::touchesEnded(const pf::TouchSet& touches, const pf::Event* event) {
  pf::NavigationController::touchesEnded(touches, event);
  if (!mayDragBack() || touches.empty()) return;
  // A release 50 points or less right of the start, or any point left of it, slides back.
  if (touchX(touches) - startTouch_.x <= kPopThreshold) return slideBack();
  // Captured strongly, so the controller lives until the animation ends.
  auto self = sharedAs<DragBackNavigationController>();
  pf::View::animateWithDuration(
      kSlideDuration, [self] { self->moveViewWithX(kMaxTravel); },
      [self](bool) {
        // The pop is not animated because the screen has already slid out. The frame is then put
        // back at x = 0 for the revealed controller.
        self->popViewControllerAnimated(false);
        pf::Rect frame = self->view()->frame();
        frame.origin.x = 0;
        self->view()->setFrame(frame);
        pf::Log::write("Show the pop vc");
        self->isMoving_ = false;
      });
}

void DragBackNavigationController::touchesCancelled(const pf::TouchSet& touches, const pf::Event* event) {
  pf::NavigationController::touchesCancelled(touches, event);
  if (!mayDragBack()) return;
  // A cancelled touch always slides back, even when no move had started.
  slideBack();
}

void DragBackNavigationController::slideBack() {
  auto self = sharedAs<DragBackNavigationController>();
  pf::View::animateWithDuration(
      kSlideDuration, [self] { self->moveViewWithX(0); }, [self](bool) { self->isMoving_ = false; });
}

}  // namespace app
