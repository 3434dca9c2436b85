#include "core/http/RequestThread.h"

#include <atomic>
#include <condition_variable>
#include <thread>

#include "platform/foundation/Clock.h"
#include "platform/foundation/MutexLock.h"

namespace core {

namespace {

class State {
 public:
  // The clock is made first so that it outlives the thread that reads it (statics die in reverse).
  State() { pf::Clock::current(); }
  // Stops the thread at exit, before the statics its loop reads are gone.
  ~State() {
    std::shared_ptr<pf::RunLoop> running;
    {
      pf::MutexLock lock(monitor);
      running = loop;
    }
    if (!running) return;
    stopping = true;
    running->stop();
    // In case the loop was between runs: the next run ends at once.
    running->post([running] { running->stop(); });
    thread.join();
  }

  pf::Mutex monitor;
  std::condition_variable started;
  std::shared_ptr<pf::RunLoop> loop GUARDED_BY(monitor);
  std::thread::id id GUARDED_BY(monitor);
  std::thread thread;
  std::atomic<bool> stopping{false};
};

State& threadState() {
  static State s;
  return s;
}

void runRequests() {
  State& s = threadState();
  const std::shared_ptr<pf::RunLoop> loop = pf::RunLoop::current();
  {
    pf::MutexLock lock(s.monitor);
    s.loop = loop;
    s.id = std::this_thread::get_id();
  }
  s.started.notify_all();
  // A run ends only when someone stops it; the thread goes on until the process ends.
  while (!s.stopping) loop->run();
}

}  // namespace

std::shared_ptr<pf::RunLoop> RequestThread::runLoop() {
  State& s = threadState();
  pf::MutexLock lock(s.monitor);
  if (!s.thread.joinable()) s.thread = std::thread(runRequests);
  while (!s.loop) lock.wait(s.started);
  return s.loop;
}

bool RequestThread::isCurrent() {
  State& s = threadState();
  pf::MutexLock lock(s.monitor);
  return s.loop && s.id == std::this_thread::get_id();
}

}  // namespace core
