/*
 * Scrolls content by moving the view's bounds origin, which is the content offset, and drives
 * drags, flings, paging, animated scrolls, zooming and scroll indicators from it. The pan
 * recogniser's handlePan moves the offset and rubber-bands it past the edges. On release,
 * flingWithVelocity either stops, pages with a timed animation or starts a frame-timer
 * deceleration, which springs back through startAnimation if it ends outside the limits. One
 * timer_ is shared by the deceleration and every animation, so starting one replaces the other.
 * The flags decelerating_, springing_ and zoomBouncing_ record what the timer is doing, and
 * stopMotion clears them all. Every offset change goes through applyOffset, which notifies
 * observers and the delegate and updates the indicators.
 */
#include "platform/ui/views/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/events/PanGestureRecognizer.h"
#include "platform/ui/events/PinchGestureRecognizer.h"
#include "platform/ui/events/Touch.h"
#include "platform/ui/layers/BasicAnimation.h"
#include "platform/ui/layers/Layer.h"
#include "platform/ui/layers/Transaction.h"
#include "platform/ui/views/ViewAnimationContext.h"

namespace pf {

namespace {

// Below this speed (points per second) a deceleration ends.
constexpr double kStopSpeed = 8;
// Past an edge the content follows the finger at this fraction of its movement.
constexpr double kRubberBand = 0.5;
// Past an edge a deceleration keeps this much of its velocity per frame.
constexpr double kOvershootFriction = 0.7;
// A paging release faster than this (points per second) turns the page.
constexpr double kPageFlickSpeed = 300;

// A cubic ease-out that starts fast and slows to rest: t = 0.5 gives 1 - 0.125 = 0.875.
double easeOut(double t) {
  return 1 - (1 - t) * (1 - t) * (1 - t);
}

// Does not require low <= high; when low is above high it returns low.
double clamp(double value, double low, double high) {
  return std::max(low, std::min(value, high));
}

// A scroll view's drag. It lets go of a drag that runs mostly along an axis the view cannot scroll,
// so a recogniser of an enclosing view (panels sliding sideways over a list) can take it, and of one the
// view keeps for itself (a text view selecting).
class ScrollViewPan : public PanGestureRecognizer {
 public:
  // takesDrag receives the translation and the tracked touches and answers whether this view
  // should own the drag.
  explicit ScrollViewPan(std::function<bool(Point, const TouchSet&)> takesDrag) : takesDrag_(std::move(takesDrag)) {}

 protected:
  void touchesMoved(const TouchSet& touches, const Event& event) override {
    // Decides while the recogniser is still Possible and has enough fingers. Once movement reaches
    // kHysteresis points, a refused drag fails the recogniser so another can take it. Smaller
    // movements go on to the base pan logic.
    if (state() == State::Possible && trackedTouches().size() >= minimumNumberOfTouches()) {
      const Point t = translationInView(view().get());
      if (std::hypot(t.x, t.y) >= kHysteresis && !takesDrag_(t, trackedTouches())) return setState(State::Failed);
    }
    PanGestureRecognizer::touchesMoved(touches, event);
  }

 private:
  std::function<bool(Point, const TouchSet&)> takesDrag_;
};

// Holds the start of a touch back from the content for a moment: a drag beginning meanwhile takes
// the touch before the content sees it; a still finger or a lift lets the content have it.
class ContentTouchDelay : public GestureRecognizer {
 public:
  // Holds back only the start of touches. Ends pass through, and this recogniser never cancels
  // content touches.
  ContentTouchDelay() {
    setDelaysTouchesBegan(true);
    setDelaysTouchesEnded(false);
    setCancelsTouchesInView(false);
  }

 protected:
  void touchesBegan(const TouchSet&, const Event&) override {
    // Only the first touch of a sequence starts the timer; later fingers share it.
    if (timer_) return;
    // The timer keeps only a weak pointer, so it does nothing once the recogniser is gone.
    std::weak_ptr<ContentTouchDelay> weak = sharedAs<ContentTouchDelay>();
    timer_ = Timer::scheduled(ScrollView::kContentTouchDelay, false, [weak](Timer&) {
      if (auto self = weak.lock()) self->giveUp();
    });
  }
  // A lift before the delay runs out gives up at once, so a tap reaches the content without
  // waiting.
  void touchesEnded(const TouchSet&, const Event&) override { giveUp(); }
  // Clearing the timer between sequences lets the next touch start a fresh delay.
  void reset() override {
    GestureRecognizer::reset();
    if (timer_) timer_->invalidate();
    timer_.reset();
  }

