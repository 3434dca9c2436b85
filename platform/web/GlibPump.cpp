#include "platform/web/GlibPump.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <glib.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <thread>
#include <vector>

#include "platform/foundation/MutexLock.h"
#include "platform/foundation/RunLoop.h"

namespace pf {

namespace {

// How long the poll thread waits for the main thread to take a result before it tells it again.
constexpr std::chrono::milliseconds kRetell{250};

// One cycle's descriptors, handed to the poll thread and back.
struct GlibPollJob {
  std::vector<GPollFD> fds;
  int timeout = -1;
  gint priority = 0;
};

class GlibPumpState {
 public:
  GlibPumpState() {
    if (pipe2(wake_, O_NONBLOCK | O_CLOEXEC) != 0) wake_[0] = wake_[1] = -1;
    g_main_context_acquire(g_main_context_default());
    poller_ = std::thread([this] { pollLoop(); });
  }
  ~GlibPumpState() {
    {
      MutexLock lock(mutex_);
      ending_ = true;
    }
    changed_.notify_all();
    poke();
    poller_.join();
    for (int fd : wake_)
      if (fd >= 0) close(fd);
    g_main_context_release(g_main_context_default());
  }

  // Main thread: prepares the context and hands the poll to the thread.
  void cycle() {
    if (cycling_) return;
    GMainContext* context = g_main_context_default();
    GlibPollJob job;
    g_main_context_prepare(context, &job.priority);
    job.fds.resize(8);
    for (;;) {
      const int wanted = g_main_context_query(context, job.priority, &job.timeout, job.fds.data(),
                                              static_cast<gint>(job.fds.size()));
      if (wanted <= static_cast<int>(job.fds.size())) {
        job.fds.resize(static_cast<std::size_t>(wanted));
        break;
      }
      job.fds.resize(static_cast<std::size_t>(wanted));
    }
    cycling_ = true;
    {
      MutexLock lock(mutex_);
      job_ = std::move(job);
      hasJob_ = true;
    }
    changed_.notify_all();
  }

  // Main thread: the poll ended; dispatches what is ready and starts the next cycle.
  void finish() {
    GlibPollJob job;
    {
      MutexLock lock(mutex_);
      if (!hasResult_) return;
      job = std::move(result_);
      hasResult_ = false;
    }
    changed_.notify_all();
    cycling_ = false;
    GMainContext* context = g_main_context_default();
    if (g_main_context_check(context, job.priority, job.fds.data(), static_cast<gint>(job.fds.size())))
      g_main_context_dispatch(context);
    cycle();
  }

  // A loop cleared of its tasks (a test's fresh start) dropped the news of a poll that ended: a poke
  // takes it up again.
  void poke() {
    bool waiting;
    {
      MutexLock lock(mutex_);
      waiting = hasResult_;
    }
    if (waiting) RunLoop::main()->post(&GlibPumpState::pumpFinished);
    if (wake_[1] < 0) return;
    const char byte = 1;
    [[maybe_unused]] auto written = write(wake_[1], &byte, 1);
  }

 private:
  void pollLoop() {
    for (;;) {
      GlibPollJob job;
      {
        MutexLock lock(mutex_);
        while (!hasJob_ && !ending_) lock.wait(changed_);
        if (ending_) return;
        job = std::move(job_);
        hasJob_ = false;
      }
      pollOnce(job);
      {
        MutexLock lock(mutex_);
        result_ = std::move(job);
        hasResult_ = true;
      }
      RunLoop::main()->post(&GlibPumpState::pumpFinished);
      // A loop cleared of its tasks (a test's fresh start) drops the news: it is told again until the
      // main thread has taken the result.
      MutexLock lock(mutex_);
      while (hasResult_ && !ending_) {
        if (lock.waitUntil(changed_, std::chrono::steady_clock::now() + kRetell)) continue;
        if (hasResult_ && !ending_) lock.unlocked([] { RunLoop::main()->post(&GlibPumpState::pumpFinished); });
      }
    }
  }

  void pollOnce(GlibPollJob& job) {
    std::vector<pollfd> fds;
    fds.reserve(job.fds.size() + 1);
    for (const auto& fd : job.fds) fds.push_back({fd.fd, static_cast<short>(fd.events), 0});
    fds.push_back({wake_[0], POLLIN, 0});
    int ready;
    while ((ready = poll(fds.data(), fds.size(), job.timeout)) < 0 && errno == EINTR) {
    }
    for (std::size_t i = 0; i < job.fds.size(); ++i) job.fds[i].revents = static_cast<gushort>(fds[i].revents);
    if (fds.back().revents) {
      char bytes[64];
      while (read(wake_[0], bytes, sizeof bytes) > 0) {
      }
    }
  }

  static void pumpFinished();

  int wake_[2] = {-1, -1};
  Mutex mutex_;
  std::condition_variable changed_;
  GlibPollJob job_ GUARDED_BY(mutex_);
  bool hasJob_ GUARDED_BY(mutex_) = false;
  bool ending_ GUARDED_BY(mutex_) = false;
  GlibPollJob result_ GUARDED_BY(mutex_);
  bool hasResult_ GUARDED_BY(mutex_) = false;
  // Main thread: a poll is out.
  bool cycling_ = false;
  std::thread poller_;
};

// Main thread only.
std::unique_ptr<GlibPumpState>& glibPumpState() {
  static std::unique_ptr<GlibPumpState> state;
  return state;
}

void GlibPumpState::pumpFinished() {
  if (auto& state = glibPumpState()) state->finish();
}

}  // namespace

void GlibPump::start() {
  auto& state = glibPumpState();
  if (state) return;
  state = std::make_unique<GlibPumpState>();
  state->cycle();
}

void GlibPump::stop() {
  glibPumpState().reset();
}

bool GlibPump::isRunning() {
  return glibPumpState() != nullptr;
}

void GlibPump::poke() {
  if (auto& state = glibPumpState()) state->poke();
}

}  // namespace pf
