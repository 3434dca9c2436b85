/*
 * Sums the turn of the line from the first tracked finger to the second, step by step between move
 * events. Rotation, in radians, can therefore exceed half a turn, and velocity is its change per
 * second. setRotation rebases the last angle so that later turns add to the value set.
 */
#include "platform/ui/events/RotationGestureRecognizer.h"

#include <cmath>
#include <numbers>

#include "platform/ui/events/Event.h"
#include "platform/ui/events/Touch.h"

namespace pf {

double RotationGestureRecognizer::angle() const {
  const auto& touches = trackedTouches();
  // Needs two tracked touches; each caller checks for them first.
  const Point a = touches[0]->locationInView(nullptr), b = touches[1]->locationInView(nullptr);
  return std::atan2(b.y - a.y, b.x - a.x);
}

void RotationGestureRecognizer::setRotation(double rotation) {
  // With fewer than two fingers, only the value changes, and the next two-finger start overwrites
  // it.
  if (trackedTouches().size() >= 2) lastAngle_ = angle();
  rotation_ = rotation;
}

void RotationGestureRecognizer::touchesBegan(const TouchSet&, const Event& event) {
  if (trackedTouches().size() > 2 && state() == State::Possible) return setState(State::Failed);
  if (trackedTouches().size() == 2 && state() == State::Possible) {
    lastAngle_ = angle();
    rotation_ = 0;
    // Measuring starts only when exactly two fingers are down while possible; moves before that
    // are ignored.
    measuring_ = true;
    lastTime_ = event.timestamp();
  }
}

void RotationGestureRecognizer::touchesMoved(const TouchSet&, const Event& event) {
  if (!measuring_ || trackedTouches().size() < 2) return;
  // Summed step by step, so a turn past half a circle keeps counting instead of wrapping round.
  const double now = angle();
  // Going from 3.1 to −3.1 radians gives a raw step of −6.2. Adding 2π gives about 0.08, a small
  // turn across the wrap rather than nearly a full turn back.
  double step = now - lastAngle_;
  while (step > std::numbers::pi) step -= 2 * std::numbers::pi;
  while (step < -std::numbers::pi) step += 2 * std::numbers::pi;
  lastAngle_ = now;
  const double rotation = rotation_ + step;
  const double elapsed = event.timestamp() - lastTime_;
  // A zero time step keeps the previous velocity.
  if (elapsed > 0) velocity_ = (rotation - rotation_) / elapsed;
  lastTime_ = event.timestamp();
  rotation_ = rotation;
  if (state() == State::Possible) {
    // Begins once the summed turn reaches kHysteresis in either direction.
    if (std::fabs(rotation_) >= kHysteresis) setState(State::Began);
    return;
  }
  setState(State::Changed);
}

void RotationGestureRecognizer::touchesEnded(const TouchSet&, const Event&) {
  if (state() == State::Possible) return setState(State::Failed);
  setState(State::Ended);
}

void RotationGestureRecognizer::reset() {
  GestureRecognizer::reset();
  rotation_ = 0;
  velocity_ = 0;
  // Turning measuring_ off makes later moves wait for a new two-finger start.
  measuring_ = false;
}

}  // namespace pf
