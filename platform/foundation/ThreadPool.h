#pragma once
// The threads behind the global dispatch queues and operation queues. A thread is added when work
// arrives and none is idle (up to a cap, since service calls block their threads on the network);
// idle threads wait for more. Higher priorities are served first. Jobs count as pending work for a
// virtual clock (see RunLoop::PendingWork) until they return.
// Thread rules: every member works from any thread; the queues and counts are guarded by mutex_.

#include <array>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>

#include "platform/foundation/Mutex.h"
#include "platform/foundation/RunLoop.h"

namespace pf {

class ThreadPool {
 public:
  enum class Priority { High, Default, Low, Background };

  // The process-wide pool; it and its threads live until the process ends.
  static ThreadPool& shared();

  // Runs the job on a pool thread. An exception escaping the job (a contract fault: failures are
  // values) is logged; where escapes end the program, it then aborts, so a test cannot pass over it.
  void submit(Priority priority, std::function<void()> job) EXCLUDES(mutex_);
  // Off by default; the test programs turn it on.
  static void setEscapesEndProgram(bool end);

 private:
  static constexpr int kMaxThreads = 64;

  struct Job {
    std::function<void()> run;
    RunLoop::PendingWork pending;
  };

  ThreadPool() = default;
  void work() EXCLUDES(mutex_);
  Job waitForJob() EXCLUDES(mutex_);
  static void run(Job& job);
  std::size_t queuedJobs() const REQUIRES(mutex_);
  Job takeJob() REQUIRES(mutex_);

  Mutex mutex_;
  std::condition_variable jobReady_;
  std::array<std::deque<Job>, 4> jobs_ GUARDED_BY(mutex_);
  int threads_ GUARDED_BY(mutex_) = 0;
  int idle_ GUARDED_BY(mutex_) = 0;
};

}  // namespace pf
