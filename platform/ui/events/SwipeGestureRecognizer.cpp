/*
 * Follows the tracked fingers' combined location from the first press. It fails a stroke that is
 * late, crooked or going the wrong way, and recognises once the stroke is long enough with exactly
 * the required fingers down.
 */
#include "platform/ui/events/SwipeGestureRecognizer.h"

#include <cmath>

#include "platform/ui/events/Event.h"

namespace pf {

unsigned SwipeGestureRecognizer::strokeDirection(Point delta) const {
  const double ax = std::fabs(delta.x), ay = std::fabs(delta.y);
  // One axis must be at least twice the other: a delta of (30, 10) is right, while (30, 20) stays
  // undecided.
  if (ax >= ay * 2) return delta.x > 0 ? kRight : kLeft;
  if (ay >= ax * 2) return delta.y > 0 ? kDown : kUp;
  return 0;
}

void SwipeGestureRecognizer::touchesBegan(const TouchSet&, const Event& event) {
  if (trackedTouches().size() > touchesRequired_) return setState(State::Failed);
  start_ = locationInView(nullptr);
  startTime_ = event.timestamp();
}

void SwipeGestureRecognizer::touchesMoved(const TouchSet&, const Event& event) {
  if (state() != State::Possible) return;
  if (event.timestamp() - startTime_ > kMaximumDuration) return setState(State::Failed);
  const Point here = locationInView(nullptr);
  const Point delta{here.x - start_.x, here.y - start_.y};
  // Strokes under 25 points are not judged yet, so early jitter does not fail the gesture.
  if (std::hypot(delta.x, delta.y) < kMinimumDistance / 2) return;
  const unsigned stroke = strokeDirection(delta);
  if (!(stroke & direction_)) return setState(State::Failed);
  if (std::hypot(delta.x, delta.y) >= kMinimumDistance && trackedTouches().size() == touchesRequired_)
    setState(kRecognized);
}

void SwipeGestureRecognizer::touchesEnded(const TouchSet&, const Event&) {
  if (state() == State::Possible) setState(State::Failed);
}

}  // namespace pf
