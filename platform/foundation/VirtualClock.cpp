/*
 * A clock whose time moves only through advance and advanceTo, each of which changes the time
 * under the clock's own mutex, releases it, then calls the listeners. The listener list is shared
 * by every clock and has its own mutex.
 */
#include "platform/foundation/VirtualClock.h"

#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/MutexLock.h"

namespace pf {

namespace {

std::mutex listenersMutex;

std::vector<std::function<void()>>& listeners() {
  static std::vector<std::function<void()>> list;
  return list;
}

void notifyListeners() {
  std::vector<std::function<void()>> copy;
  {
    std::lock_guard lock(listenersMutex);
    // Listeners run from a copy taken under the lock, so one that adds a listener or moves a clock
    // does not deadlock on listenersMutex.
    copy = listeners();
  }
  for (auto& listener : copy) listener();
}

}  // namespace

VirtualClock::VirtualClock(double wallOrigin) : wallOrigin_(wallOrigin) {}

double VirtualClock::monotonic() const {
  MutexLock lock(mutex_);
  return now_;
}

double VirtualClock::wall() const {
  MutexLock lock(mutex_);
  return wallOrigin_ + now_;
}

void VirtualClock::advance(double seconds) {
  if (seconds < 0) throw ContractViolation("virtual time cannot go back");
  {
    MutexLock lock(mutex_);
    now_ += seconds;
  }
  notifyListeners();
}

void VirtualClock::advanceTo(double monotonic) {
  {
    MutexLock lock(mutex_);
    // An equal or earlier time returns before notifying, so listeners hear only of real moves.
    if (monotonic <= now_) return;
    now_ = monotonic;
  }
  notifyListeners();
}

void VirtualClock::addAdvanceListener(std::function<void()> listener) {
  std::lock_guard lock(listenersMutex);
  listeners().push_back(std::move(listener));
}

}  // namespace pf
