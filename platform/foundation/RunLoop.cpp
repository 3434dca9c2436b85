/*
 * Runs one event loop per thread. current() creates the calling thread's loop and lists it in a
 * global registry; the main loop is the one set by setMainThread, or else the first one returned
 * by main(). Tasks and timers carry a mode, and a run serves those whose mode equals its own, or
 * those in kCommonModes while it runs a common mode. Each run pushes a Frame, so runs nest and
 * stop() ends the innermost one. runFrame repeats step, which fires one due timer, else runs one
 * task, else waits. Under a VirtualClock the main loop moves time forward itself, but only while
 * pendingWork is zero.
 */
#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/TurnMonitor.h"
#include "platform/foundation/VirtualClock.h"

namespace pf {

namespace {

constexpr double kForever = std::numeric_limits<double>::infinity();
// Longer waits are treated as waiting for ever (and keep duration conversions in range).
constexpr double kLongestWait = 1e7;

// Counts live PendingWork objects plus each non-main loop that is busy. The main loop moves a
// virtual clock only while this is zero, and dropping to zero wakes it.
std::atomic<int> pendingWork{0};
std::atomic<RunLoop*> mainLoopIdentity{nullptr};
std::mutex registryMutex;
thread_local std::shared_ptr<RunLoop> threadLoop;

// Never destroyed: pool threads may still finish work while the process exits.
std::vector<std::weak_ptr<RunLoop>>& threadLoops() {
  static auto* loops = new std::vector<std::weak_ptr<RunLoop>>;
  return *loops;
}

std::shared_ptr<RunLoop>& mainLoopSlot() {
  static auto* loop = new std::shared_ptr<RunLoop>;
  return *loop;
}

std::vector<std::shared_ptr<RunLoop>> liveLoops() {
  std::lock_guard lock(registryMutex);
  std::vector<std::shared_ptr<RunLoop>> loops;
  for (auto& weak : threadLoops()) {
    if (auto loop = weak.lock()) loops.push_back(std::move(loop));
  }
  return loops;
}

}  // namespace

struct RunLoop::Frame {
  std::string mode;
  bool stopped = false;
};

struct RunLoop::Task {
  std::function<void()> run;
  std::string mode;
  CallSite site;
};

struct RunLoop::ScheduledTimer {
  std::shared_ptr<Timer> timer;
  std::set<std::string> modes;
  // Set while its callback runs, so a nested run does not fire it again.
  bool firing = false;
};

// Keeps the frame on the loop's stack for the length of one run.
class RunLoop::FrameScope {
 public:
  // The frame is pushed before markBusy, which does nothing while no frame is on the stack.
  // Popping the last frame marks the loop idle again.
  FrameScope(RunLoop& loop, Frame& frame) : loop_(loop) {
    std::lock_guard lock(loop_.mutex_);
    loop_.frames_.push_back(&frame);
    loop_.markBusy();
  }
  ~FrameScope() {
    std::lock_guard lock(loop_.mutex_);
    loop_.frames_.pop_back();
    if (loop_.frames_.empty()) loop_.markIdle();
  }
  FrameScope(const FrameScope&) = delete;
  FrameScope& operator=(const FrameScope&) = delete;

