#pragma once
// One run loop per thread. A loop handles the tasks posted to it (from any thread) and its timers, on
// its own thread, while that thread runs it. Runs nest: a task may run the loop again (a modal wait),
// and stop() ends only the innermost run. Every run has a mode; tasks and timers belong to a mode or
// to the common modes and fire only in runs of a matching mode, so a private mode shuts out the rest.
//
// Thread rules: post, addTimer, performAfter, stop, wake and addCommonMode work from any thread; the
// run calls only on the loop's own thread.
//
// Virtual time: with a VirtualClock installed, the main loop, when it has nothing ready and no work is
// under way elsewhere (dispatched blocks, other loops busy, PendingWork tokens), moves the clock to the
// next timer of any running loop, or to the deadline of runUntil, instead of sleeping. Other loops
// never move time: they wait for posted work or for someone else to move the clock.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/CallSite.h"
#include "platform/foundation/MutexLock.h"
#include "platform/foundation/SharedFromThis.h"

namespace pf {

class Timer;
class VirtualClock;

class RunLoop : public SharedFromThis<RunLoop> {
 public:
  static constexpr char kDefaultMode[] = "NSDefaultRunLoopMode";
  // Not a mode to run in: tasks and timers added here fire in every common mode.
  static constexpr char kCommonModes[] = "NSRunLoopCommonModes";

  enum class Result { Handled, Stopped, TimedOut };

  // Work under way elsewhere that will post back to a loop (a dispatched block, an open socket).
  // While any token lives the main loop does not move a virtual clock. Every copy counts.
  class PendingWork {
   public:
    PendingWork();
    PendingWork(const PendingWork&);
    PendingWork& operator=(const PendingWork&) = default;
    ~PendingWork();
  };

  // How many PendingWork tokens and busy loops there are now (tests check nothing is left in flight).
  static int pendingWorkCount();

  // The calling thread's loop, made on first use.
  static std::shared_ptr<RunLoop> current();
  // The main thread's loop. Without setMainThread, the first thread to ask becomes the main thread.
  static std::shared_ptr<RunLoop> main();
  // Makes the calling thread the main thread (at start-up, and in test fixtures).
  static void setMainThread();
  static bool isMainThread();

  // The call site labels the task for the turn monitor (TurnMonitor).
  void post(std::function<void()> task, const std::string& mode = kCommonModes,
            CallSite site = CallSite::here()) EXCLUDES(mutex_);
  // A timer belongs to one loop; adding it in another mode of the same loop widens where it fires.
  void addTimer(const std::shared_ptr<Timer>& timer, const std::string& mode = kDefaultMode) EXCLUDES(mutex_);
  // Runs the task once after the delay; invalidate the returned timer to cancel.
  std::shared_ptr<Timer> performAfter(double delay, std::function<void()> task,
                                      const std::string& mode = kDefaultMode,
                                      CallSite site = CallSite::here()) EXCLUDES(mutex_);
  // Makes kCommonModes items fire in this mode too (the default mode is always common).
  void addCommonMode(const std::string& mode) EXCLUDES(mutex_);

  // Runs in the default mode until stopped.
  void run() EXCLUDES(mutex_);
  // Runs until stopped or the clock reaches the deadline.
  Result runUntil(double deadline, const std::string& mode = kDefaultMode) EXCLUDES(mutex_);
  // Runs until done() holds (checked after every task, timer and wake-up), stopped, or the timeout
  // passed; answers done(). Under a virtual clock the timeout is never jumped to: when nothing can
  // move time the loop waits for posted work, giving up after that many real seconds.
  bool runUntilTrue(const std::function<bool()>& done, double timeout, const std::string& mode = kDefaultMode)
      EXCLUDES(mutex_);
  // Handles one task or timer, waiting for one up to the timeout (the virtual-clock rule above).
  Result runOnce(double timeout, const std::string& mode = kDefaultMode) EXCLUDES(mutex_);
  // Ends the innermost run in progress; does nothing when the loop is not running.
  void stop() EXCLUDES(mutex_);
  // Makes a waiting loop look again at its tasks, timers and predicate.
  void wake() EXCLUDES(mutex_);

  bool isRunning() const EXCLUDES(mutex_);
  // Mode of the innermost run, empty when not running.
  std::string currentMode() const EXCLUDES(mutex_);
  // Drops every posted task and invalidates every timer (a fresh start for tests).
  void clear() EXCLUDES(mutex_);
  // How many timers wait on this loop (every turn looks at each of them).
  std::size_t timerCount() const EXCLUDES(mutex_);

 private:
  friend class Timer;
  struct Frame;
  struct Task;
  struct ScheduledTimer;
  class FrameScope;
  enum class Step { Handled, Woken, Stopped, TimedOut };

  RunLoop();
  static void wakeAll();
  static void wakeMainLoop();
  static void releasePendingWork();

  Result runFrame(const std::string& mode, double deadline, bool deadlineIsTimer,
                  const std::function<bool()>& finished, bool once) EXCLUDES(mutex_);
  std::uint64_t wakeupCount() const EXCLUDES(mutex_);
  // `seen`: the wake-ups counted before the frame last read its condition; a later one ends a wait.
  Step step(Frame& frame, double deadline, bool deadlineIsTimer, std::uint64_t seen) EXCLUDES(mutex_);
  Step waitForWorkLocked(MutexLock& lock, const std::string& mode, double now, double deadline,
                         bool deadlineIsTimer, std::uint64_t seen) REQUIRES(mutex_);
  // Moves the virtual clock to the next timer of any running loop, out of the lock; false when it stays.
  bool tryAdvanceLocked(MutexLock& lock, VirtualClock& clock, double timerAt, double now, double deadline,
                        bool deadlineIsTimer) REQUIRES(mutex_);
  bool waitRealLocked(MutexLock& lock, std::uint64_t seen, double seconds) REQUIRES(mutex_);
  void fire(const std::shared_ptr<Timer>& timer) EXCLUDES(mutex_);
  void removeTimer(const Timer* timer) EXCLUDES(mutex_);
  void checkOwnThread() const;
  bool isMain() const;
  // Whether a run in the mode lets in work posted for the common modes.
  bool isCommonMode(const std::string& mode) const EXCLUDES(mutex_);
  // Earliest timer of the innermost run's mode; infinity when not running.
  double earliestRunningTimer() const EXCLUDES(mutex_);

  std::optional<Task> takeTaskLocked(const std::string& mode) REQUIRES(mutex_);
  std::shared_ptr<Timer> takeDueTimerLocked(const std::string& mode, double now) REQUIRES(mutex_);
  double earliestTimerLocked(const std::string& mode) const REQUIRES(mutex_);
  bool inModeLocked(const std::string& itemMode, const std::string& runMode) const REQUIRES(mutex_);
  void signalLocked() REQUIRES(mutex_);
  void markBusyLocked() REQUIRES(mutex_);
  void markIdleLocked() REQUIRES(mutex_);

  const std::thread::id owner_;
  mutable Mutex mutex_;
  std::condition_variable wakeUp_;
  std::uint64_t wakeups_ GUARDED_BY(mutex_) = 0;
  bool busy_ GUARDED_BY(mutex_) = false;
  std::deque<Task> tasks_ GUARDED_BY(mutex_);
  std::vector<ScheduledTimer> timers_ GUARDED_BY(mutex_);
  // A frame's stop flag is written and read under mutex_ too.
  std::vector<Frame*> frames_ GUARDED_BY(mutex_);
  std::set<std::string> commonModes_ GUARDED_BY(mutex_){kDefaultMode};
};

}  // namespace pf
