#pragma once

#include "ui/Namespace.h"
// The side-panel deck's enumerations (their numbers are part of its interface) and its callbacks.

#include <functional>

namespace ui {

class PanelDeckController;

enum class DeckSide : unsigned {
  None = 0,
  Left = 1,
  Right = 2,
  Top = 3,
  Bottom = 4,
};
// The four sides a panel can open from, in their order.
inline constexpr DeckSide kDeckSides[] = {DeckSide::Left, DeckSide::Right, DeckSide::Top, DeckSide::Bottom};

enum DeckOffsetOrientation : unsigned {
  DeckOffsetNone = 0,
  DeckOffsetHorizontal = 1,
  DeckOffsetVertical = 2,
};

enum DeckSizeMode : unsigned {
  // A size given to the size API is the ledge.
  DeckSizeModeLedge = 0,
  // A size is the extent of the opened side view.
  DeckSizeModeView = 1,
};

enum DeckAppearanceState : unsigned {
  DeckAppearanceHidden = 0,
  DeckAppearanceTransitioning = 1,
  DeckAppearanceShown = 2,
};

enum DeckPanningMode : unsigned {
  DeckPanningNone = 0,
  DeckPanningFullView = 1,
  DeckPanningNavigationBar = 2,
  DeckPanningPanningView = 3,
  DeckPanningDelegate = 4,
  DeckPanningNavigationBarOrOpenCenter = 5,
  DeckPanningAllViews = 6,
};

enum DeckCenterHiddenInteractivity : unsigned {
  DeckCenterInteractive = 0,
  DeckCenterNotInteractive = 1,
  DeckCenterTapToClose = 2,
  DeckCenterTapToCloseBouncing = 3,
};

enum DeckNavigationControllerBehavior : unsigned {
  DeckNavigationContained = 0,
  DeckNavigationIntegrated = 1,
};

enum DeckDelegateMode : unsigned {
  DeckDelegateOnly = 0,
  DeckDelegateAndSubControllers = 1,
};

// Told whether an open, close, toggle or bounce succeeded.
using DeckCompletionBlock = std::function<void(PanelDeckController& deck, bool success)>;
// Run at the turning point of a bouncing slide.
using DeckBouncedBlock = std::function<void(PanelDeckController& deck)>;

}  // namespace ui