 private:
  void giveUp() {
    // Failing ends the hold. A recogniser that has already left Possible is left alone.
    if (state() == State::Possible) setState(State::Failed);
  }
  std::shared_ptr<Timer> timer_;
};

}  // namespace

ScrollView::ScrollView() : ScrollView(Rect()) {}

ScrollView::ScrollView(const Rect& frame) : View(frame) {
  // Clips so that only the part of the content inside the bounds shows.
  setClipsToBounds(true);
}

ScrollView::~ScrollView() {
  // Stops the repeating timer so it cannot fire after destruction.
  if (timer_) timer_->invalidate();
}

Point ScrollView::contentOffset() const {
  // Scrolling shifts the bounds origin, which changes which part of the subviews' coordinate space
  // is visible.
  return bounds().origin;
}

void ScrollView::setContentOffset(Point offset) {
  // Cancels any deceleration or animation first; otherwise its next step would overwrite this
  // offset.
  stopMotion();
  applyOffset(offset);
}

void ScrollView::setContentOffset(Point offset, bool animated) {
  if (!animated) return setContentOffset(offset);
  stopMotion();
  // Animates from the current offset. The end is reported as scrollViewDidEndScrollingAnimation.
  startAnimation(offset, AnimationEnd::Scrolling);
}

// Every timer-driven animation, including a spring-back or a zoom, has its fixed end in
// animationTo_.
std::optional<Point> ScrollView::animatedOffsetTarget() const {
  // A deceleration runs on the same timer but heads nowhere fixed until it springs back.
  if (!timer_ || (decelerating_ && !springing_)) return std::nullopt;
  return animationTo_;
}

void ScrollView::setContentSize(Size size) {
  // Only stores the size. The offset limits are derived from it on demand in maximumContentOffset.
  contentSize_ = size;
}

void ScrollView::setContentInset(const EdgeInsets& inset) {
  contentInset_ = inset;
  // Springing back from an edge: spring to where the new inset puts that edge, or stop where the
  // content already lies inside the new limits.
  if (springing_) {
    // clampedOffset already uses the new inset, which was stored just above.
    const Point edge = clampedOffset(contentOffset());
    // The same target means the running spring already heads there.
    if (edge == animationTo_) return;
    // startAnimation clears springing_, so the flag is set again afterwards to keep the
    // spring-back state.
    startAnimation(edge, AnimationEnd::Deceleration);
    springing_ = true;
    return;
  }
  // Outside a view animation block, or while the content moves, the offset stays where it is even
  // if the new inset leaves it past the limits.
  if (!ViewAnimationContext::isOpen() || dragging_ || decelerating_ || timer_) return;
  const Point inside = clampedOffset(contentOffset());
  if (inside != contentOffset()) applyOffset(inside);
}

Point ScrollView::minimumContentOffset() const {
  // The inset lets the offset go negative: a top inset of 20 allows y down to -20, which shows 20
  // points above the content.
  return {-contentInset_.left, -contentInset_.top};
}

// Content 1000 high with a bottom inset of 50 in bounds 400 high gives a maximum y of 650. Content
// shorter than the bounds falls back to the minimum, so the limits meet and the axis cannot move.
Point ScrollView::maximumContentOffset() const {
  const Rect b = bounds();
  const Point low = minimumContentOffset();
  return {std::max(low.x, contentSize_.width + contentInset_.right - b.width()),
          std::max(low.y, contentSize_.height + contentInset_.bottom - b.height())};
}

Point ScrollView::clampedOffset(Point offset) const {
  const Point low = minimumContentOffset();
  const Point high = maximumContentOffset();
  return {clamp(offset.x, low.x, high.x), clamp(offset.y, low.y, high.y)};
}

// Moves only as far as needed. A rect below lines up its bottom with the view's bottom; a rect
// above, or one taller than the view, lines up its top. With bounds y 0...400 and a rect at y
// 500...550, the target y is 150.
void ScrollView::scrollRectToVisible(const Rect& rect, bool animated) {
  const Rect b = bounds();
  Point target = b.origin;
  if (rect.maxX() > b.maxX()) target.x = rect.maxX() - b.width();
  if (rect.minX() < target.x) target.x = rect.minX();
  if (rect.maxY() > b.maxY()) target.y = rect.maxY() - b.height();
  if (rect.minY() < target.y) target.y = rect.minY();
  target = clampedOffset(target);
  // A rect that is already visible causes no motion and no delegate callback.
  if (target == b.origin) return;
  setContentOffset(target, animated);
}

void ScrollView::setScrollEnabled(bool enabled) {
  scrollEnabled_ = enabled;
  // The recognisers may not exist yet; ensureRecognizers applies the stored flag when it creates
  // them.
  if (pan_) pan_->setEnabled(enabled);
}

void ScrollView::setDelaysContentTouches(bool delays) {
  delaysContentTouches_ = delays;
  if (contentDelay_) contentDelay_->setEnabled(delays);
}

void ScrollView::setDecelerationRate(double rate) {
  // Kept below 1 because decelerationStep divides by the rate's logarithm, which is 0 at 1.
  decelerationRate_ = clamp(rate, 0.0, 0.9999);
}

const std::shared_ptr<PanGestureRecognizer>& ScrollView::panGestureRecognizer() {
  // Created on demand, so the recogniser can be asked for before the view joins a window.
  ensureRecognizers();
  return pan_;
}

const std::shared_ptr<PinchGestureRecognizer>& ScrollView::pinchGestureRecognizer() {
  ensureRecognizers();
  return pinch_;
}

void ScrollView::didMoveToWindow() {
  // Runs on every move into a window; only the first call creates the recognisers.
  ensureRecognizers();
}

void ScrollView::ensureRecognizers() {
  // pan_ marks that all three recognisers exist.
  if (pan_) return;
  // The pan gives up the drag when any touch lies over a view that keeps drags, or when the drag's
  // main axis cannot scroll. For example, a translation of (30, 5) in a view that scrolls only
  // vertically is given up.
  pan_ = std::make_shared<ScrollViewPan>([this](Point t, const TouchSet& touches) {
    for (const auto& touch : touches)
      if (keepsDragInside(*touch)) return false;
    return std::abs(t.x) > std::abs(t.y) ? scrollsHorizontally() : scrollsVertically();
  });
  // A tap on the content ends at once; only a drag takes the touch away.
  pan_->setDelaysTouchesEnded(false);
  pan_->setEnabled(scrollEnabled_);
  pan_->setCancelsTouchesInView(canCancelContentTouches_);
  // The targets are registered against a weak reference to this view, while the lambdas capture
  // this.
  pan_->addTarget(weak_from_this(), [this](GestureRecognizer&) { handlePan(); });
  addGestureRecognizer(pan_);
  pinch_ = std::make_shared<PinchGestureRecognizer>();
  pinch_->setDelaysTouchesEnded(false);
  pinch_->addTarget(weak_from_this(), [this](GestureRecognizer&) { handlePinch(); });
  addGestureRecognizer(pinch_);
  // The delay recogniser always exists, merely disabled, so setDelaysContentTouches can switch it
  // on later.
  contentDelay_ = std::make_shared<ContentTouchDelay>();
  contentDelay_->setEnabled(delaysContentTouches_);
  addGestureRecognizer(contentDelay_);
}

bool ScrollView::dragScrolls(const Touch&) const {
  // By default every touch scrolls; subclasses override this to keep a drag for themselves.
  return true;
}

// This view or one inside it under the touch (a text view in a table's row) keeps the drag to select with.
bool ScrollView::keepsDragInside(const Touch& touch) const {
  // Walks from the touched view up to this one. Any scroll view on the way that refuses the drag
  // claims it, so a nested text view's selection wins over the enclosing list.
  for (auto view = touch.view(); view; view = view->superview()) {
    if (const auto* scroll = dynamic_cast<const ScrollView*>(view.get()); scroll && !scroll->dragScrolls(touch))
      return true;
    if (view.get() == this) break;
  }
  return !dragScrolls(touch);
}

bool ScrollView::scrollsHorizontally() const {
  // alwaysBounce lets an axis move even when its content fits, for example to pull a short list
  // down.
  return alwaysBounceHorizontal_ ||
         contentSize_.width + contentInset_.left + contentInset_.right > bounds().width();
}

bool ScrollView::scrollsVertically() const {
  return alwaysBounceVertical_ ||
         contentSize_.height + contentInset_.top + contentInset_.bottom > bounds().height();
}

void ScrollView::handlePan() {
  using State = GestureRecognizer::State;
  switch (pan_->state()) {
    case State::Began:
      beginDragging();
      // Began also applies the first translation, so the initial movement is not lost.
      [[fallthrough]];
    case State::Changed: {
      // In the view's own space: a view turned on its side (a sideways page) scrolls along its content.
      Point t = pan_->translationInView(this);
      // Direction lock fixes the axis at the first nonzero translation and keeps it for the whole
      // drag: 1 is horizontal, 2 vertical and 0 undecided.
      if (directionalLock_ && lockedAxis_ == 0 && (t.x != 0 || t.y != 0)) {
        lockedAxis_ = std::abs(t.x) > std::abs(t.y) ? 1 : 2;
      }
      if (lockedAxis_ == 1 || !scrollsVertically()) t.y = 0;
      if (lockedAxis_ == 2 || !scrollsHorizontally()) t.x = 0;
      // The offset moves opposite the finger: dragging down by 30 from offset 100 wants 70.
      Point wanted{dragStart_.x - t.x, dragStart_.y - t.y};
      const Point inside = clampedOffset(wanted);
      // Past an edge only half the excess is applied, so wanting -40 with a minimum of 0 gives
      // -20. Without bouncing the offset stops at the edge.
      if (bounces_) {
        wanted = {inside.x + (wanted.x - inside.x) * kRubberBand,
                  inside.y + (wanted.y - inside.y) * kRubberBand};
      } else {
        wanted = inside;
      }
      applyOffset(wanted);
      break;
    }
    case State::Ended: {
      Point v = pan_->velocityInView(this);
      // The velocity is negated into offset terms and zeroed on a locked or unscrollable axis,
      // matching the drag.
      endDragging({lockedAxis_ == 2 || !scrollsHorizontally() ? 0 : -v.x,
                   lockedAxis_ == 1 || !scrollsVertically() ? 0 : -v.y});
      break;
    }
    case State::Cancelled:
    case State::Failed:
      // A cancelled or failed drag ends with no velocity, but flingWithVelocity still springs back
      // if the content lies past an edge.
      endDragging({0, 0});
      break;
    default:
      break;
  }
}

// Stops any motion first, so a finger that catches a moving list holds it in place.
void ScrollView::beginDragging() {
  stopMotion();
  dragStart_ = contentOffset();
  lockedAxis_ = 0;
  tracking_ = true;
  dragging_ = true;
  if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
}

void ScrollView::endDragging(Point velocity) {
  tracking_ = false;
  flingWithVelocity(velocity);
}

void ScrollView::flingWithVelocity(Point velocity) {
  // keep holds a strong reference while the delegate callbacks run.
  auto keep = sharedAs<ScrollView>();
  const Point here = contentOffset();
  const bool outside = clampedOffset(here) != here;
  const bool moving = std::hypot(velocity.x, velocity.y) >= kStopSpeed;
  // Paging counts only when the page target differs from the current offset; a slow release
  // exactly on a page needs no motion.
  const bool paging = pagingEnabled_ && pageTarget(velocity) != here;
  const bool decelerate = moving || outside || paging;
  dragging_ = false;
  if (auto d = delegate()) d->scrollViewDidEndDragging(*this, decelerate);
  // No motion follows: the indicators fade and no deceleration callbacks are sent.
  if (!decelerate) return hideIndicators();
  decelerating_ = true;
  if (auto d = delegate()) d->scrollViewWillBeginDecelerating(*this);
  if (pagingEnabled_) {
    // Paging animates to the page instead of decelerating freely, and its end is still reported as
    // a deceleration end.
    startAnimation(pageTarget(velocity), AnimationEnd::Deceleration);
  } else {
    startDeceleration(velocity);
  }
}

Point ScrollView::pageTarget(Point velocity) const {
  const Rect b = bounds();
  // With pages 320 wide and an offset 500 past low, a slow release rounds 1.56 to page 2, at 640.
  // A flick above 300 towards larger offsets takes floor + 1 = 2, and one the other way takes ceil
  // - 1 = 1, at 320. The result is clamped to the limits. A zero-size axis keeps its offset.
  auto page = [](double offset, double low, double size, double speed, double high) {
    if (size <= 0) return offset;
    double index = std::round((offset - low) / size);
    if (speed > kPageFlickSpeed) index = std::floor((offset - low) / size) + 1;
    if (speed < -kPageFlickSpeed) index = std::ceil((offset - low) / size) - 1;
    return clamp(low + index * size, low, high);
  };
  const Point low = minimumContentOffset();
  const Point high = maximumContentOffset();
  return {page(contentOffset().x, low.x, b.width(), velocity.x, high.x),
          page(contentOffset().y, low.y, b.height(), velocity.y, high.y)};
}

void ScrollView::startDeceleration(Point velocity) {
  velocity_ = velocity;
  std::weak_ptr<ScrollView> weak = sharedAs<ScrollView>();
  // A repeating frame timer. The weak pointer lets the view be freed while the timer runs.
  timer_ = Timer::scheduled(kFrameInterval, true, [weak](Timer&) {
    if (auto self = weak.lock()) self->decelerationStep();
  });
}

void ScrollView::decelerationStep() {
  const Point here = contentOffset();
  const Point inside = clampedOffset(here);
  // Inside the content the step is the exact integral of the decaying velocity over the frame, so
  // the rest point does not depend on the frame rate.
  const double keep = std::pow(decelerationRate_, kFrameInterval * 1000);
  const double travel = (1 - keep) / (-1000 * std::log(decelerationRate_));
  auto step = [&](double& v, bool outside) {
    // Past an edge the step is simply velocity times frame, and the velocity drops to 70% each
    // frame, so the overshoot dies quickly.
    const double moved = outside ? v * kFrameInterval : v * travel;
    v *= outside ? kOvershootFriction : keep;
    return moved;
  };
  const double dx = step(velocity_.x, here.x != inside.x);
  const double dy = step(velocity_.y, here.y != inside.y);
  Point next{here.x + dx, here.y + dy};
  const Point nextInside = clampedOffset(next);
  // Without bouncing the content stops dead at an edge and that axis loses its velocity.
  if (!bounces_) {
    if (nextInside.x != next.x) velocity_.x = 0;
    if (nextInside.y != next.y) velocity_.y = 0;
    next = nextInside;
  }
  applyOffset(next);
  // Keeps stepping until the speed falls below 8 points per second.
  if (std::hypot(velocity_.x, velocity_.y) >= kStopSpeed) return;
  timer_->invalidate();
  timer_.reset();
  // If it stops past an edge, it springs back to the nearest limit. springing_ is set after
  // startAnimation because that call clears it.
  if (nextInside != next) {
    startAnimation(nextInside, AnimationEnd::Deceleration);
    springing_ = true;
    return;
  }
  // Otherwise the deceleration ends here: the indicators fade and the delegate is told.
  decelerating_ = false;
  hideIndicators();
  if (auto d = delegate()) d->scrollViewDidEndDecelerating(*this);
}

void ScrollView::startAnimation(Point target, AnimationEnd end) {
  springing_ = false;
  if (timer_) timer_->invalidate();
  animationFrom_ = contentOffset();
  animationTo_ = target;
  // Offset animations keep the current scale; startZoomAnimation sets the target scale after this
  // call.
  animationFromScale_ = zoomScale_;
  animationToScale_ = zoomScale_;
  // Progress comes from elapsed clock time rather than frame count, so a late timer does not
  // stretch the animation.
  animationStart_ = Clock::now();
  animationEnd_ = end;
  std::weak_ptr<ScrollView> weak = sharedAs<ScrollView>();
  timer_ = Timer::scheduled(kFrameInterval, true, [weak](Timer&) {
    if (auto self = weak.lock()) self->animationStep();
  });
}

void ScrollView::startZoomAnimation(double scale, Point target) {
  startAnimation(target, AnimationEnd::Zooming);
  animationToScale_ = scale;
}

void ScrollView::animationStep() {
  // t runs from 0 to 1 over kScrollAnimationDuration and is capped, so the last step lands exactly
  // on the target.
  const double t = std::min(1.0, (Clock::now() - animationStart_) / kScrollAnimationDuration);
  const double k = easeOut(t);
  // Only zoom animations change the scale.
  if (animationFromScale_ != animationToScale_) {
    applyZoom(animationFromScale_ + (animationToScale_ - animationFromScale_) * k);
  }
  // Remembers the running timer, to detect whether the offset change replaced it.
  const auto running = timer_;
  applyOffset({animationFrom_.x + (animationTo_.x - animationFrom_.x) * k,
               animationFrom_.y + (animationTo_.y - animationFrom_.y) * k});
  // An observer may have started another animation (a new inset moved the edge).
  if (t < 1 || timer_ != running) return;
  timer_->invalidate();
  timer_.reset();
  finishAnimation();
}

void ScrollView::finishAnimation() {
  // Keeps the view alive while the delegate callbacks run.
  auto keep = sharedAs<ScrollView>();
  springing_ = false;
  hideIndicators();
  auto d = delegate();
  switch (animationEnd_) {
    case AnimationEnd::Deceleration:
      decelerating_ = false;
      if (d) d->scrollViewDidEndDecelerating(*this);
      break;
    case AnimationEnd::Scrolling:
      if (d) d->scrollViewDidEndScrollingAnimation(*this);
      break;
    case AnimationEnd::ScrollToTop:
      if (d) d->scrollViewDidScrollToTop(*this);
      break;
    case AnimationEnd::Zooming:
      zoomBouncing_ = false;
      // The end is reported with the delegate's current zoom view and the settled scale.
      if (d) d->scrollViewDidEndZooming(*this, zoomView().get(), zoomScale_);
      break;
  }
}

// Cancels timer-driven motion and clears its flags without delegate callbacks. During a drag the
// indicators stay.
void ScrollView::stopMotion() {
  if (timer_) timer_->invalidate();
  timer_.reset();
  decelerating_ = false;
  springing_ = false;
  zoomBouncing_ = false;
  if (!tracking_) hideIndicators();
}

namespace {

void collectScrollsToTop(View& view, std::vector<std::shared_ptr<ScrollView>>& found) {
  // A hidden or fully transparent view is skipped together with all its subviews.
  if (view.isHidden() || view.alpha() <= 0) return;
  if (auto* scroll = dynamic_cast<ScrollView*>(&view); scroll && scroll->scrollsToTop())
    found.push_back(scroll->sharedAs<ScrollView>());
  for (const auto& subview : view.subviews()) collectScrollsToTop(*subview, found);
}

// Whether the scroll view shows: inside the window and not covered where its middle is (a side
// menu's list under the screen in front does not count).
bool scrollViewShowsInWindow(View& window, const std::shared_ptr<ScrollView>& scroll) {
  // The scroll view's bounds in window coordinates, cut to the window. Nothing left means it is
  // off screen.
  const Rect shown = scroll->convertRectToView(scroll->bounds(), nullptr).intersection(window.bounds());
  if (shown.isNull() || shown.isEmpty()) return false;
  // Hit-tests the middle point; a view in front that is not part of this scroll view disqualifies
  // it.
  const auto hit = window.hitTest({shown.midX(), shown.midY()}, nullptr);
  return hit && (hit == scroll || hit->isDescendantOfView(scroll.get()));
}

}  // namespace

// Scrolls only when exactly one eligible, showing scroll view is found, so with two such lists
// neither moves. Returns whether an animation started.
bool ScrollView::scrollToTopInWindow(View& window) {
  std::vector<std::shared_ptr<ScrollView>> found;
  collectScrollsToTop(window, found);
  std::erase_if(found, [&](const auto& scroll) { return !scrollViewShowsInWindow(window, scroll); });
  if (found.size() != 1) return false;
  ScrollView& scroll = *found.front();
  if (auto d = scroll.delegate(); d && !d->scrollViewShouldScrollToTop(scroll)) return false;
  // Keeps x and moves y to the minimum, which includes the top inset.
  const Point top{scroll.contentOffset().x, scroll.minimumContentOffset().y};
  if (scroll.contentOffset() == top) return false;
  scroll.stopMotion();
  scroll.startAnimation(top, AnimationEnd::ScrollToTop);
  return true;
}

bool ScrollView::isMoving() const {
  // Any running timer counts, including a scroll-to-top or zoom animation.
  return tracking_ || decelerating_ || zooming_ || timer_ != nullptr;
}

void ScrollView::setIndicatorStyle(IndicatorStyle style) {
  indicatorStyle_ = style;
  // The indicators are rebuilt because makeIndicator fixes the style when it creates them.
  for (const auto* indicator : {&horizontalIndicator_, &verticalIndicator_}) {
    if (*indicator) (*indicator)->removeFromSuperlayer();
  }
  horizontalIndicator_.reset();
  verticalIndicator_.reset();
  if (indicatorsShown_) showIndicators();
}

void ScrollView::flashScrollIndicators() {
  showIndicators();
  // When flashed at rest, the indicators fade after kIndicatorFlashDuration; while moving, the end
  // of the motion hides them.
  if (!isMoving()) hideIndicators(kIndicatorFlashDuration);
}

std::shared_ptr<Layer> ScrollView::makeIndicator() const {
  auto indicator = Layer::make();
  // A radius of half the thickness gives fully rounded ends.
  indicator->setCornerRadius(kIndicatorThickness / 2);
  switch (indicatorStyle_) {
    case IndicatorStyle::Default:
      indicator->setBackgroundColor(Color::fromWhite(0, 0.35));
      indicator->setBorderWidth(0.5);
      indicator->setBorderColor(Color::fromWhite(1, 0.4));
      break;
    case IndicatorStyle::Black:
      indicator->setBackgroundColor(Color::fromWhite(0, 0.5));
      break;
    case IndicatorStyle::White:
      indicator->setBackgroundColor(Color::fromWhite(1, 0.6));
      break;
  }
  return indicator;
}

void ScrollView::showIndicators() {
  Transaction::begin();
  // Actions are disabled so the indicator changes take effect at once rather than animating.
  Transaction::setDisableActions(true);
  indicatorsShown_ = true;
  layoutIndicators();
  for (const auto& indicator : {horizontalIndicator_, verticalIndicator_}) {
    if (!indicator) continue;
    // Removes a pending fade-out so a re-shown indicator stays visible.
    indicator->removeAnimationForKey("opacity");
    indicator->setOpacity(1);
  }
  raiseIndicators();
  Transaction::commit();
}

void ScrollView::raiseIndicators() {
  const auto& sublayers = layer()->sublayers();
  for (const auto& indicator : {horizontalIndicator_, verticalIndicator_}) {
    if (!indicator) continue;
    const auto it = std::find(sublayers.begin(), sublayers.end(), indicator);
    // An indicator that is missing, or lies below the top two sublayers, is added again. The top
    // two are allowed so the other indicator may sit above it.
    if (it == sublayers.end() || sublayers.end() - it > 2) layer()->addSublayer(indicator);
  }
}

void ScrollView::layoutSublayersOfLayer(Layer& layer) {
  View::layoutSublayersOfLayer(layer);
  // Above every subview, including ones added since they were shown.
  raiseIndicators();
}

void ScrollView::hideIndicators(double delay) {
  // If already hidden, no fade is restarted.
  if (!indicatorsShown_) return;
  indicatorsShown_ = false;
  Transaction::begin();
  Transaction::setDisableActions(true);
  for (const auto& indicator : {horizontalIndicator_, verticalIndicator_}) {
    if (!indicator || indicator->opacity() == 0) continue;
    auto fade = BasicAnimation::make("opacity");
    fade->fromValue = 1.0;
    fade->toValue = 0.0;
    fade->duration = kIndicatorFadeDuration;
    // The fade starts after delay. The Backwards fill keeps it at 1 until then, although the
    // stored opacity is already 0.
    fade->beginTime = Clock::now() + delay;
    fade->fillMode = Animation::FillMode::Backwards;
    indicator->setOpacity(0);
    indicator->addAnimation(fade, "opacity");
  }
  Transaction::commit();
}

void ScrollView::layoutIndicators() {
  // Places the indicators only while shown; showIndicators lays them out before revealing them.
  if (!indicatorsShown_) return;
  const Rect b = bounds();
  const Point low = minimumContentOffset();
  const Point high = maximumContentOffset();
  const EdgeInsets& in = indicatorInsets_;
  const bool horizontal = showsHorizontal_ &&
                          contentSize_.width + contentInset_.left + contentInset_.right > b.width();
  const bool vertical = showsVertical_ &&
                        contentSize_.height + contentInset_.top + contentInset_.bottom > b.height();
  // Each keeps clear of the other's corner when both show.
  const double corner = horizontal && vertical ? kIndicatorThickness + kIndicatorMargin : 0;
  // Along one axis: the start and length in the bounds, shrinking while the content is pulled past an end.
  auto place = [](double offset, double low, double high, double visible, double extent, double track) {
    // The bar shrinks by how far the content is pulled past an end, but never below
    // kIndicatorMinimumLength.
    const double overshoot = offset < low ? low - offset : offset > high ? offset - high : 0;
    // A 400-point track showing 400 of 1600 points gives a length of 100. Pulled 30 past an end,
    // it gives 70.
    const double length =
        std::max(kIndicatorMinimumLength, std::min(track, track * visible / extent) - overshoot);
    // Progress from 0 to 1 along the scroll range puts the bar's start between 0 and track -
    // length.
    const double progress = high > low ? clamp((offset - low) / (high - low), 0.0, 1.0) : 0;
    return std::pair{(track - length) * progress, length};
  };
  auto apply = [this](std::shared_ptr<Layer>& indicator, bool shown, const Rect& frame) {
    // A hidden indicator is kept for reuse rather than removed.
    if (!shown) {
      if (indicator) indicator->setHidden(true);
      return;
    }
    if (!indicator) indicator = makeIndicator();
    indicator->setHidden(false);
    indicator->setFrame(frame);
  };
  {
    const double track = b.height() - in.top - in.bottom - 2 * kIndicatorMargin - corner;
    const auto [start, length] = place(b.origin.y, low.y, high.y, b.height(),
                                       contentSize_.height + contentInset_.top + contentInset_.bottom, track);
    // The vertical bar runs down the right edge inside the indicator insets. A track with no room
    // hides it.
    apply(verticalIndicator_, vertical && track > 0,
          Rect(b.maxX() - in.right - kIndicatorMargin - kIndicatorThickness,
               b.minY() + in.top + kIndicatorMargin + start, kIndicatorThickness, length));
  }
  {
    const double track = b.width() - in.left - in.right - 2 * kIndicatorMargin - corner;
    const auto [start, length] = place(b.origin.x, low.x, high.x, b.width(),
                                       contentSize_.width + contentInset_.left + contentInset_.right, track);
    // The horizontal bar runs along the bottom edge the same way.
    apply(horizontalIndicator_, horizontal && track > 0,
          Rect(b.minX() + in.left + kIndicatorMargin + start,
               b.maxY() - in.bottom - kIndicatorMargin - kIndicatorThickness, length, kIndicatorThickness));
  }
}

void ScrollView::applyOffset(Point offset) {
  Rect b = bounds();
  // An unchanged offset sends no notifications.
  if (b.origin == offset) return;
  const Point old = b.origin;
  b.origin = offset;
  setBounds(b);
  // Observers receive the old offset; the new one is the view's current offset.
  offsetObservers_.notify(*this, old);
  didScroll();
  // While moving, the indicators are shown; at rest they are only repositioned if already shown.
  if (isMoving()) {
    showIndicators();
  } else {
    layoutIndicators();
  }
}

void ScrollView::didScroll() {
  if (auto d = delegate()) d->scrollViewDidScroll(*this);
}

std::shared_ptr<View> ScrollView::zoomView() {
  auto d = delegate();
  // Without a delegate there is no zoom view, and every zoom entry point returns early.
  return d ? d->viewForZoomingInScrollView(*this) : nullptr;
}

// Read afresh on every zoom: the zoomed view's bounds (which its transform leaves alone) change when it
// is given other content, and the content size must follow; subclasses may move it.
void ScrollView::readZoomBase(const View& view) {
  zoomBaseSize_ = view.bounds().size;
  zoomOrigin_ = view.frame().origin;
}

void ScrollView::applyZoom(double scale) {
  auto view = zoomView();
  if (!view) return;
  readZoomBase(*view);
  zoomScale_ = scale;
  // Scales about the view's centre. Setting the centre to half the scaled size then puts its
  // top-left at the content origin: a 200 by 100 base at scale 2 gives content 400 by 200 with the
  // centre at (200, 100).
  view->setTransform(AffineTransform::makeScale(scale, scale));
  const Size size{zoomBaseSize_.width * scale, zoomBaseSize_.height * scale};
  view->setCenter({size.width / 2, size.height / 2});
  // The content size follows the zoom view, replacing any size set earlier.
  contentSize_ = size;
  // Subclasses place the zoomed view (centred while smaller, say) in their layout.
  setNeedsLayout();
  if (auto d = delegate()) d->scrollViewDidZoom(*this);
}

// Like clampedOffset, but with the content size the zoom view would have at scale, so targets can
// be found before zooming.
Point ScrollView::clampedOffsetAtScale(Point offset, double scale) const {
  const Rect b = bounds();
  const Point low = minimumContentOffset();
  const Point high{
      std::max(low.x, zoomBaseSize_.width * scale + contentInset_.right - b.width()),
      std::max(low.y, zoomBaseSize_.height * scale + contentInset_.bottom - b.height())};
  return {clamp(offset.x, low.x, high.x), clamp(offset.y, low.y, high.y)};
}

Point ScrollView::offsetKeeping(Point at, double scale) const {
  const Rect b = bounds();
  // The zoomed view may lie away from the content's origin (centred while smaller, say).
  const Point point{(at.x - zoomOrigin_.x) / zoomScale_, (at.y - zoomOrigin_.y) / zoomScale_};
  return clampedOffsetAtScale({point.x * scale - (at.x - b.minX()), point.y * scale - (at.y - b.minY())}, scale);
}

Point ScrollView::offsetKeepingCenter(double scale) const {
  return offsetKeeping({bounds().midX(), bounds().midY()}, scale);
}

void ScrollView::setZoomScale(double scale, bool animated) {
  auto view = zoomView();
  if (!view) return;
  readZoomBase(*view);
  // The requested scale is clamped to the zoom limits.
  const double target = clamp(scale, minimumZoomScale_, maximumZoomScale_);
  if (!animated) {
    stopMotion();
    // Without animation, the zoom keeps the bounds' centre fixed.
    return zoomKeeping({bounds().midX(), bounds().midY()}, target);
  }
  stopMotion();
  startZoomAnimation(target, offsetKeepingCenter(target));
}

void ScrollView::zoomKeeping(Point at, double scale) {
  if (!zoomView()) return;
  // The target is computed first, because applyZoom changes the zoomScale_ that offsetKeeping
  // reads.
  const Point target = offsetKeeping(at, scale);
  applyZoom(scale);
  applyOffset(target);
}

void ScrollView::zoomToRect(const Rect& rect, bool animated) {
  auto view = zoomView();
  // A rect with no width or height is ignored.
  if (!view || rect.width() <= 0 || rect.height() <= 0) return;
  readZoomBase(*view);
  const Rect b = bounds();
  // Picks the scale that fits the whole rect: bounds 320 by 480 and a rect 160 by 120 give min(2,
  // 4) = 2. The rect's middle is then centred in the bounds.
  const double scale = clamp(std::min(b.width() / rect.width(), b.height() / rect.height()),
                             minimumZoomScale_, maximumZoomScale_);
  const Point target =
      clampedOffsetAtScale({rect.midX() * scale - b.width() / 2, rect.midY() * scale - b.height() / 2}, scale);
  stopMotion();
  if (animated) return startZoomAnimation(scale, target);
  applyZoom(scale);
  applyOffset(target);
  // An unanimated zoom reports its end at once; an animated one reports it from finishAnimation.
  if (auto d = delegate()) d->scrollViewDidEndZooming(*this, view.get(), zoomScale_);
}

void ScrollView::handlePinch() {
  using State = GestureRecognizer::State;
  auto view = zoomView();
  // Equal or inverted limits turn pinching off.
  if (!view || maximumZoomScale_ <= minimumZoomScale_) return;
  readZoomBase(*view);
  switch (pinch_->state()) {
    case State::Began:
      stopMotion();
      zooming_ = true;
      pinchStartScale_ = zoomScale_;
      if (auto d = delegate()) d->scrollViewWillBeginZooming(*this, view.get());
      [[fallthrough]];
    case State::Changed: {
      // Multiplies the scale at pinch start, so pinching by 1.5 from scale 2 gives 3.
      double scale = pinchStartScale_ * pinch_->scale();
      // Past a limit the zoom gives way slowly, then settles back on release.
      const double low = bouncesZoom_ ? minimumZoomScale_ * 0.5 : minimumZoomScale_;
      const double high = bouncesZoom_ ? maximumZoomScale_ * 1.5 : maximumZoomScale_;
      // Keeps the point under the fingers still while zooming.
      zoomKeeping(pinch_->locationInView(this), clamp(scale, low, high));
      break;
    }
    case State::Ended:
    case State::Cancelled: {
      zooming_ = false;
      // Past a limit the zoom bounces back before the delegate hears the end.
      const double settled = clamp(zoomScale_, minimumZoomScale_, maximumZoomScale_);
      // A scale past a limit animates back about the centre, and its end callback comes from
      // finishAnimation.
      if (settled != zoomScale_) {
        zoomBouncing_ = true;
        startZoomAnimation(settled, offsetKeepingCenter(settled));
        break;
      }
      hideIndicators();
      if (auto d = delegate()) d->scrollViewDidEndZooming(*this, view.get(), zoomScale_);
      break;
    }
    default:
      break;
  }
}

}  // namespace pf
