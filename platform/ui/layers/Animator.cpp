/*
 * Keeps the running layer and animation pairs and one timer aimed at the earliest end among them.
 * started() adds a pair and reschedules. stopped() drops an animation that left its layer early
 * and posts its report. tick() ends every pair whose end has come, reports each one and schedules
 * the next end. The animation's stopped_ flag guards these paths so that an early removal is
 * reported only once.
 */
#include "platform/ui/layers/Animator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/layers/Animation.h"
#include "platform/ui/layers/Layer.h"

namespace pf {

Animator& Animator::shared() {
  static Animator animator;
  return animator;
}

void Animator::started(const std::shared_ptr<Layer>& layer, const std::shared_ptr<Animation>& animation) {
  running_.push_back({layer, animation});
  if (auto delegate = animation->delegate.lock()) {
    std::weak_ptr<Animation> weak = animation;
    // The start is posted rather than called, and the animation is held weakly, so the delegate
    // hears of it on a later turn and only if the animation still exists then.
    RunLoop::main()->post([delegate, weak] {
      if (auto started = weak.lock()) delegate->animationDidStart(*started);
    });
  }
  schedule();
}

void Animator::stopped(const std::shared_ptr<Animation>& animation, bool finished) {
  // A second stop for the same animation, or a null one, is ignored here.
  if (!animation || animation->stopped_) return;
  animation->stopped_ = true;
  std::erase_if(running_, [&](const Running& r) { return r.animation == animation; });
  // The report runs on a later loop turn, after the caller has finished detaching the animation.
  RunLoop::main()->post([animation, finished] { report(animation, finished); });
}

void Animator::report(const std::shared_ptr<Animation>& animation, bool finished) {
  // The handlers are moved out before any of them runs, so each runs once and the animation keeps
  // none afterwards.
  auto handlers = std::move(animation->stopHandlers_);
  animation->stopHandlers_.clear();
  for (auto& handler : handlers) handler(finished);
  if (auto delegate = animation->delegate.lock()) delegate->animationDidStop(*animation, finished);
}

bool Animator::isAnimating() const {
  return !running_.empty();
}

void Animator::tick() {
  if (timer_) timer_->invalidate();
  timer_.reset();
  // A timer may fire a hair before the end it was set for when the subtraction rounded down.
  const double now = Clock::now() + 1e-9;
  std::vector<Running> ended;
  // Ended pairs are cut out of running_ before any report. Stop handlers may add animations, which
  // pushes onto running_ while this loop would still be walking it.
  for (auto it = running_.begin(); it != running_.end();) {
    if (it->animation->endTime() <= now) {
      ended.push_back(std::move(*it));
      it = running_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& done : ended) {
    if (done.animation->stopped_) continue;
    done.animation->stopped_ = true;
    auto layer = done.layer.lock();
    // Marking and removal from the layer happen for every ended animation before any handler or
    // delegate runs.
    if (layer && done.animation->removedOnCompletion) layer->removeFinished(done.animation.get());
  }
  for (auto& done : ended) report(done.animation, true);
  schedule();
}

void Animator::schedule() {
  double next = std::numeric_limits<double>::infinity();
  // Ends further away than this count as never (a repeat count of the largest float), so a virtual
  // clock is not sent there.
  const double horizon = Clock::now() + 1e7;
  for (const auto& r : running_) {
    const double end = r.animation->endTime();
    if (end < horizon) next = std::min(next, end);
  }
  // When the earliest end has not moved, the existing timer is kept.
  if (timer_ && timer_->isValid() && timerAt_ == next) return;
  if (timer_) timer_->invalidate();
  timer_.reset();
  // With nothing running, or every end beyond the horizon, no timer is set.
  if (std::isinf(next)) return;
  timerAt_ = next;
  timer_ = Timer::make(std::max(0.0, next - Clock::now()), false, [this](Timer&) { tick(); });
  // The timer is added in the common modes, so it fires whichever of those modes the main loop
  // runs in.
  RunLoop::main()->addTimer(timer_, RunLoop::kCommonModes);
}

void Animator::reset() {
  // Pairs are dropped without reports, and their animations keep whatever stopped_ state they had.
  running_.clear();
  if (timer_) timer_->invalidate();
  timer_.reset();
}

}  // namespace pf
