#pragma once
// Lets one side of a write queue test wait until the other has reached a point.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace core::write_queue_test {

class Signal {
 public:
  void raise() {
    {
      std::lock_guard lock(mutex_);
      raised_ = true;
    }
    changed_.notify_all();
  }
  bool await() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(60), [this] { return raised_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool raised_ = false;
};

}  // namespace core::write_queue_test
