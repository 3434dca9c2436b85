/*
 * Turns pan gestures into sliding offsets and keeps the ledges that limit how far each side opens.
 * Recognisers are rebuilt for the panning mode on the sliding view, the tapper, navigation bars, a
 * panning view or the whole deck view, with the deck as their gesture delegate. The admission
 * answers here record the sliding view's origin when a touch is accepted, and each later pan step
 * adds the translation to it. A pan step picks an axis, clamps the location to the ledges,
 * optionally stretches it elastically and sends will- and did-notifications when the offset
 * crosses zero. It then moves the sliding view, and on release it hands over to the deck's open
 * and close slides. Ledges are capped by an optional maximum and filtered by delegates. A preview
 * bounce shakes the sliding layer with a damped keyframe animation.
 */
#include "ui/deck/DeckPanning.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/foundation/Log.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/events/PanGestureRecognizer.h"
#include "platform/ui/events/Touch.h"
#include "platform/ui/layers/KeyframeAnimation.h"
#include "platform/ui/layers/Layer.h"
#include "platform/ui/layers/Transaction.h"
#include "ui/deck/PanelDeckController.h"

namespace ui {

namespace {

using pf::Rect;
using pf::View;

constexpr const char* kDeckPreviewBounceKey = "previewBounceAnimation";

}  // namespace

DeckPanning::DeckPanning(PanelDeckController& deck)
    : deck_(deck), ledges_(PanelDeckController::kDefaultLedge) {
  // We have no table reorder control, so the slider is the only view a pan may not start on.
  disabledPanClasses_.insert(&pf::Slider::staticClass());
}

// --- Recognisers ------------------------------------------------------------------------------

void DeckPanning::setCancelsTouchesInView(bool cancels) {
  for (auto& panner : panners_) panner->setCancelsTouchesInView(cancels);
}

std::vector<const pf::Class*> DeckPanning::viewClassesWithDisabledPan() const {
  // The copy follows the set's own iteration order.
  return {disabledPanClasses_.begin(), disabledPanClasses_.end()};
}

void DeckPanning::addPanner(const std::shared_ptr<View>& view) {
  if (!view) return;
  auto panner = std::make_shared<pf::PanGestureRecognizer>();
  std::weak_ptr<PanelDeckController> weak = deck_.sharedAs<PanelDeckController>();
  // The target holds a weak pointer, so a recogniser that outlives the deck does nothing.
  panner->addTarget(weak, [weak](pf::GestureRecognizer& recognizer) {
    if (auto deck = weak.lock()) deck->panning_.pan(static_cast<pf::PanGestureRecognizer&>(recognizer));
  });
  // The deck's current setting is copied here, so setCancelsTouchesInView must also update
  // existing recognisers for a change to reach them.
  panner->setCancelsTouchesInView(deck_.panningCancelsTouchesInView());
  panner->setDelegate(deck_.sharedAs<pf::GestureRecognizerDelegate>());
  view->addGestureRecognizer(panner);
  panners_.push_back(panner);
}

void DeckPanning::addPanners() {
  removePanners();
  // A missing navigation controller, or one with a hidden bar, yields null, and addPanner skips
  // it.
  const auto barOf = [](const std::shared_ptr<pf::NavigationController>& navigation) -> std::shared_ptr<View> {
    if (!navigation || navigation->isNavigationBarHidden()) return nullptr;
    return navigation->navigationBar();
  };
  const auto& center = deck_.centerController();
  switch (deck_.panningMode()) {
    // These three modes share the sliding view, the tapper while the centre is covered, and the
    // bar of the navigation controller the deck integrates with.
    case DeckPanningFullView:
    case DeckPanningDelegate:
    case DeckPanningNavigationBarOrOpenCenter:
      if (View* sliding = deck_.slidingControllerView()) addPanner(sliding->sharedAs<View>());
      addPanner(deck_.centerTapper());
      addPanner(barOf(deck_.navigationController()));
      break;
    // Bar-only panning takes the deck's bar, the bar of the navigation controller holding the
    // centre, and the centre's own bar if the centre is a navigation controller.
    case DeckPanningNavigationBar:
      addPanner(barOf(deck_.navigationController()));
      if (center) {
        addPanner(barOf(center->navigationController()));
        addPanner(barOf(std::dynamic_pointer_cast<pf::NavigationController>(center)));
      }
      break;
    case DeckPanningPanningView:
      addPanner(deck_.panningView());
      break;
    case DeckPanningAllViews:
      addPanner(deck_.view());
      break;
    default:
      break;
  }
}

void DeckPanning::removePanners() {
  for (auto& panner : panners_) {
    // Each recogniser is taken off whatever view it sits on now, which may differ from the one it
    // was added to.
    if (auto view = panner->view()) view->removeGestureRecognizer(panner.get());
  }
  panners_.clear();
}

bool DeckPanning::hasActivePanner() const {
  for (const auto& panner : panners_) {
    // Only Began and Changed count as active. A recogniser that ended or failed does not block a
    // rebuild.
    const auto state = panner->state();
    if (state == pf::GestureRecognizer::State::Began || state == pf::GestureRecognizer::State::Changed) return true;
  }
  return false;
}

void DeckPanning::setNeedsAddPanners() {
  // A rebuild already pending is not asked for twice.
  if (needsAddPannersIfAllPannersAreInactive_) return;
  if (hasActivePanner()) {
    needsAddPannersIfAllPannersAreInactive_ = true;
  } else {
    addPanners();
  }
}

void DeckPanning::addPannersIfAllPannersAreInactiveAndNeeded() {
  if (!needsAddPannersIfAllPannersAreInactive_ || hasActivePanner()) return;
  addPanners();
  needsAddPannersIfAllPannersAreInactive_ = false;
}

// --- What a pan may begin on ------------------------------------------------------------------

std::optional<bool> DeckPanning::shouldReceiveTouch(pf::GestureRecognizer& recognizer, pf::Touch& touch) {
  // A separate panning gesture delegate can only veto here. A true or no answer lets the checks
  // below go on.
  if (auto other = deck_.panningGestureDelegate().lock()) {
    if (other->shouldReceiveTouch(recognizer, touch) == false) return false;
  }
  auto touched = touch.view();
  if (touched) {
    for (const pf::Class* cls : disabledPanClasses_) {
      if (touched->isKindOf(*cls)) return false;
    }
  }
  // A touch with no view skips the delegate check. Otherwise every delegate in the fan-out must
  // agree.
  const bool admit = !touched || deck_.fanOut_.check([this, &touched](PanelDeckControllerDelegate& d) {
    return d.shouldBeginPanOverView(deck_, *touched);
  });
  if (!admit) return false;
  // The origin is recorded only when the touch is admitted. locationOfPanner adds the pan's
  // translation to it, so the pan is measured from where the sliding view stood at touch-down.
  if (View* sliding = deck_.slidingControllerView()) panOrigin_ = sliding->frame().origin;
  return true;
}

DeckOffsetOrientation DeckPanning::orientationOfVelocity(pf::PanGestureRecognizer& panner) const {
  const pf::Point velocity = panner.velocityInView(deck_.referenceView().get());
  // A tie between the two speeds counts as horizontal.
  return std::fabs(velocity.x) >= std::fabs(velocity.y) ? DeckOffsetHorizontal : DeckOffsetVertical;
}

double DeckPanning::slidingPosition(unsigned orientation) const {
  View* sliding = deck_.slidingControllerView();
  if (!sliding) return 0;
  return orientation == DeckOffsetHorizontal ? sliding->frame().origin.x : sliding->frame().origin.y;
}

double DeckPanning::extent(unsigned orientation) const {
  const Rect r = deck_.referenceBounds();
  return orientation == DeckOffsetHorizontal ? r.size.width : r.size.height;
}

std::optional<bool> DeckPanning::shouldBegin(pf::GestureRecognizer& recognizer) {
  auto& panner = static_cast<pf::PanGestureRecognizer&>(recognizer);
  View* sliding = deck_.slidingControllerView();
  const auto& center = deck_.centerController();
  // In this mode, a pan on the sliding view that starts outside the centre's navigation bar is
  // refused while every side is closed. Once a side is open, anywhere on the sliding view will do.
  if (deck_.panningMode() == DeckPanningNavigationBarOrOpenCenter && sliding && panner.view().get() == sliding) {
    auto navigation = std::dynamic_pointer_cast<pf::NavigationController>(center);
    if (!navigation && center) navigation = center->navigationController();
    if (navigation) {
      auto bar = navigation->navigationBar();
      const pf::Point at = panner.locationInView(bar.get());
      if (!bar->pointInside(at, nullptr) && !deck_.isAnySideOpen()) return false;
    }
  }
  if (auto other = deck_.panningGestureDelegate().lock()) {
    if (other->gestureRecognizerShouldBegin(recognizer) == false) return false;
  }
  const auto orientation = orientationOfVelocity(panner);
  const DeckSide minSide = orientation == DeckOffsetHorizontal ? DeckSide::Left : DeckSide::Top;
  const DeckSide maxSide = orientation == DeckOffsetHorizontal ? DeckSide::Right : DeckSide::Bottom;
  const double p = slidingPosition(orientation);
  if (deck_.panningMode() == DeckPanningDelegate) {
    if (auto d = deck_.delegate().lock(); d && d->shouldPan(deck_, panner) == false) return false;
  }
  // A deck already off zero on this axis may always pan, since moving back toward closed needs no
  // opening check.
  if (p != 0) return true;
  // From closed, the direction of the first movement decides which side would open. A side that
  // may not open is closed without animation and the pan is refused.
  const double v = locationOfPanner(panner, orientation);
  if (v > 0 && !deck_.checkCanOpenSide(minSide)) {
    deck_.closeSideView(minSide, false, DeckCompletionBlock());
    return false;
  }
  if (v < 0 && !deck_.checkCanOpenSide(maxSide)) {
    deck_.closeSideView(maxSide, false, DeckCompletionBlock());
    return false;
  }
  return true;
}

std::optional<bool> DeckPanning::shouldRecognizeSimultaneously(pf::GestureRecognizer& recognizer,
                                                               pf::GestureRecognizer& other) {
  if (auto d = deck_.panningGestureDelegate().lock()) {
    // The panning delegate's answer wins when it gives one. Otherwise the deck's recogniser does
    // not run together with others.
    if (auto answer = d->shouldRecognizeSimultaneously(recognizer, other)) return answer;
  }
  return false;
}

// --- The pan ----------------------------------------------------------------------------------

double DeckPanning::locationOfPanner(pf::PanGestureRecognizer& panner, unsigned orientation) const {
  const bool horizontal = orientation == DeckOffsetHorizontal;
  const DeckSide minSide = horizontal ? DeckSide::Left : DeckSide::Top;
  const DeckSide maxSide = horizontal ? DeckSide::Right : DeckSide::Bottom;
  const pf::Point t = panner.translationInView(deck_.referenceView().get());
  // Location = origin at touch-down + translation. For example, an origin of 0 and a translation
  // of 120 give 120.
  double pv = horizontal ? panOrigin_.x + t.x : panOrigin_.y + t.y;
  const double w = extent(orientation);
  // Without a controller for a side, the location cannot cross zero toward it. orig keeps the
  // result before the ledge limits for the elastic stretch below.
  if (!deck_.controllerForSide(minSide)) pv = std::min(pv, 0.0);
  const double orig = deck_.controllerForSide(maxSide) ? pv : std::max(pv, 0.0);
  // The range is [ledge of maxSide - extent, extent - ledge of minSide]. With a width of 320 and
  // both ledges at 44, that is [-276, 276].
  double v = std::min(orig, w - ledges_[minSide]);
  v = std::max(v, ledges_[maxSide] - w);
  // Elastic decks let a pan go past the ledge limit by a damped amount. For example, orig 326 and
  // limit 276 give an overshoot of 50, and 2 * 50 / ln 51 ≈ 25.4, so v ≈ 301.4.
  if (deck_.isElastic()) {
    float dx = static_cast<float>(std::fabs(orig) - std::fabs(v));
    if (dx > 0) {
      dx = 2 * dx / std::log(dx + 1);
      v = orig >= 0 ? v + dx : v - dx;
    }
  }
  // The deck's own limitOffset has the last word on the value.
  return deck_.limitOffset(v, orientation);
}

void DeckPanning::pan(pf::PanGestureRecognizer& panner) {
  if (!deck_.isEnabled()) return;
  // The axis follows the velocity only when a pan begins on a closed deck. Otherwise the deck's
  // current axis holds, so a pan cannot switch axes while a side is open.
  unsigned orientation = deck_.offsetOrientation();
  if (deck_.offset() == 0 && panner.state() == pf::GestureRecognizer::State::Began) {
    orientation = orientationOfVelocity(panner);
  }
  pan(panner, orientation);
}

void DeckPanning::pan(pf::PanGestureRecognizer& panner, unsigned orientation) {
  setParallax();
  const bool horizontal = orientation == DeckOffsetHorizontal;
  const DeckSide minSide = horizontal ? DeckSide::Left : DeckSide::Top;
  const DeckSide maxSide = horizontal ? DeckSide::Right : DeckSide::Bottom;
  const double cur = slidingPosition(orientation);
  const double v = locationOfPanner(panner, orientation);
  DeckSide closed = DeckSide::None;
  DeckSide opened = DeckSide::None;
  // Moving toward minSide across or off zero: an open maxSide must first be allowed to close. An
  // opening minSide must be allowed to open, and if it is not, maxSide is closed at once and this
  // step is dropped.
  if (v >= 0 && cur <= 0 && cur != v) {
    if (cur < 0) {
      if (!deck_.checkCanCloseSide(maxSide, false)) return;
      deck_.notifyWillCloseSide(maxSide, false);
      closed = maxSide;
    }
    if (v > 0) {
      if (!deck_.checkCanOpenSide(minSide)) {
        deck_.closeSideView(maxSide, false, DeckCompletionBlock());
        return;
      }
      deck_.notifyWillOpenSide(minSide, false);
      opened = minSide;
    }
  } else if (v <= 0 && cur >= 0 && cur != v) {
    if (cur > 0) {
      if (!deck_.checkCanCloseSide(minSide, false)) return;
      deck_.notifyWillCloseSide(minSide, false);
      closed = minSide;
    }
    if (v < 0) {
      if (!deck_.checkCanOpenSide(maxSide)) {
        deck_.closeSideView(minSide, false, DeckCompletionBlock());
        return;
      }
      deck_.notifyWillOpenSide(maxSide, false);
      opened = maxSide;
    }
  }
  View* sliding = deck_.slidingControllerView();
  // A preview bounce is interrupted where it is seen. The model frame takes the presentation
  // frame, the bounce is removed and the sliding view eases over 0.3 s to the pan's position, so
  // it does not jump.
  if (sliding && sliding->layer()->animationForKey(kDeckPreviewBounceKey)) {
    sliding->setFrame(sliding->layer()->presentationOrSelf()->frame());
    sliding->layer()->removeAnimationForKey(kDeckPreviewBounceKey);
    auto deck = deck_.sharedAs<PanelDeckController>();
    View::animateWithDuration(0.3, 0, View::kAnimationLayoutSubviews | View::kAnimationBeginFromCurrentState,
                              [deck, v, orientation] { deck->panToSlidingFrameForOffset(v, orientation, true); });
  } else {
    deck_.panToSlidingFrameForOffset(v, orientation, false);
  }
  // Ended, Cancelled and Failed all settle the deck through endPan. Other states only hide the
  // side views no longer uncovered.
  const auto state = panner.state();
  if (state == pf::GestureRecognizer::State::Ended || state == pf::GestureRecognizer::State::Cancelled ||
      state == pf::GestureRecognizer::State::Failed) {
    endPan(panner, v, orientation);
  } else {
    deck_.hideAppropriateSideViews();
  }
  deck_.setAccessibilityForCenterTapper();
  // These go out on every step and carry None when nothing was crossed.
  deck_.notifyDidCloseSide(closed, false);
  deck_.notifyDidOpenSide(opened, false);
  addPannersIfAllPannersAreInactiveAndNeeded();
}

// Where a released pan settles: a fling decides by direction, a slow release by two thirds.
void DeckPanning::endPan(pf::PanGestureRecognizer& panner, double v, unsigned orientation) {
  // The tapper follows where the sliding view stands at release, before the settling slide starts.
  if (slidingPosition(orientation) == 0) {
    deck_.centerViewVisible();
  } else {
    deck_.centerViewHidden();
  }
  const bool horizontal = orientation == DeckOffsetHorizontal;
  const DeckSide minSide = horizontal ? DeckSide::Left : DeckSide::Top;
  const DeckSide maxSide = horizontal ? DeckSide::Right : DeckSide::Bottom;
  const double w = extent(orientation);
  const double lmin = ledges_[minSide];
  const double lmax = ledges_[maxSide];
  const pf::Point velocity = panner.velocityInView(deck_.referenceView().get());
  const double s = horizontal ? velocity.x : velocity.y;
  View* sliding = deck_.slidingControllerView();
  const double x = sliding ? sliding->frame().origin.x : 0;
  constexpr double fling = PanelDeckController::kFlingSpeed;
  // A slow release decides by position. Past two thirds of the open offset, the side opens. With a
  // width of 320 and a ledge of 44, the open offset is 276 and the threshold is 184 (or -184 for
  // maxSide). Anything between closes.
  if (std::fabs(s) < fling) {
    if (v >= (w - lmin) - (w - lmin) / 3) {
      deck_.openSideView(minSide, true, DeckCompletionBlock());
    } else if (v <= (w - lmax) / 3 + lmax - w) {
      deck_.openSideView(maxSide, true, DeckCompletionBlock());
    } else {
      deck_.closeOpenView(true, DeckCompletionBlock());
    }
  } else if (s <= -fling) {
    // A fast fling toward maxSide takes a duration of 1.25 * distance / speed. For example, x 200
    // at 1000 points per second gives 0.25 s. From the other side it closes.
    const double d = std::fabs(1.25 * x / std::fabs(s));
    if (v < 0) {
      deck_.openSideView(maxSide, true, d, DeckCompletionBlock());
    } else {
      deck_.closeOpenView(true, d, DeckCompletionBlock());
    }
  } else {
    // A fast fling toward minSide measures the rest of the way as the deck view's width minus
    // leftSize, minus x, and times it the same way.
    const double d = 1.25 * std::fabs((deck_.view()->frame().size.width - deck_.leftSize()) - x) / std::fabs(s);
    if (v > 0) {
      deck_.openSideView(minSide, true, d, DeckCompletionBlock());
    } else {
      deck_.closeOpenView(true, d, DeckCompletionBlock());
    }
  }
}

// --- Ledges and sizes -------------------------------------------------------------------------

double DeckPanning::ledge(DeckSide side) const {
  const double* ledge = ledges_.find(side);
  return ledge ? *ledge : 0;
}

double DeckPanning::sizeAsLedge(double size, DeckSide side) const {
  // In ledge mode a size is already a ledge. Otherwise ledge = extent - size. A width of 320 and a
  // size of 276 give a ledge of 44.
  if (deck_.sizeMode() == DeckSizeModeLedge) return size;
  const Rect r = deck_.referenceBounds();
  return (side == DeckSide::Left || side == DeckSide::Right ? r.size.width : r.size.height) - size;
}

double DeckPanning::ledgeAsSize(double ledge, unsigned mode, DeckSide side) const {
  if (mode == DeckSizeModeLedge) return ledge;
  const Rect r = deck_.referenceBounds();
  return (side == DeckSide::Left || side == DeckSide::Right ? r.size.width : r.size.height) - ledge;
}

void DeckPanning::setLedge(double ledge, DeckSide side) {
  double* stored = ledges_.find(side);
  if (!stored) return;
  // A positive maxLedge_ caps the value. 0 means no cap.
  if (maxLedge_ > 0 && maxLedge_ < ledge) ledge = maxLedge_;
  double filtered = ledge;
  // The delegates are asked in turn, and each sees the value left by the one before it. A delegate
  // with no answer leaves it unchanged.
  deck_.fanOut_.tell([this, &filtered, side](PanelDeckControllerDelegate& d) {
    if (auto answer = d.changesLedge(deck_, filtered, side)) filtered = *answer;
  });
  *stored = filtered;
}

void DeckPanning::setSize(double size, DeckSide side, std::function<void(bool finished)> completion) {
  if (!ledges_.find(side)) return;
  const double newLedge = sizeAsLedge(size, side);
  // The offset at which the side stands fully open with ledge l. For example, a width of 320 and a
  // ledge of 44 give 276 for Left and -276 for Right.
  const auto offsetFor = [this, side](double l) {
    const Rect r = deck_.referenceBounds();
    switch (side) {
      case DeckSide::Left: return r.size.width - l;
      case DeckSide::Right: return l - r.size.width;
      case DeckSide::Top: return r.size.height - l;
      default: return l - r.size.height;
    }
  };
  View* sliding = deck_.slidingControllerView();
  if (deck_.viewFirstAppeared_ && sliding) {
    const Rect f = sliding->frame();
    const auto orientation = PanelDeckController::orientationOfSide(side);
    const double origin = orientation == DeckOffsetHorizontal ? f.origin.x : f.origin.y;
    const double current = ledges_[side];
    // The slide is animated only when the side stands exactly fully open with its current ledge
    // and the ledge really changes. A smaller ledge uses the close duration and a larger one uses
    // the open duration.
    if (origin == offsetFor(current) && newLedge != current) {
      const double duration = newLedge < current ? deck_.closeSlideDuration(true) : deck_.openSlideDuration(true);
      auto weak = std::weak_ptr<PanelDeckController>(deck_.sharedAs<PanelDeckController>());
      View::animateWithDuration(
          duration,
          [weak, offsetFor, newLedge, orientation] {
            if (auto deck = weak.lock()) deck->setSlidingFrameForOffset(offsetFor(newLedge), orientation, true);
          },
          std::move(completion));
    }
  }
  // The ledge is stored after the animation is set up. The animation block uses
  // offsetFor(newLedge) directly, not the stored value.
  setLedge(newLedge, side);
}

void DeckPanning::setMaxSize(double size, std::function<void(bool finished)> completion) {
  // A maximum is taken only with at most one side controller. With two or more, it is only logged.
  if (deck_.sideControllerCount() >= 2) {
    pf::logf("PanelDeckController: warning: setting maxLedge with more than one side controllers. Value will be ignored.");
    return;
  }
  for (DeckSide side : kDeckSides) {
    if (!deck_.controllerForSide(side)) continue;
    // Only the first side with a controller gets the cap. A cap below its ledge shrinks the ledge
    // to it. Otherwise the completion reports false. With no side controller, nothing happens and
    // no completion runs.
    maxLedge_ = sizeAsLedge(size, side);
    if (maxLedge_ < ledges_[side]) {
      setSize(size, side, std::move(completion));
    } else if (completion) {
      completion(false);
    }
    // The frame is laid again at the current offset without animation, so the limits just set take
    // effect at once.
    deck_.setSlidingFrameForOffset(deck_.offset(), PanelDeckController::orientationOfSide(side), false);
    return;
  }
}

void DeckPanning::followTurn(pf::Size before, pf::Size after, bool horizontal) {
  if (maxLedge_ != 0) {
    // A cap that is set moves by the change in extent along the given axis, so the size it allows
    // stays the same.
    maxLedge_ = (horizontal ? after.width : after.height) + maxLedge_ - (horizontal ? before.width : before.height);
  }
  // Each ledge grows by the change in its side's extent, so the open part keeps its size. A width
  // going from 320 to 480 turns a left ledge of 44 into 204, and 276 points stay open.
  setLedge(ledges_[DeckSide::Left] + after.width - before.width, DeckSide::Left);
  setLedge(ledges_[DeckSide::Right] + after.width - before.width, DeckSide::Right);
  setLedge(ledges_[DeckSide::Top] + after.height - before.height, DeckSide::Top);
  setLedge(ledges_[DeckSide::Bottom] + after.height - before.height, DeckSide::Bottom);
}

// --- Parallax ---------------------------------------------------------------------------------

Rect DeckPanning::leftParallax() const {
  View* sliding = deck_.slidingControllerView();
  auto left = deck_.leftController();
  Rect frame = left && left->isViewLoaded() ? left->view()->frame() : Rect{};
  if (!sliding) return frame;
  const Rect s = sliding->frame();
  // The left view lags the sliding view. parallaxAmount * min(0, x - (width - ledge)) gives 0 when
  // fully open. With an amount of 0.5, a width of 320 and a ledge of 44, closed gives -138.
  frame.origin.x = deck_.parallaxAmount() * std::min(0.0, s.origin.x - (s.size.width - ledges_[DeckSide::Left]));
  return frame;
}

Rect DeckPanning::rightParallax() const {
  View* sliding = deck_.slidingControllerView();
  auto right = deck_.rightController();
  Rect frame = right && right->isViewLoaded() ? right->view()->frame() : Rect{};
  if (!sliding) return frame;
  const Rect s = sliding->frame();
  // Mirrored for the right view. max(0, x + width - ledge) gives 0 when fully open and +138 when
  // closed, with the same numbers.
  frame.origin.x = deck_.parallaxAmount() * std::max(0.0, s.origin.x + (s.size.width - ledges_[DeckSide::Right]));
  return frame;
}

void DeckPanning::setParallax() {
  // No parallax is applied while the amount is 0 or less, and the side views keep their frames.
  if (deck_.parallaxAmount() <= 0) return;
  if (auto left = deck_.leftController(); left && left->isViewLoaded()) left->view()->setFrame(leftParallax());
  if (auto right = deck_.rightController(); right && right->isViewLoaded()) right->view()->setFrame(rightParallax());
}

// --- Preview bounce ---------------------------------------------------------------------------

std::optional<std::vector<double>> DeckPanning::bouncingValues(DeckSide side, double maximumBounce,
                                                               float numberOfBounces, float dampingFactor,
                                                               double duration) const {
  if (!ledges_.find(side)) return std::nullopt;
  // About 100 samples per second, up to 100 in all. A duration of 0.5 gives 50. A duration under
  // 0.01 gives none, and previewBounce then refuses.
  const int n = std::min(100, static_cast<int>(std::floor(duration * 100)));
  // Each bounce takes half a period. For example, a duration of 0.5 with 2 bounces gives a period
  // of 0.5 and omega = 4π ≈ 12.57.
  const float period = static_cast<float>(2 * duration / numberOfBounces);
  const float omega = 2 * std::numbers::pi_v<float> / period;
  // The damping ratio is kept strictly between 0 and 1, so the square root below stays real and
  // non-zero.
  const float zeta = std::min(std::max(dampingFactor, 0.0001f), 0.9999f);
  // k is the decay rate of the damped oscillation exp(k t) sin(omega t).
  const float k = -zeta * omega / std::sqrt(1 - zeta * zeta);
  // The amplitude is scaled so the curve equals maximumBounce at 0.18 of a period, making that
  // value the bounce's nominal height.
  const float tp = 0.18f * period;
  const float amplitude = static_cast<float>(maximumBounce) / (std::exp(k * tp) * std::sin(omega * tp));
  const unsigned orientation = PanelDeckController::orientationOfSide(side);
  View* sliding = deck_.slidingControllerView();
  const pf::Point position = sliding ? sliding->layer()->position() : pf::Point{};
  const double base = orientation == DeckOffsetHorizontal ? position.x : position.y;
  // Left and Top shake toward positive coordinates, and Right and Bottom toward negative ones.
  const double sign = (side == DeckSide::Left || side == DeckSide::Top) ? 1 : -1;
  std::vector<double> values;
  values.reserve(static_cast<size_t>(std::max(n, 0)));
  for (int i = 0; i < n; ++i) {
    // The fraction is single precision, the duration double (as the caller gave it).
    const float t = static_cast<float>(static_cast<float>(i) / static_cast<float>(n) * duration);
    const float x = amplitude * std::exp(k * t) * static_cast<float>(std::sin(static_cast<double>(omega * t)));
    // Taking the whole-point magnitude keeps every sample on the side's direction, so the view
    // bounces out and back, never past its rest position.
    const double m = std::trunc(std::fabs(x));
    values.push_back(base + sign * deck_.limitOffset(m, orientation));
  }
  return values;
}

bool DeckPanning::previewBounce(DeckSide side, double distance, double duration, float numberOfBounces,
                                float dampingFactor, bool callDelegate, DeckCompletionBlock completion) {
  auto controller = deck_.controllerForSide(side);
  if (!controller || deck_.isSideOpen(side)) return false;
  if (callDelegate) {
    const bool allowed = deck_.fanOut_.check(
        [this, side](PanelDeckControllerDelegate& d) { return d.shouldPreviewBounceViewSide(deck_, side); });
    if (!allowed) return false;
    // With the delegates, an open side is first toggled closed, and a failed toggle stops the
    // bounce.
    if (deck_.isAnySideOpen() && !deck_.toggleOpenView(true)) return false;
  }
  View* sliding = deck_.slidingControllerView();
  // A bounce already running is not started again.
  if (!sliding || sliding->layer()->animationForKey(kDeckPreviewBounceKey)) return false;
  auto values = bouncingValues(side, distance, numberOfBounces, dampingFactor, duration);
  if (!values || values->empty()) return false;
  const bool horizontal = PanelDeckController::orientationOfSide(side) == DeckOffsetHorizontal;
  auto shake = pf::KeyframeAnimation::make(horizontal ? "position.x" : "position.y");
  shake->timingFunction = pf::TimingFunction::named("linear");
  shake->duration = duration;
  for (double value : *values) shake->values.emplace_back(value);
  shake->removedOnCompletion = true;
  // The side's view is shown so it is visible under the shaking sliding view.
  controller->view()->setHidden(false);
  auto deck = deck_.sharedAs<PanelDeckController>();
  pf::Transaction::begin();
  pf::Transaction::setAnimationDuration(duration);
  // The completion is set before the animation is added inside the transaction, so it fires when
  // this shake ends. It hides the side view again only if the deck is still closed then.
  pf::Transaction::setCompletionBlock([deck, controller, side, callDelegate, completion] {
    if (deck->offset() == 0) controller->view()->setHidden(true);
    if (completion) completion(*deck, true);
    if (callDelegate) {
      deck->fanOut_.tell([&](PanelDeckControllerDelegate& d) { d.didPreviewBounceViewSide(*deck, side, true); });
    }
  });
  sliding->layer()->addAnimation(shake, kDeckPreviewBounceKey);
  // The delegates hear will-preview before commit, so they hear it before the shake becomes
  // visible.
  if (callDelegate) {
    deck_.fanOut_.tell([this, side](PanelDeckControllerDelegate& d) { d.willPreviewBounceViewSide(deck_, side, true); });
  }
  pf::Transaction::commit();
  return true;
}

}  // namespace ui
