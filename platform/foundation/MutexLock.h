#pragma once
// Holds a Mutex for its scope, as the analysis sees it. unlock() and relock() let a scope step out of
// the lock (to call out, or to close a stream) and back, unlocked() for one call; wait() waits on a
// condition with the lock released meanwhile, held again when it returns.

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/foundation/Mutex.h"

namespace pf {

class SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& mutex) ACQUIRE(mutex) : lock_(mutex.mutex_) {}
  ~MutexLock() RELEASE() {}
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

  void unlock() RELEASE() { lock_.unlock(); }
  void relock() ACQUIRE() { lock_.lock(); }
  // Runs the call with the lock released, held again after (also when it throws). For a helper handed
  // the lock, which the analysis does not let unlock() it; a lambda's body is checked as run unlocked.
  template <class Call>
  auto unlocked(Call call) {
    lock_.unlock();
    struct Relock {
      std::unique_lock<std::mutex>& lock;
      ~Relock() { lock.lock(); }
    } relock{lock_};
    return call();
  }

  void wait(std::condition_variable& condition) { condition.wait(lock_); }
  template <class Predicate>
  void wait(std::condition_variable& condition, Predicate ready) {
    condition.wait(lock_, ready);
  }
  // False when the deadline passed first.
  template <class Clock, class Duration>
  bool waitUntil(std::condition_variable& condition, const std::chrono::time_point<Clock, Duration>& deadline) {
    return condition.wait_until(lock_, deadline) == std::cv_status::no_timeout;
  }

 private:
  std::unique_lock<std::mutex> lock_;
};

}  // namespace pf
