/*
 * Runs a repeating frame timer that calls the action while the weakly held target lives.
 * invalidate() ends the link by dropping the action and the timer.
 */
#include "platform/ui/layers/DisplayLink.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"

namespace pf {

std::shared_ptr<DisplayLink> DisplayLink::make(std::weak_ptr<void> target, Action action) {
  // The object is built with new because the constructor is private, and make_shared could not
  // reach it.
  return std::shared_ptr<DisplayLink>(new DisplayLink(std::move(target), std::move(action)));
}

DisplayLink::DisplayLink(std::weak_ptr<void> target, Action action)
    : target_(std::move(target)), action_(std::move(action)) {}

DisplayLink::~DisplayLink() {
  if (timer_) timer_->invalidate();
}

void DisplayLink::addToRunLoop(const std::shared_ptr<RunLoop>& loop, const std::string& mode) {
  if (!valid_ || !loop) return;
  // The timer is made once. Adding the link to further loops or modes adds that same timer again.
  if (!timer_) {
    // The loop keeps the timer, and the timer this link, while it runs.
    timer_ = Timer::make(kFrameDuration, true, [self = shared_from_this()](Timer&) { self->fire(); });
  }
  loop->addTimer(timer_, mode);
}

void DisplayLink::invalidate() {
  valid_ = false;
  action_ = nullptr;
  if (auto timer = std::move(timer_)) timer->invalidate();
}

void DisplayLink::fire() {
  // A paused link keeps its timer but skips the frame, so unpausing needs no re-adding.
  if (!valid_ || paused_) return;
  auto target = target_.lock();
  if (!target) {
    invalidate();
    return;
  }
  timestamp_ = Clock::now();
  // The action is copied first, so an action that invalidates the link, which clears action_,
  // still runs to its end.
  auto action = action_;
  if (action) action(*this);
}

}  // namespace pf