 private:
  RunLoop& loop_;
};

RunLoop::PendingWork::PendingWork() {
  ++pendingWork;
}

RunLoop::PendingWork::PendingWork(const PendingWork&) {
  ++pendingWork;
}

RunLoop::PendingWork::~PendingWork() {
  releasePendingWork();
}

int RunLoop::pendingWorkCount() {
  return pendingWork;
}

RunLoop::RunLoop() : owner_(std::this_thread::get_id()) {}

std::shared_ptr<RunLoop> RunLoop::current() {
  if (!threadLoop) {
    static std::once_flag listening;
    // Once per process, a hook is set so that each move of a virtual clock wakes every loop, and
    // each loop then measures its wait again against the new time.
    std::call_once(listening, [] { VirtualClock::addAdvanceListener(&RunLoop::wakeAll); });
    threadLoop = std::shared_ptr<RunLoop>(new RunLoop());
    std::lock_guard lock(registryMutex);
    std::erase_if(threadLoops(), [](const std::weak_ptr<RunLoop>& loop) { return loop.expired(); });
    threadLoops().push_back(threadLoop);
  }
  return threadLoop;
}

std::shared_ptr<RunLoop> RunLoop::main() {
  {
    std::lock_guard lock(registryMutex);
    if (mainLoopSlot()) return mainLoopSlot();
  }
  // If no main loop is set yet, this thread's loop becomes it. If another thread set one in the
  // meantime, that one is returned instead.
  auto loop = current();
  std::lock_guard lock(registryMutex);
  if (!mainLoopSlot()) {
    mainLoopSlot() = loop;
    mainLoopIdentity = loop.get();
  }
  return mainLoopSlot();
}

void RunLoop::setMainThread() {
  auto loop = current();
  std::lock_guard lock(registryMutex);
  mainLoopSlot() = loop;
  mainLoopIdentity = loop.get();
}

bool RunLoop::isMainThread() {
  std::lock_guard lock(registryMutex);
  return mainLoopSlot() && mainLoopSlot()->owner_ == std::this_thread::get_id();
}

void RunLoop::post(std::function<void()> task, const std::string& mode, CallSite site) {
  std::lock_guard lock(mutex_);
  tasks_.push_back(Task{std::move(task), mode, site});
  signal();
}

void RunLoop::addTimer(const std::shared_ptr<Timer>& timer, const std::string& mode) {
  // A null or invalidated timer is ignored. Adding the same timer again on this loop only adds a
  // mode, while a refusal from attach means it is bound to another loop.
  if (!timer || !timer->isValid()) return;
  if (!timer->attach(shared_from_this()))
    throw ContractViolation("a timer can be scheduled on one run loop only");
  std::lock_guard lock(mutex_);
  auto entry = std::find_if(timers_.begin(), timers_.end(),
                            [&](const ScheduledTimer& scheduled) { return scheduled.timer == timer; });
  if (entry == timers_.end()) {
    timers_.push_back(ScheduledTimer{timer, {mode}});
  } else {
    entry->modes.insert(mode);
  }
  signal();
}

std::shared_ptr<Timer> RunLoop::performAfter(double delay, std::function<void()> task,
                                             const std::string& mode, CallSite site) {
  // The timer fires once and fire() then invalidates it. The caller can use the returned timer to
  // cancel the task first.
  auto timer = Timer::make(delay, false, [task = std::move(task)](Timer&) { task(); }, site);
  addTimer(timer, mode);
  return timer;
}

void RunLoop::addCommonMode(const std::string& mode) {
  std::lock_guard lock(mutex_);
  commonModes_.insert(mode);
  signal();
}

void RunLoop::run() {
  runFrame(kDefaultMode, kForever, false, nullptr, false);
}

RunLoop::Result RunLoop::runUntil(double deadline, const std::string& mode) {
  return runFrame(mode, deadline, true, nullptr, false);
}

bool RunLoop::runUntilTrue(const std::function<bool()>& done, double timeout, const std::string& mode) {
  // done is asked again after the frame ends, so the result gives its last state, not the reason
  // the frame ended.
  runFrame(mode, Clock::now() + timeout, false, done, false);
  return done();
}

RunLoop::Result RunLoop::runOnce(double timeout, const std::string& mode) {
  return runFrame(mode, Clock::now() + timeout, false, nullptr, true);
}

void RunLoop::stop() {
  std::lock_guard lock(mutex_);
  if (!frames_.empty()) frames_.back()->stopped = true;
  signal();
}

void RunLoop::wake() {
  std::lock_guard lock(mutex_);
  signal();
}

bool RunLoop::isRunning() const {
  std::lock_guard lock(mutex_);
  return !frames_.empty();
}

std::string RunLoop::currentMode() const {
  std::lock_guard lock(mutex_);
  return frames_.empty() ? std::string() : frames_.back()->mode;
}

void RunLoop::clear() {
  std::deque<Task> tasks;
  std::vector<ScheduledTimer> timers;
  {
    std::lock_guard lock(mutex_);
    // Tasks and timers are moved out under the mutex, then released and invalidated after it, so
    // that work runs without the loop locked.
    tasks.swap(tasks_);
    timers.swap(timers_);
  }
  for (auto& scheduled : timers) scheduled.timer->invalidate();
}

std::size_t RunLoop::timerCount() const {
  std::lock_guard lock(mutex_);
  return timers_.size();
}

void RunLoop::wakeAll() {
  for (auto& loop : liveLoops()) loop->wake();
}

void RunLoop::wakeMainLoop() {
  std::shared_ptr<RunLoop> loop;
  {
    std::lock_guard lock(registryMutex);
    loop = mainLoopSlot();
  }
  if (loop) loop->wake();
}

void RunLoop::releasePendingWork() {
  if (--pendingWork == 0) wakeMainLoop();
}

RunLoop::Result RunLoop::runFrame(const std::string& mode, double deadline, bool deadlineIsTimer,
                                  const std::function<bool()>& finished, bool once) {
  checkOwnThread();
  Frame frame{mode};
  FrameScope scope(*this, frame);
  // A nested run that lets other work in ends the turn that started it; a private mode's does not.
  std::optional<TurnMonitor::NestedRun> nested;
  if (TurnMonitor::enabled() && isMain() && isCommonMode(mode)) nested.emplace();
  for (;;) {
    // Counted before the caller's condition is read: a wake-up from a thread that meets it after the
    // read then ends the wait instead of being taken as seen.
    const std::uint64_t seen = wakeupCount();
    if (finished && finished()) break;
    switch (step(frame, deadline, deadlineIsTimer, seen)) {
      case Step::Stopped:
        return Result::Stopped;
      case Step::TimedOut:
        return Result::TimedOut;
      case Step::Handled:
        if (once) return Result::Handled;
        break;
      case Step::Woken:
        break;
    }
  }
  return Result::Handled;
}

std::uint64_t RunLoop::wakeupCount() const {
  std::lock_guard lock(mutex_);
  return wakeups_;
}

RunLoop::Step RunLoop::step(Frame& frame, double deadline, bool deadlineIsTimer, std::uint64_t seen) {
  std::unique_lock lock(mutex_);
  // Each step does at most one thing, in this order: a stop request, one due timer, one task, then
  // the deadline check. Due timers thus go ahead of tasks posted before them.
  if (frame.stopped) return Step::Stopped;
  const double now = Clock::now();
  if (auto timer = takeDueTimer(frame.mode, now)) {
    lock.unlock();
    std::optional<TurnMonitor::Turn> turn;
    if (TurnMonitor::enabled() && isMain()) turn.emplace(timer->site());
    fire(timer);
    return Step::Handled;
  }
  // A task with an empty function is taken off the queue and dropped without counting as handled.
  // The step then goes on to the deadline check and may wait.
  if (auto task = takeTask(frame.mode); task && task->run) {
    lock.unlock();
    std::optional<TurnMonitor::Turn> turn;
    if (TurnMonitor::enabled() && isMain()) turn.emplace(task->site);
    task->run();
    return Step::Handled;
  }
  if (now >= deadline) return Step::TimedOut;
  return waitForWork(lock, frame.mode, now, deadline, deadlineIsTimer, seen);
}

RunLoop::Step RunLoop::waitForWork(std::unique_lock<std::mutex>& lock, const std::string& mode, double now,
                                   double deadline, bool deadlineIsTimer, std::uint64_t seen) {
  // The real wait ends at this mode's earliest timer or at the deadline, whichever comes first.
  // markIdle lets the main loop see this loop as waiting.
  const double timerAt = earliestTimer(mode);
  const auto virtualClock = std::dynamic_pointer_cast<VirtualClock>(Clock::current());
  markIdle();
  if (!virtualClock) {
    waitReal(lock, seen, std::min(timerAt, deadline) - now);
  } else if (!(isMain() && tryAdvance(lock, *virtualClock, timerAt, now, deadline, deadlineIsTimer))) {
    // Time will not move by itself: wait for posted work, a clock move, or give up at the guard.
    if (!waitReal(lock, seen, deadline - now)) return Step::TimedOut;
  }
  markBusy();
  return Step::Woken;
}

bool RunLoop::tryAdvance(std::unique_lock<std::mutex>& lock, VirtualClock& clock, double timerAt, double now,
                         double deadline, bool deadlineIsTimer) {
  // While any loop is busy or any PendingWork is alive, more work or timers may still come, so
  // time does not move.
  if (pendingWork > 0) return false;
  lock.unlock();
  // The target is the earliest timer of this mode or of any other loop's innermost run, and also
  // the deadline when it came from runUntil. With now 10, an own timer at 15, another loop's at 12
  // and a deadline of 20, the clock moves to 12.
  double target = timerAt;
  for (auto& loop : liveLoops()) {
    if (loop.get() != this) target = std::min(target, loop->earliestRunningTimer());
  }
  if (deadlineIsTimer) target = std::min(target, deadline);
  // pendingWork is read again because the mutex was let go. A target at or before now, past the
  // deadline or infinite means no jump.
  const bool jump = target > now && target <= deadline && target < kForever && pendingWork == 0;
  if (jump) clock.advanceTo(target);
  lock.lock();
  return jump;
}

bool RunLoop::waitReal(std::unique_lock<std::mutex>& lock, std::uint64_t seen, double seconds) {
  const auto woken = [&] { return wakeups_ != seen; };
  // Infinite, NaN or very long waits become a wait for a wakeup with no time limit. A wait of zero
  // or less only reports whether a wakeup came since seen.
  if (!(seconds < kLongestWait)) {
    wakeUp_.wait(lock, woken);
    return true;
  }
  if (seconds <= 0) return woken();
  return wakeUp_.wait_for(lock, std::chrono::duration<double>(seconds), woken);
}

void RunLoop::fire(const std::shared_ptr<Timer>& timer) {
  // Done's destructor also runs when the callback throws out of fire, so the firing flag is
  // cleared and a one-shot timer is invalidated either way.
  struct Done {
    RunLoop& loop;
    const std::shared_ptr<Timer>& timer;
    ~Done() {
      {
        std::lock_guard lock(loop.mutex_);
        for (auto& scheduled : loop.timers_) {
          if (scheduled.timer == timer) scheduled.firing = false;
        }
      }
      if (!timer->repeats()) timer->invalidate();
    }
  } done{*this, timer};
  if (auto callback = timer->callback()) (*callback)(*timer);
}

void RunLoop::removeTimer(const Timer* timer) {
  // removed is declared before the lock, so the last references to the removed timers drop after
  // the mutex is released.
  std::vector<ScheduledTimer> removed;
  std::lock_guard lock(mutex_);
  for (auto it = timers_.begin(); it != timers_.end();) {
    if (it->timer.get() == timer) {
      removed.push_back(std::move(*it));
      it = timers_.erase(it);
    } else {
      ++it;
    }
  }
}

void RunLoop::checkOwnThread() const {
  if (std::this_thread::get_id() != owner_) throw ContractViolation("a run loop runs only on its own thread");
}

bool RunLoop::isMain() const {
  return mainLoopIdentity == this;
}

double RunLoop::earliestRunningTimer() const {
  std::lock_guard lock(mutex_);
  return frames_.empty() ? kForever : earliestTimer(frames_.back()->mode);
}

std::optional<RunLoop::Task> RunLoop::takeTask(const std::string& mode) {
  auto task = std::find_if(tasks_.begin(), tasks_.end(), [&](const Task& t) { return inMode(t.mode, mode); });
  if (task == tasks_.end()) return std::nullopt;
  Task taken = std::move(*task);
  tasks_.erase(task);
  return taken;
}

std::shared_ptr<Timer> RunLoop::takeDueTimer(const std::string& mode, double now) {
  ScheduledTimer* due = nullptr;
  for (auto& scheduled : timers_) {
    const auto& timer = *scheduled.timer;
    if (!timer.isValid() || scheduled.firing || timer.fireDate() > now) continue;
    if (std::none_of(scheduled.modes.begin(), scheduled.modes.end(),
                     [&](const std::string& m) { return inMode(m, mode); }))
      continue;
    // Among the due timers, the one with the earliest fire date wins, so a backlog fires oldest
    // first.
    if (!due || timer.fireDate() < due->timer->fireDate()) due = &scheduled;
  }
  if (!due) return nullptr;
  due->firing = true;
  // A repeating timer is moved on, counting from now, before its callback runs. firing keeps a
  // nested run from taking it in the meantime.
  if (due->timer->repeats()) due->timer->reschedule(now);
  return due->timer;
}

double RunLoop::earliestTimer(const std::string& mode) const {
  double earliest = kForever;
  for (const auto& scheduled : timers_) {
    if (!scheduled.timer->isValid() || scheduled.firing) continue;
    for (const auto& m : scheduled.modes) {
      if (inMode(m, mode)) earliest = std::min(earliest, scheduled.timer->fireDate());
    }
  }
  return earliest;
}

bool RunLoop::isCommonMode(const std::string& mode) const {
  std::lock_guard lock(mutex_);
  return commonModes_.contains(mode);
}

bool RunLoop::inMode(const std::string& itemMode, const std::string& runMode) const {
  return itemMode == runMode || (itemMode == kCommonModes && commonModes_.contains(runMode));
}

void RunLoop::signal() {
  // Each signal bumps wakeups_, which waits compare against seen, so a signal sent between reading
  // the count and starting the wait is not lost.
  ++wakeups_;
  markBusy();
  wakeUp_.notify_all();
}

void RunLoop::markBusy() {
  // The main loop, and a loop with no run in progress, never count as busy. busy_ lets each loop
  // add at most one to pendingWork.
  if (busy_ || frames_.empty() || isMain()) return;
  busy_ = true;
  ++pendingWork;
}

void RunLoop::markIdle() {
  if (!busy_) return;
  busy_ = false;
  releasePendingWork();
}

}  // namespace pf
