#pragma once
// Where a stream's work runs. Work that finishes elsewhere (a socket became ready on the poller's
// thread, a name was looked up on a pool thread) is delivered here and posted to the run loop and mode
// the stream is scheduled in; while the stream is not scheduled the work waits, and goes out in order at
// the next schedule. Thread-safe.

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Mutex.h"
#include "platform/foundation/RunLoop.h"

namespace pf {

class StreamSchedule {
 public:
  void schedule(const std::shared_ptr<RunLoop>& loop, const std::string& mode) EXCLUDES(mutex_);
  void unschedule() EXCLUDES(mutex_);
  bool isScheduled() const EXCLUDES(mutex_);
  void deliver(std::function<void()> task) EXCLUDES(mutex_);

 private:
  mutable Mutex mutex_;
  std::weak_ptr<RunLoop> loop_ GUARDED_BY(mutex_);
  std::string mode_ GUARDED_BY(mutex_);
  bool scheduled_ GUARDED_BY(mutex_) = false;
  std::deque<std::function<void()>> waiting_ GUARDED_BY(mutex_);
};

}  // namespace pf
