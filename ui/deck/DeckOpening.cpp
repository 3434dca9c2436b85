/*
 * Runs the deck's side slides on the platform's view animations. Each operation answers the easy
 * cases at once through answer() and asks the deck whether the side may open or close. It then
 * sends the deck's will-notification and closes the counted touch gate. Next it animates the
 * sliding view to its target offset, and its completion block reopens the gate, runs the caller's
 * completion, sends the did-notification and tells the fan-out that the screen changed. Blocks
 * hold a shared pointer to the deck so it outlives the animation, and they reach this part again
 * through deck->opening_. While a side is open, a clear button (the tapper) covers the centre and
 * can close the side on a tap.
 */
#include "ui/deck/DeckOpening.h"

#include <cmath>

#include "platform/foundation/Error.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/ui/application/Accessibility.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/layers/Layer.h"
#include "platform/ui/layers/LayerRenderer.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Window.h"
#include "ui/deck/PanelDeckController.h"
#include "ui/deck/PanelDeckView.h"

namespace ui {

namespace {

using pf::Rect;
using pf::View;

// The platform's view animation options used by the slides.
constexpr unsigned kDeckBaseOptions = View::kAnimationLayoutSubviews | View::kAnimationBeginFromCurrentState;
constexpr unsigned kDeckEaseIn = View::kAnimationCurveEaseIn;
constexpr unsigned kDeckEaseOut = View::kAnimationCurveEaseOut;
constexpr unsigned kDeckTouchUpInside = 64;

// A picture of the view as it is on screen now, at the screen's scale.
std::shared_ptr<pf::Image> deckSnapshotImage(View& view) {
  const double scale = pf::Screen::mainScreen().scale();
  const pf::Size size = view.bounds().size;
  // The bitmap is in pixels, rounded up. For example, bounds of 320 by 568 at scale 3 give a 960
  // by 1704 bitmap, and the image keeps the scale so it still measures 320 by 568 points.
  auto bitmap = pf::Bitmap::create(static_cast<int>(std::ceil(size.width * scale)),
                                   static_cast<int>(std::ceil(size.height * scale)));
  pf::GraphicsContext context(bitmap, scale);
  const Rect frame = view.frame();
  context.translate(-frame.origin.x, -frame.origin.y);
  pf::LayerRenderer::render(*view.layer(), context);
  return pf::Image::withBitmap(bitmap, scale);
}

}  // namespace

// --- Plain slides -----------------------------------------------------------------------------

bool DeckOpening::answer(const DeckCompletionBlock& completion, bool success) {
  if (completion) completion(deck_, success);
  return success;
}

// The end of every opening slide.
void DeckOpening::opened(DeckSide side, bool animated, const DeckCompletionBlock& completion) {
  // The gate reopens and the tapper is labelled before the caller's completion runs, so the
  // completion already finds the deck touchable with the side open.
  enableUserInteraction();
  setTapperAccessibility();
  if (completion) completion(deck_, true);
  deck_.notifyDidOpenSide(side, animated);
  DeckFanOut::screenChanged();
}

// The end of every closing slide.
void DeckOpening::closed(DeckSide side, bool animated, const DeckCompletionBlock& completion) {
  // Side views are hidden before anything else hears of the close, so a completion or observer
  // sees only the centre.
  deck_.hideAppropriateSideViews();
  enableUserInteraction();
  if (completion) completion(deck_, true);
  deck_.notifyDidCloseSide(side, animated);
  DeckFanOut::screenChanged();
}

bool DeckOpening::open(DeckSide side, bool animated, double duration, DeckCompletionBlock completion) {
  // A side with no controller, or one already fully open, counts as success with nothing to slide.
  if (!deck_.controllerForSide(side) || deck_.isSideOpen(side)) return answer(completion, true);
  if (!deck_.checkCanOpenSide(side)) return answer(completion, false);
  // A side that is open, or partly open, across the same axis is handled by the two-stage switch
  // instead, and the duration given here is not used on that path.
  if (!deck_.isSideClosed(PanelDeckController::oppositeOfSide(side))) {
    return switchToOpposite(animated, std::move(completion));
  }
  // A duration of 0 takes the deck's open slide duration. The closing step of the chain below gets
  // 0 too, so it takes the close duration.
  if (duration == 0) duration = deck_.openSlideDuration(animated);
  // From closed, any other side that is not closed is shut first, and only its success starts the
  // opening. If nothing is open, closeOpen answers at once and the opening starts right away.
  if (deck_.isSideClosed(side)) {
    auto deck = deck_.sharedAs<PanelDeckController>();
    return closeOpen(animated, 0, [deck, side, animated, duration, completion](PanelDeckController&, bool ok) {
      if (!ok) {
        if (completion) completion(*deck, false);
        return;
      }
      deck->opening_.openNow(side, animated, duration, kDeckBaseOptions, completion);
    });
  }
  // A partly open side slides on from where it stands, easing out as it arrives.
  return openNow(side, animated, duration, kDeckBaseOptions | kDeckEaseOut, std::move(completion));
}

// The finishing step of a plain opening.
bool DeckOpening::openNow(DeckSide side, bool animated, double duration, Options options,
                          DeckCompletionBlock completion) {
  deck_.notifyWillOpenSide(side, animated);
  disableUserInteraction();
  auto deck = deck_.sharedAs<PanelDeckController>();
  // Inside the animation, the side's view is shown, the sliding view moves to the side's ledge
  // offset and the centre is covered by the tapper, so all three change together with the slide.
  View::animateWithDuration(
      duration, 0, options,
      [deck, side] {
        deck->hideControllerViewForSide(false, side);
        deck->setSlidingFrameForOffset(deck->ledgeOffsetForSide(side), PanelDeckController::orientationOfSide(side),
                                       true);
        deck->centerViewHidden();
      },
      [deck, side, animated, completion](bool) { deck->opening_.opened(side, animated, completion); });
  return true;
}

bool DeckOpening::close(DeckSide side, bool animated, double duration, DeckCompletionBlock completion) {
  if (deck_.isSideClosed(side)) return answer(completion, true);
  if (!deck_.checkCanCloseSide(side, animated)) return answer(completion, false);
  if (duration == 0) duration = deck_.closeSlideDuration(animated);
  // A side that is only partly open, for example one left halfway by a pan, closes with an
  // ease-out. A fully open one uses the base options.
  const bool fullyOpen = deck_.isSideOpen(side);
  deck_.notifyWillCloseSide(side, animated);
  disableUserInteraction();
  auto deck = deck_.sharedAs<PanelDeckController>();
  View::animateWithDuration(
      duration, 0, fullyOpen ? kDeckBaseOptions : kDeckBaseOptions | kDeckEaseOut,
      [deck, side] {
        deck->setSlidingFrameForOffset(0, PanelDeckController::orientationOfSide(side), true);
        deck->centerViewVisible();
      },
      [deck, side, animated, completion](bool) { deck->opening_.closed(side, animated, completion); });
  return true;
}

bool DeckOpening::toggle(DeckSide side, bool animated, DeckCompletionBlock completion) {
  // Only a fully closed side opens. A partly open one counts as open and closes.
  if (deck_.isSideClosed(side)) return open(side, animated, 0, std::move(completion));
  return close(side, animated, 0, std::move(completion));
}

bool DeckOpening::closeOpen(bool animated, double duration, DeckCompletionBlock completion) {
  // Only the first side in kDeckSides order that is not closed is closed. With none, the answer is
  // true at once.
  for (DeckSide side : kDeckSides) {
    if (!deck_.isSideClosed(side)) return close(side, animated, duration, std::move(completion));
  }
  return answer(completion, true);
}

// --- Bouncing slides --------------------------------------------------------------------------

double DeckOpening::bounceFactor() const {
  // A factor of 0 means unset and counts as 1, so the whole open duration goes to that leg.
  return deck_.bounceDurationFactor() != 0 ? deck_.bounceDurationFactor() : 1;
}

double DeckOpening::openSideFactor() const {
  if (deck_.bounceOpenSideDurationFactor() != 0) return deck_.bounceOpenSideDurationFactor();
  // Without its own factor, the leg back from the bounce takes what the first leg leaves. For
  // example, a bounce factor of 0.3 gives 0.3 and 0.7 of the open duration, which together make
  // one plain opening.
  return deck_.bounceDurationFactor() != 0 ? 1 - deck_.bounceDurationFactor() : 1;
}

bool DeckOpening::openBouncing(DeckSide side, double bounceOffset, double targetOffset, DeckBouncedBlock bounced,
                               DeckCompletionBlock completion) {
  if (!deck_.controllerForSide(side) || deck_.isSideOpen(side)) return answer(completion, true);
  if (!deck_.checkCanOpenSide(side)) return answer(completion, false);
  // A slide starting from closed eases in toward the bounce. A partly open one keeps the base
  // options.
  const Options options = deck_.isSideClosed(side) ? kDeckBaseOptions | kDeckEaseIn : kDeckBaseOptions;
  auto deck = deck_.sharedAs<PanelDeckController>();
  // Every side not closed, this one included if it is partly open, closes first with the close
  // duration. The bounce only starts once that succeeds.
  return closeOpen(true, 0, [deck, side, bounceOffset, targetOffset, options, bounced, completion](
                                PanelDeckController&, bool ok) {
    if (!ok) {
      if (completion) completion(*deck, false);
      return;
    }
    deck->opening_.finishBouncingOpen(side, bounceOffset, targetOffset, options, bounced, completion);
  });
}

void DeckOpening::finishBouncingOpen(DeckSide side, double bounceOffset, double targetOffset, Options options,
                                     DeckBouncedBlock bounced, DeckCompletionBlock completion) {
  deck_.notifyWillOpenSide(side, true);
  disableUserInteraction();
  auto deck = deck_.sharedAs<PanelDeckController>();
  const auto orientation = PanelDeckController::orientationOfSide(side);
  // First leg: with the side's view shown, the sliding view overshoots to bounceOffset.
  View::animateWithDuration(
      deck_.openSlideDuration(true) * bounceFactor(), 0, options,
      [deck, side, bounceOffset, orientation] {
        deck->hideControllerViewForSide(false, side);
        deck->setSlidingFrameForOffset(bounceOffset, orientation, true);
      },
      [deck, side, targetOffset, orientation, bounced, completion](bool) {
        // At the turning point the centre is covered, and then the caller's bounced block and the
        // delegates hear of the bounce, with the side's controller passed along.
        deck->centerViewHidden();
        if (bounced) bounced(*deck);
        auto controller = deck->controllerForSide(side);
        deck->fanOut_.tell([&](PanelDeckControllerDelegate& d) {
          d.didBounceViewSideOpeningController(*deck, side, controller.get());
        });
        // Second leg: back to targetOffset, normally the ledge offset, and then the usual end of
        // an opening.
        View::animateWithDuration(
            deck->openSlideDuration(true) * deck->opening_.openSideFactor(), 0, kDeckBaseOptions,
            [deck, targetOffset, orientation] { deck->setSlidingFrameForOffset(targetOffset, orientation, true); },
            [deck, side, completion](bool) { deck->opening_.opened(side, true, completion); });
      });
}

bool DeckOpening::closeBouncing(DeckSide side, double bounceOffset, DeckBouncedBlock bounced,
                                DeckCompletionBlock completion) {
  if (deck_.isSideClosed(side)) return answer(completion, true);
  if (!deck_.checkCanCloseSide(side, true)) return answer(completion, false);
  // Closing from fully open eases in toward the bounce.
  const Options options = deck_.isSideOpen(side) ? kDeckBaseOptions | kDeckEaseIn : kDeckBaseOptions;
  const auto orientation = PanelDeckController::orientationOfSide(side);
  deck_.notifyWillCloseSide(side, true);
  disableUserInteraction();
  auto deck = deck_.sharedAs<PanelDeckController>();
  // In a closing bounce the legs swap their factors. The first leg uses the open-side factor and
  // the return to closed uses the bounce factor, scaled by the close duration.
  View::animateWithDuration(
      deck_.openSlideDuration(true) * openSideFactor(), 0, options,
      [deck, bounceOffset, orientation] { deck->setSlidingFrameForOffset(bounceOffset, orientation, true); },
      [deck, side, orientation, bounced, completion](bool) {
        if (bounced) bounced(*deck);
        auto controller = deck->controllerForSide(side);
        deck->fanOut_.tell([&](PanelDeckControllerDelegate& d) {
          d.didBounceViewSideClosingController(*deck, side, controller.get());
        });
        // The last leg moves to offset 0 and uncovers the centre. It leaves out
        // begin-from-current-state, unlike the other legs.
        View::animateWithDuration(
            deck->closeSlideDuration(true) * deck->opening_.bounceFactor(), 0,
            View::kAnimationLayoutSubviews | kDeckEaseOut,
            [deck, orientation] {
              deck->setSlidingFrameForOffset(0, orientation, true);
              deck->centerViewVisible();
            },
            [deck, side, completion](bool) { deck->opening_.closed(side, true, completion); });
      });
  return true;
}

double DeckOpening::bounceOffsetOf(DeckSide side) const {
  const Rect r = deck_.referenceBounds();
  switch (side) {
    // The bounce reaches the whole extent, with the sign the side's offsets carry. With a width of
    // 320, Left gives 320 and Right gives -320. Top and Bottom use the height the same way.
    case DeckSide::Left: return r.size.width;
    case DeckSide::Right: return -r.size.width;
    case DeckSide::Top: return r.size.height;
    case DeckSide::Bottom: return -r.size.height;
    default: return 0;
  }
}

bool DeckOpening::openBouncing(DeckSide side, DeckBouncedBlock bounced, DeckCompletionBlock completion) {
  return openBouncing(side, bounceOffsetOf(side), deck_.ledgeOffsetForSide(side), std::move(bounced),
                      std::move(completion));
}

bool DeckOpening::closeBouncing(DeckSide side, DeckBouncedBlock bounced, DeckCompletionBlock completion) {
  return closeBouncing(side, bounceOffsetOf(side), std::move(bounced), std::move(completion));
}

bool DeckOpening::closeOpenBouncing(DeckBouncedBlock bounced, DeckCompletionBlock completion) {
  for (DeckSide side : kDeckSides) {
    // Only a fully open side bounces closed. A partly open one is left as it is and the answer is
    // true.
    if (deck_.isSideOpen(side)) return closeBouncing(side, std::move(bounced), std::move(completion));
  }
  return answer(completion, true);
}

// --- The switch to the opposite side ----------------------------------------------------------

bool DeckOpening::switchToOpposite(bool animated, DeckCompletionBlock completion) {
  DeckSide closing = DeckSide::None;
  // The side that closes is the first fully open one in kDeckSides order. A side that is only
  // partly open leaves closing at None and the switch fails.
  for (DeckSide side : kDeckSides) {
    if (deck_.isSideOpen(side)) {
      closing = side;
      break;
    }
  }
  if (closing == DeckSide::None) return answer(completion, false);
  const DeckSide opening = PanelDeckController::oppositeOfSide(closing);
  const double target = deck_.ledgeOffsetForSide(opening);
  const bool canClose = deck_.checkCanCloseSide(closing, animated);
  const bool canOpen = deck_.checkCanOpenSide(opening);
  // The switch goes on when at least one of the two checks passes, and stops only if both refuse.
  if (!canClose && !canOpen) return answer(completion, false);
  deck_.notifyWillCloseSide(closing, animated);
  auto deck = deck_.sharedAs<PanelDeckController>();
  // Stage one slides back to offset 0 with an ease-in, and its completion starts stage two toward
  // the opposite side's ledge.
  View::animateWithDuration(
      deck_.closeSlideDuration(animated), 0, View::kAnimationLayoutSubviews | kDeckEaseIn,
      [deck, closing] { deck->setSlidingFrameForOffset(0, PanelDeckController::orientationOfSide(closing), true); },
      [deck, closing, opening, target, animated, completion](bool) {
        deck->opening_.finishSwitch(closing, opening, target, animated, completion);
      });
  return true;
}

// The second half of a switch to the opposite side.
void DeckOpening::finishSwitch(DeckSide closing, DeckSide opening, double target, bool animated,
                               DeckCompletionBlock completion) {
  deck_.notifyWillOpenSide(opening, animated);
  auto deck = deck_.sharedAs<PanelDeckController>();
  View::animateWithDuration(
      deck_.openSlideDuration(animated), 0, View::kAnimationLayoutSubviews | kDeckEaseOut,
      [deck, opening, target] {
        deck->setSlidingFrameForOffset(target, PanelDeckController::orientationOfSide(opening), true);
      },
      [deck, opening, animated, completion](bool) {
        // The caller's completion runs only after the opposite side has slid fully open.
        if (completion) completion(*deck, true);
        deck->notifyDidOpenSide(opening, animated);
      });
  // These run as soon as the opening slide starts, not when it ends, so the closed side's views
  // hide and its did-close goes out during the second stage.
  deck_.hideAppropriateSideViews();
  deck_.notifyDidCloseSide(closing, animated);
}

// --- A push over the centre -------------------------------------------------------------------

void DeckOpening::pushOverCenter(const std::shared_ptr<pf::ViewController>& controller) {
  auto center = std::dynamic_pointer_cast<pf::NavigationController>(deck_.centerController());
  // Pushing over the centre needs a navigation controller as the centre. Any other centre throws.
  if (!center) {
    throw pf::ContractViolation(
        "cannot rightViewPushViewControllerOverCenterView when center controller is not a navigation controller");
  }
  auto deckView = deck_.view();
  // The snapshot shows the deck as it is now and sits in the deck's old frame in the superview. It
  // is added only when the deck view has a superview.
  auto snapshot = std::make_shared<pf::ImageView>(deckView->frame());
  snapshot->setImage(deckSnapshotImage(*deckView));
  if (auto superview = deckView->superview()) superview->addSubview(snapshot);
  const Rect remembered = deckView->frame();
  Rect moved = remembered;
  // The live deck view jumps one width to the right, out of sight, while the right side closes and
  // the new controller is pushed, both without animation behind the snapshot.
  moved.origin.x += remembered.size.width;
  deckView->setFrame(moved);
  deck_.closeRightView(false);
  // When the centre sits inside a navigation controller of its own, the push goes to that one.
  auto navigation = center->navigationController() ? center->navigationController() : center;
  navigation->pushViewController(controller, false);
  disableUserInteraction();
  auto deck = deck_.sharedAs<PanelDeckController>();
  // Over 0.3 s the snapshot leaves to the left while the deck view returns. With a width of 320,
  // the deck goes from x 320 to 0 and the snapshot from 0 to -320, which reads as a push. The
  // snapshot is removed at the end.
  View::animateWithDuration(
      0.3, 0, 0,
      [snapshot, deckView, remembered] {
        Rect shifted = snapshot->frame();
        shifted.origin.x -= remembered.size.width;
        snapshot->setFrame(shifted);
        deckView->setFrame(remembered);
      },
      [deck, snapshot](bool) {
        deck->enableUserInteraction();
        snapshot->removeFromSuperview();
      });
}

// --- The centre while a side is open ----------------------------------------------------------

void DeckOpening::centerHidden() {
  auto centerView = deck_.centerView();
  // No tapper is put on the centre when it stays interactive or when there is no centre view. The
  // shadow is applied in every case.
  if (deck_.centerhiddenInteractivity() != DeckCenterInteractive && centerView) {
    // The tapper is made once and reused until centerVisible drops it.
    if (!tapper_) {
      tapper_ = pf::Button::buttonWithType(pf::Button::Type::Custom);
      tapper_->setAutoresizingMask(View::kFlexibleWidth | View::kFlexibleHeight);
      tapper_->setFrame(centerView->bounds());
      // The button's target holds only a weak pointer, so a tap after the deck is gone does
      // nothing.
      std::weak_ptr<PanelDeckController> weak = deck_.sharedAs<PanelDeckController>();
      tapper_->addTarget(weak, "centerTapped", [weak](pf::Control&, unsigned) {
        if (auto deck = weak.lock()) deck->centerTapped();
      }, kDeckTouchUpInside);
      tapper_->setBackgroundColor(pf::Color::clear());
      pf::Accessibility::setViewIsModal(*tapper_, true);
    }
    // It is added and sized again on each call because the centre's bounds may have changed since
    // the last time. The autoresizing mask covers later changes.
    centerView->addSubview(tapper_);
    tapper_->setFrame(centerView->bounds());
    setTapperAccessibility();
    // Panners are rebuilt because several panning modes attach one to the tapper.
    deck_.setNeedsAddPanners();
  }
  deck_.applyShadowToSlidingViewAnimated(true);
}

void DeckOpening::centerVisible() {
  if (tapper_) {
    tapper_->removeTarget(&deck_, "centerTapped", kDeckTouchUpInside);
    tapper_->removeFromSuperview();
  }
  // The tapper is dropped on every uncovering, so the next opening makes a new one.
  tapper_.reset();
  deck_.setNeedsAddPanners();
  deck_.applyShadowToSlidingViewAnimated(true);
}

void DeckOpening::centerTapped() {
  const DeckCenterHiddenInteractivity interactivity = deck_.centerhiddenInteractivity();
  if (interactivity != DeckCenterTapToClose && interactivity != DeckCenterTapToCloseBouncing) return;
  View* sliding = deck_.slidingControllerView();
  if (!sliding) return;
  const Rect f = sliding->frame();
  DeckSide side = DeckSide::None;
  // The open side is read from the sign of the sliding view's origin, in the order left, right,
  // bottom, top, and only for sides that have a controller. For example, an origin x of 276 with a
  // left controller closes Left.
  if (deck_.leftController() && f.origin.x > 0) {
    side = DeckSide::Left;
  } else if (deck_.rightController() && f.origin.x < 0) {
    side = DeckSide::Right;
  } else if (deck_.bottomController() && f.origin.y < 0) {
    side = DeckSide::Bottom;
  } else if (deck_.topController() && f.origin.y > 0) {
    side = DeckSide::Top;
  }
  if (side == DeckSide::None) return;
  // Only the two tap-to-close modes act. The bouncing one closes with a full-width bounce, the
  // other with a plain animated close.
  if (interactivity == DeckCenterTapToCloseBouncing) {
    closeBouncing(side, DeckBouncedBlock(), DeckCompletionBlock());
  } else {
    close(side, true, 0, DeckCompletionBlock());
  }
}

void DeckOpening::setTapperLabel(std::optional<std::string> label) {
  // An unchanged label leaves the accessibility settings alone.
  if (label == tapperLabel_) return;
  tapperLabel_ = std::move(label);
  setTapperAccessibility();
}

void DeckOpening::setTapperHint(std::optional<std::string> hint) {
  if (hint == tapperHint_) return;
  tapperHint_ = std::move(hint);
  setTapperAccessibility();
}

void DeckOpening::setTapperAccessibility() {
  if (!tapper_) return;
  pf::Accessibility::setLabel(*tapper_, tapperLabel_);
  pf::Accessibility::setHint(*tapper_, tapperHint_);
  auto window = deck_.isViewLoaded() ? deck_.view()->window() : nullptr;
  // Converting to a null view gives window coordinates. When a window exists, the frame is clipped
  // to its bounds, so a tapper reaching past the screen reports only its visible part.
  const Rect inWindow = tapper_->convertRectToView(tapper_->bounds(), nullptr);
  pf::Accessibility::setFrame(*tapper_, window ? window->bounds().intersection(inWindow) : inWindow);
}

void DeckOpening::disableUserInteraction() {
  // A count lets slides overlap. The gate closes on the first disable and reopens only when the
  // last matching enable brings the count back to 0. Two overlapping slides reopen it only after
  // both finish.
  if (++disabledUserInteractions_ == 1) {
    if (auto* gate = deck_.deckView()) gate->setAllowUserInteractionEnabled(false);
  }
}

void DeckOpening::enableUserInteraction() {
  if (disabledUserInteractions_ == 0) return;
  // Surplus enables at 0 are ignored, so the count never goes negative.
  if (--disabledUserInteractions_ == 0) {
    if (auto* gate = deck_.deckView()) gate->setAllowUserInteractionEnabled(true);
  }
}

}  // namespace ui
