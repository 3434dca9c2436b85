/*
 * Timers hold a fixed period, a repeat flag, a call site and a fire date on Clock. RunLoop, as a
 * friend, binds a timer with attach, fetches its callback and moves repeating ones on with
 * reschedule. invalidate detaches a timer from any thread.
 */
#include "platform/foundation/Timer.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Clock.h"
#include "platform/foundation/MutexLock.h"
#include "platform/foundation/RunLoop.h"

namespace pf {

namespace {

// A repeating timer needs a positive period or it would fire without end.
constexpr double kShortestRepeat = 0.0001;

}  // namespace

// A zero or negative interval makes the first firing due now; only a repeating timer's period is
// raised to kShortestRepeat.
Timer::Timer(double interval, bool repeats, Callback callback, CallSite site)
    : interval_(repeats ? std::max(interval, kShortestRepeat) : interval),
      repeats_(repeats),
      site_(site),
      fireDate_(Clock::now() + std::max(interval, 0.0)),
      callback_(std::make_shared<const Callback>(std::move(callback))) {}

std::shared_ptr<Timer> Timer::make(double interval, bool repeats, Callback callback, CallSite site) {
  // make_shared cannot reach the private constructor, so the timer is built with new.
  return std::shared_ptr<Timer>(new Timer(interval, repeats, std::move(callback), site));
}

std::shared_ptr<Timer> Timer::scheduled(double interval, bool repeats, Callback callback, CallSite site) {
  auto timer = make(interval, repeats, std::move(callback), site);
  RunLoop::current()->addTimer(timer);
  return timer;
}

void Timer::invalidate() {
  std::shared_ptr<const Callback> dropped;
  std::shared_ptr<RunLoop> loop;
  {
    MutexLock lock(mutex_);
    valid_ = false;
    // The callback leaves the member under the lock but is destroyed only when dropped goes out of
    // scope, after the lock is released and removeTimer has run.
    dropped = std::move(callback_);
    loop = loop_.lock();
  }
  if (loop) loop->removeTimer(this);
}

bool Timer::attach(const std::shared_ptr<RunLoop>& loop) {
  MutexLock lock(mutex_);
  auto current = loop_.lock();
  if (current && current != loop) return false;
  loop_ = loop;
  return true;
}

std::shared_ptr<const Timer::Callback> Timer::callback() const {
  MutexLock lock(mutex_);
  return callback_;
}

void Timer::reschedule(double now) {
  // With fireDate 10, interval 2 and now 15.5, missed is 2 and the next date is 16; a now before
  // the fire date gives a negative missed, clamped to 0, so the date moves one period.
  const double missed = std::floor((now - fireDate_) / interval_);
  fireDate_ = fireDate_ + (std::max(missed, 0.0) + 1) * interval_;
}

}  // namespace pf
