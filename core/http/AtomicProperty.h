#pragma once
// A property that several threads read and write: every access copies the value in or out under the
// property's own lock, so a reader never sees half a write. update() changes the value in place (an
// append to a body, say) and read() looks at it (a body's size) without a copy.

#include <utility>

#include "platform/foundation/MutexLock.h"

namespace core {

template <typename T>
class AtomicProperty {
 public:
  AtomicProperty() = default;
  explicit AtomicProperty(T value) : value_(std::move(value)) {}
  AtomicProperty(const AtomicProperty&) = delete;
  AtomicProperty& operator=(const AtomicProperty&) = delete;

  T get() const {
    pf::MutexLock lock(mutex_);
    return value_;
  }
  void set(T value) {
    pf::MutexLock lock(mutex_);
    value_ = std::move(value);
  }
  // Runs look(const T&) under the lock and answers what it answers.
  template <typename F>
  auto read(F&& look) const {
    pf::MutexLock lock(mutex_);
    return look(std::as_const(value_));
  }
  // Runs change(T&) under the lock and answers what it answers.
  template <typename F>
  auto update(F&& change) {
    pf::MutexLock lock(mutex_);
    return change(value_);
  }

 private:
  mutable pf::Mutex mutex_;
  T value_ GUARDED_BY(mutex_){};
};

}  // namespace core
