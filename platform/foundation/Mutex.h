#pragma once
// A plain (not recursive) mutex the thread-safety analysis knows: members it guards say GUARDED_BY and
// functions that expect it held say REQUIRES, and the build fails where a rule is broken. Taken through
// MutexLock; a lock is never handed out of the class that owns it.

#include <mutex>

#include "platform/foundation/ThreadSafety.h"

namespace pf {

class MutexLock;

class CAPABILITY("mutex") Mutex {
 public:
  Mutex() = default;
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void lock() ACQUIRE() { mutex_.lock(); }
  void unlock() RELEASE() { mutex_.unlock(); }
  // Tells the analysis the lock is held where it cannot see it (a condition's predicate runs with it).
  void assertHeld() const ASSERT_CAPABILITY(this) {}

 private:
  friend class MutexLock;
  std::mutex mutex_;
};

}  // namespace pf
