/*
 * Runs a recogniser's state machine, targets and tracked touches. The dispatcher feeds touches
 * into the subclass handlers, and those handlers call setState. setState applies a change at once
 * only to a gesture already running. A first Began or Ended from Possible is parked in pending_
 * for the dispatcher to settle. Every change except to Possible is reported to the dispatcher.
 * Losing the view or being disabled stops the gesture and clears the tracked touches.
 */
#include "platform/ui/events/GestureRecognizer.h"

#include <algorithm>

#include "platform/ui/events/Touch.h"
#include "platform/ui/events/TouchDispatcher.h"
#include "platform/ui/views/View.h"

namespace pf {

GestureRecognizer::GestureRecognizer() = default;

GestureRecognizer::~GestureRecognizer() = default;

void GestureRecognizer::addTarget(std::weak_ptr<void> target, Action action) {
  targets_.push_back({std::move(target), true, std::move(action)});
}

void GestureRecognizer::addTarget(Action action) {
  targets_.push_back({{}, false, std::move(action)});
}

void GestureRecognizer::removeTargets(const void* target) {
  // Only target-bound entries can match, so target-less actions stay for the recogniser's
  // lifetime.
  std::erase_if(targets_, [&](const Target& t) { return t.hasTarget && t.target.lock().get() == target; });
}

void GestureRecognizer::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  // Enabling only flips the flag; there is nothing under way to stop.
  if (enabled) return;
  // Switching off ends what is under way: a running gesture is cancelled, a possible one fails.
  if (state_ == State::Began || state_ == State::Changed) {
    setState(State::Cancelled);
  } else if (state_ == State::Possible) {
    pending_.reset();
    setState(State::Failed);
  }
  touches_.clear();
  TouchDispatcher::shared().recognizerChanged(*this);
}

void GestureRecognizer::requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other) {
  // Null and this recogniser itself are ignored; adding the same one twice keeps both entries.
  if (other && other.get() != this) failureRequirements_.push_back(other);
}

Point GestureRecognizer::locationInView(const View* view) const {
  if (touches_.empty())
    return view ? view->convertPointFromView(lastWindowLocation_, nullptr) : lastWindowLocation_;
  double x = 0, y = 0;
  for (const auto& touch : touches_) {
    const Point p = touch->locationInView(view);
    x += p.x;
    y += p.y;
  }
  // Two touches at (0,0) and (10,20) give a centroid of (5,10).
  const double n = static_cast<double>(touches_.size());
  return {x / n, y / n};
}

Point GestureRecognizer::locationOfTouch(size_t index, const View* view) const {
  // An index past the tracked touches answers the zero point instead of failing.
  if (index >= touches_.size()) return {};
  return touches_[index]->locationInView(view);
}

void GestureRecognizer::setView(const std::shared_ptr<View>& view) {
  if (view_.lock() == view) return;
  // Only a first attachment (no earlier view and a real new one) skips the cleanup; moving to
  // another view or to none counts as leaving.
  const bool leaving = !view_.expired() || !view;
  view_ = view;
  if (!leaving) return;
  // Taken off its view: stop without further actions.
  if (state_ != State::Possible || pending_) {
    pending_.reset();
    // Set directly rather than through setState, so no actions are sent and the dispatcher is not
    // told of this change.
    state_ = State::Cancelled;
  }
  touches_.clear();
  TouchDispatcher::shared().forget(*this);
  reset();
}

void GestureRecognizer::touchesCancelled(const TouchSet&, const Event&) {
  if (state_ == State::Began || state_ == State::Changed) {
    setState(State::Cancelled);
  } else if (state_ == State::Possible) {
    setState(State::Failed);
  }
}

void GestureRecognizer::reset() {
  state_ = State::Possible;
  pending_.reset();
}

void GestureRecognizer::setState(State state) {
  switch (state) {
    case State::Possible:
      // Possible is never set from here and is not reported; only reset returns to it.
      return;
    case State::Began:
    case State::Ended:
      if (state_ == State::Possible) {
        // Recognising waits on the dispatcher: failure requirements, the delegate, rivals.
        pending_ = state;
        break;
      }
      // Ended straight from Possible was handled above, so this only closes a running gesture;
      // Began while already running changes nothing.
      if (state == State::Ended && (state_ == State::Began || state_ == State::Changed)) {
        state_ = state;
        sendActions();
      }
      break;
    case State::Changed:
      if (state_ == State::Began || state_ == State::Changed) {
        state_ = state;
        sendActions();
      }
      break;
    case State::Cancelled:
      if (state_ == State::Began || state_ == State::Changed) {
        state_ = state;
        sendActions();
      }
      break;
    case State::Failed:
      // Failing is allowed only from Possible; a running gesture must be cancelled instead.
      if (state_ == State::Possible) {
        pending_.reset();
        state_ = state;
      }
      break;
  }
  TouchDispatcher::shared().recognizerChanged(*this);
}

void GestureRecognizer::ignoreTouch(const std::shared_ptr<Touch>& touch) {
  std::erase(touches_, touch);
}

void GestureRecognizer::sendActions() {
  // keep holds the recogniser alive in case an action drops the last other reference to it. The
  // list is copied so that actions may add or remove targets during the loop.
  auto keep = sharedAs<GestureRecognizer>();
  const auto targets = targets_;
  for (const auto& target : targets) {
    if (target.hasTarget && target.target.expired()) continue;
    // alive holds a bound target for the length of the call; target-less entries lock to null and
    // still run.
    auto alive = target.target.lock();
    target.action(*this);
  }
}

}  // namespace pf
