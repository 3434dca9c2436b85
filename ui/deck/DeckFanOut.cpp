#include "ui/deck/DeckFanOut.h"

#include <vector>

#include "platform/ui/application/Accessibility.h"
#include "platform/ui/controllers/NavigationController.h"
#include "ui/deck/PanelDeckController.h"

namespace ui {

namespace {

using DeckSideNotice = void (PanelDeckControllerDelegate::*)(PanelDeckController&, DeckSide, bool);

}  // namespace

// A controller answers delegate messages itself or through what it forwards them to (a wrapper's
// wrapped controller): pf::respondingTo finds who does.

// Asks the delegate, then (mode 1) every controller that answers and is not the delegate, or else the
// top of a navigation controller.
bool DeckFanOut::check(const Ask& ask) const {
  bool answer = true;
  auto delegate = deck_.delegate().lock();
  if (delegate) {
    if (std::optional<bool> said = ask(*delegate)) answer = *said;
  }
  if (deck_.delegateMode() == DeckDelegateOnly) return answer;
  for (const auto& controller : deck_.controllers()) {
    auto asked = pf::respondingTo<PanelDeckControllerDelegate>(controller);
    std::optional<bool> said;
    if (asked && asked != delegate) said = ask(*asked);
    if (!said) {
      auto navigation = std::dynamic_pointer_cast<pf::NavigationController>(controller);
      auto topAsked = pf::respondingTo<PanelDeckControllerDelegate>(navigation ? navigation->topViewController() : nullptr);
      if (topAsked && topAsked != delegate) said = ask(*topAsked);
    }
    if (said) answer = answer && *said;
  }
  return answer;
}

// Tells the delegate, then (mode 1) every controller that listens and is not the delegate, or else
// the top of a navigation controller.
void DeckFanOut::tell(const Tell& tell) const {
  auto delegate = deck_.delegate().lock();
  if (delegate) tell(*delegate);
  if (deck_.delegateMode() == DeckDelegateOnly) return;
  for (const auto& controller : deck_.controllers()) {
    auto told = pf::respondingTo<PanelDeckControllerDelegate>(controller);
    if (told) {
      if (told != delegate) tell(*told);
      continue;
    }
    auto navigation = std::dynamic_pointer_cast<pf::NavigationController>(controller);
    auto topTold = pf::respondingTo<PanelDeckControllerDelegate>(navigation ? navigation->topViewController() : nullptr);
    if (topTold && topTold != delegate) tell(*topTold);
  }
}

// One step of a side's slide: its appearance moves, then the delegate hears the notices when the side
// is (or is not, as `reachedWhen` says) where `reached` looks.
struct DeckFanOut::SideStep {
  DeckAppearanceState from;
  DeckAppearanceState to;
  bool (PanelDeckController::*reached)(DeckSide side) const;
  bool reachedWhen;
  std::vector<DeckSideNotice> notices;
};

void DeckFanOut::stepSide(DeckSide side, bool animated, const SideStep& step) {
  if (!deck_.controllers_.stepAppearance(side, animated, step.from, step.to)) return;
  if ((deck_.*step.reached)(side) != step.reachedWhen) return;
  tell([this, side, animated, &step](PanelDeckControllerDelegate& d) {
    for (DeckSideNotice notice : step.notices) (d.*notice)(deck_, side, animated);
  });
}

void DeckFanOut::willOpenSide(DeckSide side, bool animated) {
  stepSide(side, animated, {DeckAppearanceHidden, DeckAppearanceTransitioning, &PanelDeckController::isSideClosed,
                            true, {&PanelDeckControllerDelegate::willOpenViewSide}});
}

void DeckFanOut::didOpenSide(DeckSide side, bool animated) {
  stepSide(side, animated, {DeckAppearanceTransitioning, DeckAppearanceShown, &PanelDeckController::isSideOpen,
                            true, {&PanelDeckControllerDelegate::didOpenViewSide}});
}

void DeckFanOut::willCloseSide(DeckSide side, bool animated) {
  stepSide(side, animated, {DeckAppearanceShown, DeckAppearanceTransitioning, &PanelDeckController::isSideClosed,
                            false, {&PanelDeckControllerDelegate::willCloseViewSide}});
}

void DeckFanOut::didCloseSide(DeckSide side, bool animated) {
  stepSide(side, animated,
           {DeckAppearanceTransitioning, DeckAppearanceHidden, &PanelDeckController::isSideClosed, true,
            {&PanelDeckControllerDelegate::didCloseViewSide, &PanelDeckControllerDelegate::didShowCenterViewFromSide}});
}

void DeckFanOut::didChangeOffset(double offset, DeckOffsetOrientation orientation, bool panning) {
  tell([this, offset, orientation, panning](PanelDeckControllerDelegate& d) {
    d.didChangeOffset(deck_, offset, orientation, panning);
  });
}

void DeckFanOut::screenChanged() {
  pf::Accessibility::post(pf::Accessibility::Notification::ScreenChanged);
}

}  // namespace ui
