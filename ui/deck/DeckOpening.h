#pragma once
// Opening and closing the deck's sides: plain and bouncing slides, toggles, the switch to the
// opposite side, closing whatever is open, a push over the centre from the right side; and the
// centre while a side is open (the tapper that closes it, its accessibility) with the gate that keeps
// touches out during a slide. Each operation answers and completes with whether it succeeded. A part
// of PanelDeckController, which owns it; main thread only.

#include <memory>
#include <optional>
#include <string>

#include "ui/Namespace.h"
#include "ui/deck/PanelDeckTypes.h"

namespace pf {
class Button;
class ViewController;
}  // namespace pf

namespace ui {

class DeckOpening {
 public:
  explicit DeckOpening(PanelDeckController& deck) : deck_(deck) {}
  DeckOpening(const DeckOpening&) = delete;
  DeckOpening& operator=(const DeckOpening&) = delete;

  // A duration of 0 takes the deck's slide duration.
  bool open(DeckSide side, bool animated, double duration, DeckCompletionBlock completion);
  bool close(DeckSide side, bool animated, double duration, DeckCompletionBlock completion);
  // Slides past to `bounceOffset`, then back to `targetOffset` (or to closed).
  bool openBouncing(DeckSide side, double bounceOffset, double targetOffset, DeckBouncedBlock bounced,
                    DeckCompletionBlock completion);
  bool closeBouncing(DeckSide side, double bounceOffset, DeckBouncedBlock bounced, DeckCompletionBlock completion);
  // The bounce goes the whole width (or height) of the deck.
  bool openBouncing(DeckSide side, DeckBouncedBlock bounced, DeckCompletionBlock completion);
  bool closeBouncing(DeckSide side, DeckBouncedBlock bounced, DeckCompletionBlock completion);
  bool toggle(DeckSide side, bool animated, DeckCompletionBlock completion);
  // Closes the open side and opens its opposite.
  bool switchToOpposite(bool animated, DeckCompletionBlock completion);
  bool closeOpen(bool animated, double duration, DeckCompletionBlock completion);
  bool closeOpenBouncing(DeckBouncedBlock bounced, DeckCompletionBlock completion);
  void pushOverCenter(const std::shared_ptr<pf::ViewController>& controller);

  const std::shared_ptr<pf::Button>& tapper() const { return tapper_; }
  void centerHidden();
  void centerVisible();
  void centerTapped();
  void setTapperAccessibility();
  const std::optional<std::string>& tapperLabel() const { return tapperLabel_; }
  void setTapperLabel(std::optional<std::string> label);
  const std::optional<std::string>& tapperHint() const { return tapperHint_; }
  void setTapperHint(std::optional<std::string> hint);
  void disableUserInteraction();
  void enableUserInteraction();
  void dropTapper() { tapper_.reset(); }

 private:
  using Options = unsigned;
  // Completes with the answer and returns it.
  bool answer(const DeckCompletionBlock& completion, bool success);
  void opened(DeckSide side, bool animated, const DeckCompletionBlock& completion);
  void closed(DeckSide side, bool animated, const DeckCompletionBlock& completion);
  bool openNow(DeckSide side, bool animated, double duration, Options options, DeckCompletionBlock completion);
  void finishBouncingOpen(DeckSide side, double bounceOffset, double targetOffset, Options options,
                          DeckBouncedBlock bounced, DeckCompletionBlock completion);
  void finishSwitch(DeckSide closing, DeckSide opening, double target, bool animated, DeckCompletionBlock completion);
  double bounceOffsetOf(DeckSide side) const;
  double bounceFactor() const;
  double openSideFactor() const;

  PanelDeckController& deck_;
  std::shared_ptr<pf::Button> tapper_;
  std::optional<std::string> tapperLabel_;
  std::optional<std::string> tapperHint_;
  int disabledUserInteractions_ = 0;
};

}  // namespace ui
