/*
 * Runs submitted jobs on detached worker threads of one never-freed pool. submit queues a job in
 * its priority's deque and may start a thread; each worker loops forever, taking the
 * highest-priority job and running it. A job's PendingWork token lives until that job has run and
 * been dropped.
 */
#include "platform/foundation/ThreadPool.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <thread>

#include "platform/foundation/Log.h"
#include "platform/foundation/MutexLock.h"

namespace pf {

namespace {

std::atomic<bool> poolEscapesEndProgram{false};

void reportEscape(const char* what) {
  logf("uncaught exception in a dispatched block: %s", what);
  if (!poolEscapesEndProgram) return;
  std::fprintf(stderr, "uncaught exception in a dispatched block: %s\n", what);
  // Flushes every output stream so the report is written out before abort.
  std::fflush(nullptr);
  std::abort();
}

}  // namespace

ThreadPool& ThreadPool::shared() {
  // Never destroyed: detached workers may still be waiting on it while the process exits.
  static ThreadPool* pool = new ThreadPool();
  return *pool;
}

void ThreadPool::setEscapesEndProgram(bool end) {
  poolEscapesEndProgram = end;
}

void ThreadPool::submit(Priority priority, std::function<void()> job) {
  MutexLock lock(mutex_);
  jobs_[static_cast<std::size_t>(priority)].push_back(Job{std::move(job), {}});
  // Every queued job needs a thread of its own: a job may block until a later one has run.
  if (queuedJobs() > static_cast<std::size_t>(idle_) && threads_ < kMaxThreads) {
    ++threads_;
    std::thread([this] { work(); }).detach();
  }
  jobReady_.notify_one();
}

void ThreadPool::work() {
  for (;;) {
    // The Job and its PendingWork token are destroyed at the end of each pass, after run returns.
    Job job = waitForJob();
    run(job);
  }
}

ThreadPool::Job ThreadPool::waitForJob() {
  MutexLock lock(mutex_);
  ++idle_;
  while (queuedJobs() == 0) lock.wait(jobReady_);
  --idle_;
  return takeJob();
}

void ThreadPool::run(Job& job) {
  try {
    job.run();
  } catch (const std::exception& e) {
    reportEscape(e.what());
  } catch (...) {
    reportEscape("not a std::exception");
  }
}

std::size_t ThreadPool::queuedJobs() const {
  std::size_t count = 0;
  for (const auto& queue : jobs_) count += queue.size();
  return count;
}

ThreadPool::Job ThreadPool::takeJob() {
  // Deques are searched in Priority order, High first; the caller must hold at least one queued
  // job.
  auto& queue = *std::find_if(jobs_.begin(), jobs_.end(), [](const auto& q) { return !q.empty(); });
  Job job = std::move(queue.front());
  queue.pop_front();
  return job;
}

}  // namespace pf
