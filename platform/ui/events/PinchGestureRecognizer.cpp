/*
 * Measures the distance between the first two tracked fingers. Scale is base_ times that distance
 * over startSpread_, so setScale can rebase both and later movement scales from the value set.
 * Velocity is the change of scale per second between move events.
 */
#include "platform/ui/events/PinchGestureRecognizer.h"

#include <cmath>

#include "platform/ui/events/Event.h"
#include "platform/ui/events/Touch.h"

namespace pf {

double PinchGestureRecognizer::spread() const {
  const auto& touches = trackedTouches();
  if (touches.size() < 2) return 0;
  const Point a = touches[0]->locationInView(nullptr), b = touches[1]->locationInView(nullptr);
  return std::hypot(b.x - a.x, b.y - a.y);
}

void PinchGestureRecognizer::setScale(double scale) {
  // Later movement continues from this scale.
  const double now = spread();
  base_ = scale;
  // Setting scale 2 at a spread of 100 means a later spread of 150 gives 2 × 150 / 100 = 3. With
  // fewer than two fingers, the old start spread is kept.
  startSpread_ = now > 0 ? now : startSpread_;
  scale_ = scale;
}

void PinchGestureRecognizer::touchesBegan(const TouchSet&, const Event& event) {
  // A third finger fails a pinch that has not begun.
  if (trackedTouches().size() > 2 && state() == State::Possible) return setState(State::Failed);
  if (trackedTouches().size() == 2 && state() == State::Possible) {
    startSpread_ = spread();
    base_ = 1;
    scale_ = 1;
    lastTime_ = event.timestamp();
  }
}

void PinchGestureRecognizer::touchesMoved(const TouchSet&, const Event& event) {
  // A zero start spread (no two-finger start yet, or fingers at one point) would divide by zero,
  // so the move is ignored.
  if (trackedTouches().size() < 2 || startSpread_ <= 0) return;
  const double now = spread();
  const double scale = base_ * now / startSpread_;
  const double elapsed = event.timestamp() - lastTime_;
  // A zero time step keeps the previous velocity.
  if (elapsed > 0) velocity_ = (scale - scale_) / elapsed;
  lastTime_ = event.timestamp();
  scale_ = scale;
  if (state() == State::Possible) {
    // Beginning depends on the distance, not the scale: fingers 100 points apart begin at 108 or
    // at 92.
    if (std::fabs(now - startSpread_) >= kHysteresis) setState(State::Began);
    return;
  }
  setState(State::Changed);
}

void PinchGestureRecognizer::touchesEnded(const TouchSet&, const Event&) {
  if (state() == State::Possible) return setState(State::Failed);
  setState(State::Ended);
}

void PinchGestureRecognizer::reset() {
  GestureRecognizer::reset();
  startSpread_ = 0;
  base_ = 1;
  scale_ = 1;
  velocity_ = 0;
}

}  // namespace pf
