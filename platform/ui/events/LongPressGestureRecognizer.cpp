/*
 * Starts a run-loop timer once exactly the required number of fingers is down, and the timer moves
 * the state to Began. Before it fires, an extra finger or movement past the allowance fails the
 * gesture. Lifting ends the gesture, or fails it if it never began. The timer is stopped on
 * failure, lift, reset and destruction, so a stale one cannot fire.
 */
#include "platform/ui/events/LongPressGestureRecognizer.h"

#include <cmath>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"

namespace pf {

LongPressGestureRecognizer::~LongPressGestureRecognizer() {
  stopTimer();
}

void LongPressGestureRecognizer::stopTimer() {
  if (timer_) timer_->invalidate();
  timer_.reset();
}

void LongPressGestureRecognizer::touchesBegan(const TouchSet&, const Event&) {
  if (state() != State::Possible) return;
  if (trackedTouches().size() > touchesRequired_) {
    stopTimer();
    return setState(State::Failed);
  }
  if (trackedTouches().size() < touchesRequired_) return;
  start_ = locationInView(nullptr);
  stopTimer();
  // The timer captures only a weak reference, so a pending press does not keep the recogniser
  // alive. It begins only if the recogniser is still possible when it fires.
  std::weak_ptr<LongPressGestureRecognizer> weak = sharedAs<LongPressGestureRecognizer>();
  timer_ = RunLoop::main()->performAfter(
      minimumPressDuration_,
      [weak] {
        if (auto self = weak.lock(); self && self->state() == State::Possible) self->setState(State::Began);
      },
      RunLoop::kCommonModes);
}

void LongPressGestureRecognizer::touchesMoved(const TouchSet&, const Event&) {
  if (state() == State::Possible) {
    const Point here = locationInView(nullptr);
    // With an allowance of 10, moving from (100,100) to (106,108) is a distance of exactly 10 and
    // still holds; any further fails.
    if (timer_ && std::hypot(here.x - start_.x, here.y - start_.y) > allowableMovement_) {
      stopTimer();
      setState(State::Failed);
    }
    return;
  }
  // Once begun, every move is reported as a change.
  setState(State::Changed);
}

void LongPressGestureRecognizer::touchesEnded(const TouchSet&, const Event&) {
  stopTimer();
  setState(state() == State::Possible ? State::Failed : State::Ended);
}

void LongPressGestureRecognizer::reset() {
  GestureRecognizer::reset();
  stopTimer();
}

}  // namespace pf
