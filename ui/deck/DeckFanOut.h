#pragma once
// The deck's delegate fan-out: asks and tells the deck's delegate and, in delegate mode 1, every
// controller of the deck that answers the delegate's interface (or else the top of a navigation
// controller among them); and the notices of a side's slide, each after the side's appearance step.
// A part of PanelDeckController, which owns it; main thread only.

#include <functional>
#include <optional>

#include "ui/Namespace.h"
#include "ui/deck/PanelDeckControllerDelegate.h"
#include "ui/deck/PanelDeckTypes.h"

namespace ui {

class DeckFanOut {
 public:
  using Ask = std::function<std::optional<bool>(PanelDeckControllerDelegate& asked)>;
  using Tell = std::function<void(PanelDeckControllerDelegate& told)>;

  explicit DeckFanOut(PanelDeckController& deck) : deck_(deck) {}
  DeckFanOut(const DeckFanOut&) = delete;
  DeckFanOut& operator=(const DeckFanOut&) = delete;

  // Every candidate is asked; all who answer must say yes, and nobody answering means yes.
  bool check(const Ask& ask) const;
  void tell(const Tell& tell) const;

  // A side's appearance step, then the delegate's notice when the side is where the step leaves it.
  // Nothing for a side outside the four.
  void willOpenSide(DeckSide side, bool animated);
  void didOpenSide(DeckSide side, bool animated);
  void willCloseSide(DeckSide side, bool animated);
  void didCloseSide(DeckSide side, bool animated);
  void didChangeOffset(double offset, DeckOffsetOrientation orientation, bool panning);
  // Tells assistive technology the screen changed (a side opened or closed).
  static void screenChanged();

 private:
  struct SideStep;
  void stepSide(DeckSide side, bool animated, const SideStep& step);

  PanelDeckController& deck_;
};

}  // namespace ui
