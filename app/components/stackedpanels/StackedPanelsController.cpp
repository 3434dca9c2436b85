/*
 * Lays out the views of a stack of controllers as overlapping panels inside one panel layer, with
 * at most four of them (left2, left, right, right2) tracked as weak references that form the
 * visible window. addViewInSlider drops the panels after the invoker, appends the new one, and
 * arrangeAfterAddition slides the older pair to leftStop and right-aligns the newest. A pan runs
 * through handlePanFrom: beginDrag saves origins, then moveLeftward and moveRightward place panels
 * at saved origin plus translation plus displacementPosition_, moving the window one panel
 * whenever a panel reaches the stop or the right edge. endDrag then snaps, and snaps with an ID
 * end in bounceBack. Each stack_ index equals its panel's index and tag, which removal by tag
 * relies on.
 */
#include "app/components/stackedpanels/StackedPanelsController.h"

#include <algorithm>

#include "app/components/stackedpanels/UIViewWithShadow.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/events/PanGestureRecognizer.h"
#include "platform/ui/layers/BasicAnimation.h"
#include "platform/ui/layers/Layer.h"
#include "platform/ui/views/TableView.h"
#include "platform/ui/views/View.h"

namespace app {

namespace {

// Snap IDs passed to beginSnap; bounceBack compares the stopped animation's ID against these to
// choose which panels bounce and which way, while an empty ID bounces nothing.
const char* const kLeftWithLeft = "LEFT-WITH-LEFT";
const char* const kLeftWithRight = "LEFT-WITH-RIGHT";
const char* const kRightWithRight = "RIGHT-WITH-RIGHT";
const char* const kRightWithLeft = "RIGHT-WITH-LEFT";

// Factor relative to a screen 320 points wide: on a screen 640 wide it is 2, so leftStop is -260.
double stackedScreenFactor() {
  return pf::Screen::mainScreen().bounds().width() / 320;
}

double panelX(const std::shared_ptr<pf::View>& view) {
  return view->frame().origin.x;
}

double panelWidth(const std::shared_ptr<pf::View>& view) {
  return view->frame().width();
}

// Changes only origin.x, keeping y and size, and ignores a null view; inside a begin/commit block
// the move is animated.
void movePanelTo(const std::shared_ptr<pf::View>& view, double x) {
  if (!view) return;
  pf::Rect frame = view->frame();
  frame.origin.x = x;
  view->setFrame(frame);
}

void showPanel(const std::shared_ptr<pf::View>& view) {
  if (view) view->setHidden(false);
}

}  // namespace

double StackedPanelsController::leftStop() {
  return -130 * stackedScreenFactor();
}

double StackedPanelsController::containerWidth() {
  return view()->frame().width();
}

double StackedPanelsController::containerHeight() {
  return view()->frame().height();
}

// Must run before any panel is added: every later method dereferences slideViews_ and borderViews_
// without checking.
std::shared_ptr<StackedPanelsController> StackedPanelsController::init() {
  auto self = sharedAs<StackedPanelsController>();
  const double height = containerHeight();
  borderViews_ = std::make_shared<pf::View>(pf::Rect(leftStop() - 2, -2, 2, height));
  borderViews_->setBackgroundColor(pf::Color::clear());
  auto white = std::make_shared<pf::View>(pf::Rect(0, 0, 1, height));
  // The two lines are told apart only by tag, 1 for white and 2 for grey, which is how line()
  // finds them.
  white->setTag(1);
  white->setBackgroundColor(pf::Color::white());
  white->setHidden(true);
  auto grey = std::make_shared<pf::View>(pf::Rect(0, 0, 2, height));
  grey->setTag(2);
  grey->setBackgroundColor(pf::Color::gray());
  grey->setHidden(true);
  borderViews_->addSubview(white);
  borderViews_->addSubview(grey);
  view()->addSubview(borderViews_);

  slideViews_ = std::make_shared<pf::View>(pf::Rect(0, 0, containerWidth(), height));
  slideViews_->setBackgroundColor(pf::Color::clear());
  view()->setBackgroundColor(pf::Color::clear());
  view()->setFrame(slideViews_->frame());
  view()->setAutoresizingMask(pf::View::kFlexibleHeight);

  // -1 marks "no previous touch": handlePanFrom moves nothing until it has one earlier x to
  // compare against.
  viewXPosition_ = 0;
  lastTouchPoint_ = -1;
  dragDirection_.clear();

  auto pan = std::make_shared<pf::PanGestureRecognizer>();
  // The closure holds the controller weakly, so the recogniser does not keep it alive; once it is
  // gone the pan does nothing.
  std::weak_ptr<StackedPanelsController> weak = self;
  pan->addTarget(self, [weak](pf::GestureRecognizer& recognizer) {
    if (auto container = weak.lock()) container->handlePanFrom(recognizer);
  });
  pan->setMaximumNumberOfTouches(1);
  pan->setDelaysTouchesBegan(true);
  pan->setDelaysTouchesEnded(true);
  pan->setCancelsTouchesInView(true);
  view()->addGestureRecognizer(pan);
  view()->addSubview(slideViews_);
  return self;
}

// Panels and lines.

std::shared_ptr<pf::View> StackedPanelsController::line(int tag) const {
  // Searches only the line holder's direct subviews and returns the first match, or null.
  for (const auto& subview : borderViews_->subviews()) {
    if (subview->tag() == tag) return subview;
  }
  return nullptr;
}

void StackedPanelsController::hideLines() {
  if (auto white = line(1)) white->setHidden(true);
  if (auto grey = line(2)) grey->setHidden(true);
}

std::shared_ptr<pf::View> StackedPanelsController::panelWithTag(int tag) const {
  for (const auto& panel : slideViews_->subviews()) {
    if (panel->tag() == tag) return panel;
  }
  return nullptr;
}

// An out-of-range index, including -1 from indexOfPanel on a missing panel, gives null, so callers
// chain panelAt(indexOfPanel(p) ± 1) and only test the result.
std::shared_ptr<pf::View> StackedPanelsController::panelAt(long index) const {
  const auto& panels = slideViews_->subviews();
  if (index < 0 || index >= static_cast<long>(panels.size())) return nullptr;
  return panels[static_cast<size_t>(index)];
}

// -1 when the view is not a direct subview of the panel layer.
long StackedPanelsController::indexOfPanel(const std::shared_ptr<pf::View>& panel) const {
  const auto& panels = slideViews_->subviews();
  auto at = std::find(panels.begin(), panels.end(), panel);
  return at == panels.end() ? -1 : static_cast<long>(at - panels.begin());
}

bool StackedPanelsController::isFirstPanel(const std::shared_ptr<pf::View>& panel) const {
  return panel && indexOfPanel(panel) == 0;
}

bool StackedPanelsController::isLastPanel(const std::shared_ptr<pf::View>& panel) const {
  return panel && indexOfPanel(panel) == static_cast<long>(slideViews_->subviews().size()) - 1;
}

void StackedPanelsController::clearPanels() {
  // Copied first because each removeFromSuperview changes the layer's subview list during the
  // loop.
  const auto panels = slideViews_->subviews();
  for (const auto& panel : panels) panel->removeFromSuperview();
  stack_.clear();
  hideLines();
}

// With fewer than three panels the lines are left as they are, not hidden. Depth is the left
// panel's index plus one when it sits exactly at the stop: left at index 1 on the stop gives 2 and
// shows grey; left at index 2 on the stop gives 3 and shows both.
void StackedPanelsController::arrangeVerticalBar() {
  if (slideViews_->subviews().size() < 3) return;
  hideLines();
  auto left = viewAtLeft();
  if (!left) return;
  long depth = indexOfPanel(left);
  if (depth < 0) return;
  if (panelX(left) == leftStop()) depth += 1;
  if (depth >= 2) showPanel(line(2));
  if (depth >= 3) showPanel(line(1));
}

// Adding.

void StackedPanelsController::dropPanelsAfter(const std::shared_ptr<pf::ViewController>& invoker,
                                              const std::shared_ptr<pf::ViewController>& controller) {
  // The invoker is looked up first, then its parent, so a child controller of a panel also counts
  // as that panel.
  auto at = std::find(stack_.begin(), stack_.end(), invoker);
  if (at == stack_.end() && invoker) {
    at = std::find(stack_.begin(), stack_.end(), invoker->parentViewController());
  }
  // An invoker outside the stack drops nothing: the new panel joins at the right.
  if (at == stack_.end()) return;
  // Example: four controllers with the invoker at index 1 give kept 2; the loop runs for i 2 and
  // 3, removing panels tagged 2 and 3 and erasing stack_[2] twice, since each erase shifts the
  // rest down.
  const size_t kept = static_cast<size_t>(at - stack_.begin()) + 1;
  const size_t count = stack_.size();
  for (size_t i = kept; i < count; ++i) {
    if (auto panel = panelWithTag(static_cast<int>(i))) panel->removeFromSuperview();
    stack_.erase(stack_.begin() + static_cast<long>(kept));
    // Right-aligns the new view; addViewInSlider overwrites this whenever an invoker is given.
    viewXPosition_ = containerWidth() - panelWidth(controller->view());
  }
}

void StackedPanelsController::addViewInSlider(const std::shared_ptr<pf::ViewController>& controller,
                                              const std::shared_ptr<pf::ViewController>& invokeByController,
                                              bool isStackStartView) {
  if (!controller) return;
  if (isStackStartView) {
    slideStartPosition_ = 0;
    viewXPosition_ = 0;
    clearPanels();
  }
  // A stack of one drops nothing, so the second panel always joins; dropping starts only at two
  // controllers.
  if (stack_.empty()) {
    clearPanels();
  } else if (stack_.size() >= 2) {
    dropPanelsAfter(invokeByController, controller);
  }
  auto panel = controller->view();
  // Only panels after the first get the shade, placed kShadowWidth to the left of the panel's own
  // left edge.
  if (!slideViews_->subviews().empty()) {
    auto shade = std::make_shared<UIViewWithShadow>(pf::Rect(-kShadowWidth, 0, kShadowWidth, containerHeight()));
    shade->setAutoresizingMask(pf::View::kFlexibleHeight);
    shade->setClipsToBounds(false);
    panel->addSubview(shade);
  }
  stack_.push_back(controller);
  // The new panel starts at the invoker's right edge: an invoker at -130 and 320 wide puts it at
  // 190.
  if (invokeByController) {
    const pf::Rect invoker = invokeByController->view()->frame();
    viewXPosition_ = invoker.origin.x + invoker.width();
  }
  // The first panel in an empty layer always starts at 0, whatever the invoker.
  if (slideViews_->subviews().empty()) {
    slideStartPosition_ = 0;
    viewXPosition_ = 0;
  }
  panel->setFrame(pf::Rect(viewXPosition_, 0, panel->frame().width(), containerHeight()));
  // Tag equals stack index, which dropPanelsAfter and returnFirstPanel rely on when they remove
  // panels by tag.
  panel->setTag(static_cast<int>(stack_.size()) - 1);
  controller->beginAppearanceTransition(true, false);
  controller->endAppearanceTransition();
  slideViews_->addSubview(panel);
  arrangeAfterAddition();
}

// Resets the window to the last two or three panels; right2 is always cleared because the newest
// panel is rightmost.
void StackedPanelsController::arrangeAfterAddition() {
  const long n = static_cast<long>(slideViews_->subviews().size());
  viewAtRight2_.reset();
  if (n == 1) {
    viewAtLeft_ = panelAt(0);
    viewAtRight_.reset();
    viewAtLeft2_.reset();
    return;
  }
  auto right = panelAt(n - 1);
  auto left = panelAt(n - 2);
  auto left2 = n >= 3 ? panelAt(n - 3) : nullptr;
  viewAtRight_ = right;
  viewAtLeft_ = left;
  viewAtLeft2_ = left2;
  showPanel(left2);
  const double stop = leftStop();
  // One animation block for all moves; the did-stop is set only when left2 exists, and with the
  // empty ID bounceBack bounces nothing and only rearranges the pile lines.
  pf::View::beginAnimations("", nullptr);
  if (left2) {
    if (panelX(left2) != stop) movePanelTo(left2, stop);
    pf::View::setAnimationDelegate(weak_from_this());
    std::weak_ptr<StackedPanelsController> weak = sharedAs<StackedPanelsController>();
    pf::View::setAnimationDidStopSelector([weak](const std::string& id, bool finished, void*) {
      if (auto container = weak.lock()) container->bounceBack(id, finished);
    });
  }
  movePanelTo(left, stop);
  movePanelTo(right, containerWidth() - panelWidth(right));
  pf::View::commitAnimations();
  slideStartPosition_ = stop;
  // From four panels on only the last three stay visible; the one under left2 is hidden.
  if (n >= 4) panelAt(n - 4)->setHidden(true);
}

// Rotation.

void StackedPanelsController::willAnimateRotationToInterfaceOrientation(Orientation orientation,
                                                                         double duration) {
  // Each panel takes the new height. Right is right-aligned when it overlaps left and otherwise
  // follows left's right edge; left keeps the stop or 0, or is placed by left2; panels after right
  // in the stack go just past the right edge.
  auto left = viewAtLeft(), right = viewAtRight(), left2 = viewAtLeft2();
  const double width = containerWidth(), height = containerHeight(), stop = leftStop();
  bool rightPlaced = false;
  for (const auto& controller : stack_) {
    auto panel = controller->view();
    pf::Rect frame = panel->frame();
    frame.size.height = height;
    if (panel == right) {
      if (left && panelX(right) <= panelX(left) + panelWidth(left)) {
        frame.origin.x = width - frame.width();
      } else if (left) {
        frame.origin.x = panelX(left) + panelWidth(left);
      }
      rightPlaced = true;
    } else if (panel == left) {
      if (left2) {
        if (frame.origin.x != stop && frame.origin.x != 0) {
          frame.origin.x = frame.maxX() == width ? width - frame.width() : panelX(left2) + panelWidth(left2);
        }
      } else if (right) {
        frame.origin.x = stop;
        pf::Rect beside = right->frame();
        beside.origin.x = stop + frame.width();
        right->setFrame(beside);
      } else {
        frame.origin.x = 0;
      }
    } else if (rightPlaced) {
      frame.origin.x = width;
    }
    panel->setFrame(frame);
  }
  // Children are told after every frame is set; then every panel outside the window is hidden, and
  // didRotateFromInterfaceOrientation shows the window again.
  for (const auto& controller : stack_) controller->willAnimateRotationToInterfaceOrientation(orientation, duration);
  for (const auto& controller : stack_) {
    auto panel = controller->view();
    if (panel != left && panel != right && panel != left2) panel->setHidden(true);
  }
}

void StackedPanelsController::didRotateFromInterfaceOrientation(Orientation from) {
  for (const auto& controller : stack_) controller->didRotateFromInterfaceOrientation(from);
  showPanel(viewAtLeft());
  showPanel(viewAtRight());
  showPanel(viewAtLeft2());
}

void StackedPanelsController::viewDidUnload() {
  // The base class runs first, then each stacked controller.
  pf::ViewController::viewDidUnload();
  for (const auto& controller : stack_) controller->viewDidUnload();
}

// Dragging.

void StackedPanelsController::handlePanFrom(pf::GestureRecognizer& recognizer) {
  auto* pan = dynamic_cast<pf::PanGestureRecognizer*>(&recognizer);
  if (!pan) return;
  const pf::View* container = view().get();
  // tx is the translation since the gesture began, while px is used only to compare against the
  // previous event's x for direction; an unchanged x moves nothing.
  const double tx = pan->translationInView(container).x;
  const double px = pan->locationInView(container).x;
  const auto state = recognizer.state();
  const bool cancelled = state == pf::GestureRecognizer::State::Cancelled;
  if (state == pf::GestureRecognizer::State::Began) beginDrag();
  // A cancelled touch has no place to move to: the drag only snaps.
  if (lastTouchPoint_ != -1 && !cancelled) {
    if (px < lastTouchPoint_) {
      // On a turn the origins are saved again and the displacement cancels the translation so far.
      // moveLeftward uses origin + tx + displacement, so turning left at tx 50 gives -50, and the
      // next tx of 45 places panels 5 left of where they were.
      if (dragDirection_ == "RIGHT") {
        saveOrigins();
        displacementPosition_ = -tx;
      }
      dragDirection_ = "LEFT";
      moveLeftward(tx);
      arrangeVerticalBar();
    } else if (px > lastTouchPoint_) {
      if (dragDirection_ == "LEFT") {
        saveOrigins();
        displacementPosition_ = tx;
      }
      dragDirection_ = "RIGHT";
      moveRightward(tx);
      arrangeVerticalBar();
    }
  }
  // Recorded on every event, Began included, so the first move is compared with the Began
  // location.
  lastTouchPoint_ = px;
  // A cancelled drag snaps and resets too, or the next drag would start half-moved in the old direction.
  if (state == pf::GestureRecognizer::State::Ended || cancelled) {
    endDrag();
  }
}

// Also shows the panel under left2, so the pile is visible while dragging, and stops any bounce
// still running on the window's panels.
void StackedPanelsController::beginDrag() {
  displacementPosition_ = 0;
  saveOrigins();
  removeBounces();
  if (auto left2 = viewAtLeft2()) {
    const long i = indexOfPanel(left2);
    if (i >= 1) showPanel(panelAt(i - 1));
  }
  arrangeVerticalBar();
}

// Updates only the origins of panels that exist; the other saved origin keeps its old value.
void StackedPanelsController::saveOrigins() {
  if (auto right = viewAtRight()) positionOfViewAtRightAtTouchBegan_ = right->frame().origin;
  if (auto left = viewAtLeft()) positionOfViewAtLeftAtTouchBegan_ = left->frame().origin;
}

void StackedPanelsController::removeBounces() {
  for (const auto& panel : {viewAtLeft(), viewAtRight(), viewAtRight2(), viewAtLeft2()}) {
    if (panel) panel->layer()->removeAllAnimations();
  }
}

// Moves the window one panel on: old right becomes left, the next panel becomes right, and right2
// is the panel after that, or the new right itself when it is last. The displacement of -tx
// continues motion from the current places, and the panel two below the new left is hidden.
void StackedPanelsController::shiftWindowLeftward(double tx) {
  auto oldRight = viewAtRight();
  auto next = viewAtRight2();
  if (!next) next = panelAt(indexOfPanel(oldRight) + 1);
  if (!next) return;
  viewAtLeft2_ = viewAtLeft_;
  viewAtLeft_ = oldRight;
  showPanel(next);
  viewAtRight_ = next;
  if (auto after = panelAt(indexOfPanel(next) + 1)) {
    viewAtRight2_ = after;
  } else {
    viewAtRight2_ = next;
  }
  saveOrigins();
  displacementPosition_ = -tx;
  const long leftIndex = indexOfPanel(oldRight);
  if (leftIndex >= 2) panelAt(leftIndex - 2)->setHidden(true);
}

void StackedPanelsController::moveLeftward(double tx) {
  auto left = viewAtLeft();
  if (!left) return;
  const double stop = leftStop(), width = containerWidth();
  // A lone panel follows the finger with no bounds.
  if (!viewAtRight()) {
    movePanelTo(left, positionOfViewAtLeftAtTouchBegan_.x + tx + displacementPosition_);
    return;
  }
  if (panelX(left) <= stop && !isLastPanel(viewAtRight())) {
    shiftWindowLeftward(tx);
    left = viewAtLeft();
  }
  auto right = viewAtRight();
  const double xl = positionOfViewAtLeftAtTouchBegan_.x + tx + displacementPosition_;
  const double xr = positionOfViewAtRightAtTouchBegan_.x + tx + displacementPosition_;
  const double rightAligned = width - panelWidth(right);
  // With left on the stop and right overhanging the edge, only right moves, and never past
  // right-aligned.
  if (panelX(left) == stop && right->frame().maxX() > width) {
    movePanelTo(right, std::max(xr, rightAligned));
  } else if (isLastPanel(right) && panelX(right) <= rightAligned) {
    movePanelTo(right, std::max(xr, stop));
  } else {
    // Otherwise both move together, left clamped at the stop: with width 320, left 320 wide and xl
    // -100, left goes to -100 and right to 220; with xl -150, left goes to -130 and right to 190,
    // and the origins restart there.
    const double x = xl <= stop ? stop : xl;
    movePanelTo(left, x);
    movePanelTo(right, x + panelWidth(left));
    if (xl <= stop) {
      positionOfViewAtLeftAtTouchBegan_ = {stop, left->frame().origin.y};
      positionOfViewAtRightAtTouchBegan_ = {stop + panelWidth(left), right->frame().origin.y};
      displacementPosition_ = -tx;
    }
  }
}

// Moves the window one panel back: old right is hidden and becomes right2, old left becomes right,
// the panel under it becomes left, and left2 is the one below that, shown, or left itself when it
// is first.
void StackedPanelsController::shiftWindowRightward(double tx) {
  auto oldLeft = viewAtLeft();
  auto under = viewAtLeft2();
  if (!under) under = panelAt(indexOfPanel(oldLeft) - 1);
  if (!under) return;
  auto oldRight = viewAtRight();
  oldRight->setHidden(true);
  viewAtRight2_ = oldRight;
  viewAtRight_ = oldLeft;
  viewAtLeft_ = under;
  if (!isFirstPanel(under)) {
    auto below = panelAt(indexOfPanel(under) - 1);
    showPanel(below);
    viewAtLeft2_ = below;
  } else {
    viewAtLeft2_ = under;
  }
  saveOrigins();
  displacementPosition_ = tx;
}

void StackedPanelsController::moveRightward(double tx) {
  auto left = viewAtLeft();
  if (!left) return;
  const double stop = leftStop(), width = containerWidth();
  // The window moves back only once right lies entirely past the right edge and left is not the
  // first panel.
  if (auto right = viewAtRight(); right && panelX(right) >= width && !isFirstPanel(left)) {
    shiftWindowRightward(tx);
    left = viewAtLeft();
  }
  auto right = viewAtRight();
  if (!right) {
    movePanelTo(left, positionOfViewAtLeftAtTouchBegan_.x + tx - displacementPosition_);
    return;
  }
  const double xr = positionOfViewAtRightAtTouchBegan_.x + tx - displacementPosition_;
  const double leftEdge = panelX(left) + panelWidth(left);
  // A right panel tucked under left, while left is on the stop, slides out no further than left's
  // right edge.
  if (panelX(right) < leftEdge && panelX(left) == stop) {
    movePanelTo(right, std::min(xr, leftEdge));
  } else if (!isFirstPanel(left) && xr >= width) {
    movePanelTo(right, width);
    movePanelTo(left, std::max(width - panelWidth(left), stop));
    positionOfViewAtRightAtTouchBegan_ = {width, right->frame().origin.y};
    positionOfViewAtLeftAtTouchBegan_ = left->frame().origin;
    displacementPosition_ = tx;
  } else {
    movePanelTo(right, xr);
    // Left keeps its right edge at right's x: xr 200 with left 320 wide puts left at max(-120,
    // -130) = -120.
    movePanelTo(left, std::max(xr - panelWidth(left), stop));
  }
}

// Snapping and bouncing.

void StackedPanelsController::endDrag() {
  // Direction and last touch are always reset afterwards; bounceBack bounces only when the
  // direction is empty.
  if (dragDirection_ == "LEFT") {
    snapLeftward();
  } else if (dragDirection_ == "RIGHT") {
    snapRightward();
  }
  lastTouchPoint_ = -1;
  dragDirection_.clear();
}

// Leaves the block open; the caller moves panels and commits. An empty ID sets no delegate, so the
// snap ends without bounceBack.
void StackedPanelsController::beginSnap(const std::string& animationID) {
  pf::View::beginAnimations(animationID, nullptr);
  pf::View::setAnimationDuration(kSlideDuration);
  pf::View::setAnimationBeginsFromCurrentState(true);
  if (animationID.empty()) return;
  pf::View::setAnimationDelegate(weak_from_this());
  std::weak_ptr<StackedPanelsController> weak = sharedAs<StackedPanelsController>();
  pf::View::setAnimationDidStopSelector([weak](const std::string& id, bool finished, void*) {
    if (auto container = weak.lock()) container->bounceBack(id, finished);
  });
}

void StackedPanelsController::snapLeftward() {
  auto left = viewAtLeft(), right = viewAtRight(), right2 = viewAtRight2();
  if (!left) return;
  const double stop = leftStop(), width = containerWidth();
  if (!right) {
    beginSnap("");
    movePanelTo(left, 0);
    return pf::View::commitAnimations();
  }
  // A first panel off both rest places returns home when right of 0 and goes to the stop when left
  // of it.
  if (isFirstPanel(left) && panelX(left) != stop && panelX(left) != 0) {
    if (panelX(left) > 0) return returnFirstPanel();
    beginSnap("");
    movePanelTo(left, stop);
    movePanelTo(right, stop + panelWidth(left));
    return pf::View::commitAnimations();
  }
  const double rightAligned = width - panelWidth(right);
  const double rightEdge = right->frame().maxX();
  // With left on the stop, right is right-aligned; it bounces only when it started inside the
  // edge, not when it overhung.
  if (panelX(left) == stop) {
    if (rightEdge == width) return;
    beginSnap(rightEdge > width ? "" : kRightWithRight);
    movePanelTo(right, rightAligned);
    return pf::View::commitAnimations();
  }
  if (panelX(left) < stop) return;
  // Left overhanging the edge and not yet past half its width goes back right-aligned: width 320,
  // left 320 wide at x 100 is under 160, so left goes to 0 and right to 320.
  if (left->frame().maxX() > width && panelX(left) < width - panelWidth(left) / 2) {
    beginSnap(kLeftWithLeft);
    movePanelTo(left, width - panelWidth(left));
    movePanelTo(right, width);
    return pf::View::commitAnimations();
  }
  beginSnap(kLeftWithRight);
  movePanelTo(left, stop);
  // Right lies beside left when left started overhanging the edge, and right-aligned otherwise.
  const bool leftStartedFar = positionOfViewAtLeftAtTouchBegan_.x + panelWidth(left) > width;
  movePanelTo(right, leftStartedFar ? stop + panelWidth(left) : rightAligned);
  if (right2 && right2 != right) movePanelTo(right2, panelX(right) + panelWidth(right));
  pf::View::commitAnimations();
}

void StackedPanelsController::snapRightward() {
  auto left = viewAtLeft(), right = viewAtRight(), left2 = viewAtLeft2();
  if (!left) return;
  const double stop = leftStop(), width = containerWidth();
  // A displaced first panel returns home when right of the stop or alone, and otherwise rests on
  // the stop with right beside it.
  if (isFirstPanel(left) && panelX(left) != stop && panelX(left) != 0) {
    if (panelX(left) > stop || !right) return returnFirstPanel();
    beginSnap("");
    movePanelTo(left, stop);
    movePanelTo(right, stop + panelWidth(left));
    return pf::View::commitAnimations();
  }
  if (!right || panelX(right) >= width) return;
  // Right overlapping left with its x under width minus half its width snaps back beside left:
  // width 320, right 320 wide at 100 snaps back, at 200 it falls through.
  if (panelX(right) < panelX(left) + panelWidth(left) && panelX(right) < width - panelWidth(right) / 2) {
    beginSnap(kRightWithRight);
    movePanelTo(right, stop + panelWidth(left));
    return pf::View::commitAnimations();
  }
  beginSnap(kRightWithLeft);
  if (isFirstPanel(left)) {
    movePanelTo(left, stop);
    movePanelTo(right, stop + panelWidth(left));
  } else {
    // Right goes out past the edge; left is right-aligned when right had started inside, otherwise
    // placed at the stop plus the width of left2, or its own width without left2.
    const bool rightStartedInside = positionOfViewAtRightAtTouchBegan_.x + panelWidth(right) <= width;
    const double under = left2 && left2 != left ? panelWidth(left2) : panelWidth(left);
    movePanelTo(left, rightStartedInside ? width - panelWidth(left) : stop + under);
    movePanelTo(right, width);
  }
  pf::View::commitAnimations();
}

void StackedPanelsController::returnFirstPanel() {
  auto first = panelAt(0);
  if (!first) return;
  const double width = containerWidth();
  // Far enough right, every other panel is dropped: with the container at x 0 and the first panel
  // 320 wide, that needs x ≥ 120.
  if (panelX(first) + kFirstPanelReturn >= view()->frame().origin.x + panelWidth(first)) {
    if (stack_.size() >= 2) {
      const size_t count = stack_.size();
      // Removes the panels tagged 1 to count-1 and pops the stack once each, leaving only the
      // first controller.
      for (size_t i = 1; i < count; ++i) {
        if (auto panel = panelWithTag(static_cast<int>(i))) {
          viewXPosition_ = width - panelWidth(panel);
          panel->removeFromSuperview();
        }
        stack_.pop_back();
      }
      hideLines();
    }
    // Reloads, without animation, the selected row of each table lying directly in the first
    // panel.
    for (const auto& subview : first->subviews()) {
      auto table = std::dynamic_pointer_cast<pf::TableView>(subview);
      if (!table) continue;
      if (auto selected = table->indexPathForSelectedRow()) {
        table->reloadRowsAtIndexPaths({*selected}, pf::TableView::RowAnimation::None);
      }
    }
    // Clears the window except left; the panel then slides to 0 with no bounce.
    viewAtLeft2_.reset();
    viewAtRight_.reset();
    viewAtRight2_.reset();
  }
  beginSnap("");
  movePanelTo(first, 0);
  if (auto right = viewAtRight()) movePanelTo(right, panelWidth(first));
  pf::View::commitAnimations();
}

// The animation goes from the centre x to centre plus distance and reverses, so each bounce lasts
// two kSlideDuration legs and is removed afterwards without touching the frame.
void StackedPanelsController::bounce(const std::shared_ptr<pf::View>& view, double distance,
                                     const std::string& key) {
  if (!view) return;
  auto animation = pf::BasicAnimation::make("position.x");
  animation->duration = kSlideDuration;
  const double x = view->center().x;
  animation->fromValue = x;
  animation->toValue = x + distance;
  animation->repeatCount = 0;
  animation->autoreverses = true;
  animation->fillMode = pf::Animation::FillMode::Backwards;
  animation->removedOnCompletion = true;
  view->layer()->addAnimation(animation, key);
}

void StackedPanelsController::bounceBack(const std::string& animationID, bool finished) {
  auto left = viewAtLeft(), right = viewAtRight(), left2 = viewAtLeft2(), right2 = viewAtRight2();
  const double stop = leftStop();
  // Bounces only when no drag is running and the snap finished; the pile lines are arranged in
  // every case.
  if (dragDirection_.empty() && finished) {
    removeBounces();
    // LEFT-WITH-LEFT with left2 on the stop nudges left by 10 and right by 20 to the left.
    if (animationID == kLeftWithLeft && left2 && panelX(left2) == stop) {
      bounce(left, -10, "bounceAnimation");
      showPanel(right);
      bounce(right, -20, "bounceAnimationRight");
    } else if (animationID == kLeftWithRight && left && panelX(left) == stop) {
      bounce(right, -10, "bounceAnimation");
      showPanel(right2);
      bounce(right2, -20, "bounceAnimationRight2");
    } else if (animationID == kRightWithRight) {
      bounce(left, 10, "bounceAnimationLeft");
      bounce(right, 10, "bounceAnimationRight");
    } else if (animationID == kRightWithLeft) {
      bounce(left, 10, "bounceAnimationLeft");
      if (left2) {
        showPanel(left2);
        if (indexOfPanel(left2) >= 1) showPanel(panelAt(indexOfPanel(left2) - 1));
        bounce(left2, 10, "bounceAnimationviewAtLeft2");
        std::weak_ptr<StackedPanelsController> weak = sharedAs<StackedPanelsController>();
        // The lines are arranged again after kArrangeDelay; the weak capture skips the call once
        // the controller is gone.
        pf::DispatchQueue::main()->after(kArrangeDelay, [weak] {
          if (auto container = weak.lock()) container->callArrangeVerticalBar();
        });
      }
    }
  }
  arrangeVerticalBar();
  // When left2 is the second panel the grey line is hidden after arranging.
  if (animationID == kRightWithLeft && left2 && indexOfPanel(left2) == 1) {
    if (auto grey = line(2)) grey->setHidden(true);
  }
}

}  // namespace app
