/*
 * Tests RunLoop on the virtual clock set up by the MainLoopTest fixture, which supplies loop and
 * clock. A run jumps virtual time to the next timer or delayed perform instead of waiting, so
 * timer tests finish at once, while a run with nothing to jump to waits in real time for posted
 * work. The tests cover timer firing and catch-up, invalidation, nested runs and stop, modes,
 * wake-ups from other threads, work that holds time still, loops on other threads and the thread
 * rules.
 */
#include "platform/foundation/RunLoop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/MainLoopTest.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/Value.h"

namespace {

using pf::Clock;
using pf::RunLoop;
using pf::Timer;
using testing::ElementsAre;
using testing::Pair;
using namespace std::chrono_literals;

using RunLoopTest = MainLoopTest;

TEST_F(RunLoopTest, TimersFireOnVirtualTimeWithoutWaiting) {
  std::vector<double> oneShot;
  std::vector<double> ticks;
  loop->addTimer(Timer::make(30, false, [&](Timer&) { oneShot.push_back(Clock::now()); }));
  loop->addTimer(Timer::make(1, true, [&](Timer&) { ticks.push_back(Clock::now()); }));
  const auto started = std::chrono::steady_clock::now();

  // Up to 30.5: the one-shot fires at 30 and the repeating timer at 1, 2 and so on to 30, thirty
  // ticks, before the run ends with TimedOut at 30.5.
  EXPECT_EQ(loop->runUntil(30.5), RunLoop::Result::TimedOut);

  EXPECT_THAT(oneShot, ElementsAre(30.0));
  ASSERT_EQ(ticks.size(), 30u);
  EXPECT_EQ(ticks.front(), 1.0);
  EXPECT_EQ(ticks.back(), 30.0);
  EXPECT_EQ(Clock::now(), 30.5);
  // Wall-clock dates follow the virtual clock, offset by the fixture's wall origin.
  EXPECT_EQ(pf::Date::now().seconds, pf::VirtualClock::kDefaultWallOrigin + 30.5);
  // Waiting the timers out would take the 30 s they span; their work is nothing near that.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
}

TEST_F(RunLoopTest, RepeatingTimerThatFellBehindFiresOnceAndKeepsItsPhase) {
  int ticks = 0;
  auto timer = Timer::make(1, true, [&](Timer&) { ++ticks; });
  loop->addTimer(timer);
  // The clock moves 10.5 seconds while no run is going, so the 1 s timer misses ten firings.
  clock->advance(10.5);

  // The missed firings collapse into one, and the next fire date stays on the whole-second grid at
  // 11 rather than 10.5 plus 1.
  EXPECT_EQ(loop->runOnce(0), RunLoop::Result::Handled);
  // Nothing more is due at 10.5, so a zero-timeout run reports TimedOut.
  EXPECT_EQ(loop->runOnce(0), RunLoop::Result::TimedOut);

  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(timer->fireDate(), 11.0);
}

TEST_F(RunLoopTest, InvalidatedTimersAndCancelledPerformsNeverRun) {
  int ticks = 0;
  std::vector<std::string> performed;
  loop->addTimer(Timer::make(1, true, [&](Timer& timer) {
    // The timer invalidates itself from its own callback on the third tick, at 3, so ticking stops
    // there.
    if (++ticks == 3) timer.invalidate();
  }));
  auto cancelledElsewhere = loop->performAfter(2, [&] { performed.push_back("cancelled elsewhere"); });
  // Invalidated from another thread before the loop ever runs, so it never fires.
  std::thread([cancelledElsewhere] { cancelledElsewhere->invalidate(); }).join();
  auto cancelledEarlier = loop->performAfter(5, [&] { performed.push_back("cancelled earlier"); });
  // Runs at 4 and invalidates the perform due at 5 before it comes up.
  loop->performAfter(4, [&] { cancelledEarlier->invalidate(); });
  loop->performAfter(6, [&] { performed.push_back("kept"); });

  loop->runUntil(10);

  EXPECT_EQ(ticks, 3);
  EXPECT_THAT(performed, ElementsAre("kept"));
  EXPECT_FALSE(cancelledEarlier->isValid());
}

TEST_F(RunLoopTest, StopEndsOnlyTheInnermostRun) {
  std::vector<std::pair<std::string, double>> events;
  int ticks = 0;
  loop->addTimer(Timer::make(1, true, [&](Timer&) { ++ticks; }));
  // At 1.5 a nested run starts inside this perform; the inner perform is due 2 seconds later, at
  // 3.5, and its stop ends only that inner run.
  loop->performAfter(1.5, [&] {
    events.emplace_back("modal shown", Clock::now());
    loop->performAfter(2, [&] {
      // By 3.5 the timer has ticked at 1, 2 and 3, so this records 3; the timer keeps firing
      // inside the nested run.
      events.emplace_back("button tapped after ticks", ticks);
      loop->stop();
    });
    loop->run();
    events.emplace_back("modal returned", Clock::now());
  });
  loop->performAfter(6.5, [&] {
    events.emplace_back("outer stopped", Clock::now());
    loop->stop();
  });

  loop->run();

  EXPECT_THAT(events, ElementsAre(Pair("modal shown", 1.5), Pair("button tapped after ticks", 3),
                                  Pair("modal returned", 3.5), Pair("outer stopped", 6.5)));
  // Ticks at 1 through 6 before the outer stop at 6.5 give 6.
  EXPECT_EQ(ticks, 6);
  EXPECT_FALSE(loop->isRunning());
}

TEST_F(RunLoopTest, TasksAndTimersFireOnlyInRunsOfTheirMode) {
  const std::string privateMode = "PrivateMode";
  const std::string trackingMode = "TrackingMode";
  // Tracking joins the common modes, so a post without a mode runs in a tracking run.
  loop->addCommonMode(trackingMode);
  std::vector<std::string> ran;
  loop->post([&] { ran.push_back("common task"); });
  loop->post([&] { ran.push_back("private task"); }, privateMode);
  loop->post([&] { ran.push_back("default task"); }, RunLoop::kDefaultMode);
  // A timer added without a mode is due at 1, yet fires neither in the tracking run to 2 nor in
  // the private run to 3, only in the default run to 4.
  loop->addTimer(Timer::make(1, false, [&](Timer&) { ran.push_back("default timer"); }));

  struct Case {
    std::string mode;
    double until;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {trackingMode, 2, {"common task"}},
      {privateMode, 3, {"private task"}},
      {RunLoop::kDefaultMode, 4, {"default timer", "default task"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    ran.clear();
    loop->runUntil(c.until, c.mode);
    EXPECT_THAT(ran, testing::UnorderedElementsAreArray(c.expected));
  }
}

TEST_F(RunLoopTest, WorkPostedFromAnotherThreadWakesTheWaitingLoop) {
  std::atomic<bool> done = false;
  std::thread::id ranOn;
  std::thread poster([&] {
    std::this_thread::sleep_for(10ms);
    loop->post([&] {
      ranOn = std::this_thread::get_id();
      done = true;
    });
  });

  // Nothing is scheduled, so the run waits in real time; the post from the other thread wakes it
  // well inside the 120 s limit.
  EXPECT_TRUE(loop->runUntilTrue([&] { return done.load(); }, 120));
  poster.join();

  // Posted work runs on the loop's thread, not the poster's, and virtual time has not moved.
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  EXPECT_EQ(Clock::now(), 0.0);
}

// The condition is met on another thread, which wakes the loop, just after the loop read it: the
// wake-up ends the wait at once instead of the run waiting out its time.
TEST_F(RunLoopTest, AWakeUpJustAfterTheConditionWasReadEndsTheWait) {
  std::atomic<bool> flag = false;
  int reads = 0;
  const auto condition = [&] {
    const bool seen = flag.load();
    // The join makes the flag and the wake-up complete before this first read returns false, so
    // the wake-up arrives before the loop begins to wait.
    if (reads++ == 0) std::thread([&] { flag = true, loop->wake(); }).join();
    return seen;
  };
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(loop->runUntilTrue(condition, 60));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 30s) << "the loop waited out its time";
  EXPECT_EQ(reads, 3) << "read once before the wake-up, once after, once by runUntilTrue";
}

// Nothing can move virtual time: the run waits for posted work, gives up after its timeout in real
// seconds and leaves the clock where it was. The watchdog only ends a run that would never give up.
TEST_F(RunLoopTest, WithNothingToMoveVirtualTimeARunGivesUpInRealTime) {
  std::promise<void> returned;
  std::thread watchdog([&, done = returned.get_future()] {
    // Stops the loop only if runOnce has not returned after 30 real seconds, so a broken timeout
    // ends in a failure instead of a hung test.
    if (done.wait_for(30s) == std::future_status::timeout) loop->stop();
  });
  const RunLoop::Result result = loop->runOnce(0.05);
  returned.set_value();
  watchdog.join();

  EXPECT_EQ(result, RunLoop::Result::TimedOut);
  EXPECT_EQ(Clock::now(), 0.0);
}

TEST_F(RunLoopTest, VirtualTimeHoldsStillWhileWorkIsUnderWay) {
  double postedAt = -1;
  double firedAt = -1;
  loop->performAfter(10, [&] { firedAt = Clock::now(); });
  // Built in place on this thread and destroyed by the worker's reset(); while it exists the loop
  // must not jump to the perform due at 10.
  std::optional<RunLoop::PendingWork> work(std::in_place);
  std::thread worker([&] {
    std::this_thread::sleep_for(10ms);
    loop->post([&] { postedAt = Clock::now(); });
    work.reset();
  });

  EXPECT_TRUE(loop->runUntilTrue([&] { return firedAt >= 0; }, 60));
  worker.join();

  // The post ran at virtual 0, before any jump, and the perform ran at 10 only after the work
  // ended.
  EXPECT_EQ(postedAt, 0.0);
  EXPECT_EQ(firedAt, 10.0);
}

TEST_F(RunLoopTest, OtherLoopsFireWhenTheClockIsMovedForThem) {
  std::atomic<double> firedAt = -1;
  std::atomic<bool> waiting = false;
  std::thread background([&] {
    // The background thread gets its own loop; its perform due at 5 must not jump the clock, which
    // the main thread checks stays at 0.
    auto own = RunLoop::current();
    own->performAfter(5, [&] {
      firedAt = Clock::now();
      own->stop();
    });
    // This post runs only once the background run is going, so the main thread knows that loop is
    // waiting.
    own->post([&] { waiting = true; });
    own->run();
  });
  while (!waiting) std::this_thread::yield();
  std::this_thread::sleep_for(10ms);  // time for a wrong jump to show

  EXPECT_EQ(Clock::now(), 0.0);
  // Moving the clock by hand lets the other loop fire its perform at 5.
  clock->advance(5);
  background.join();
  EXPECT_EQ(firedAt, 5.0);
}

TEST_F(RunLoopTest, ALoopRunsOnlyOnItsOwnThreadAndTimersOnOneLoop) {
  auto timer = Timer::make(1, false, [](Timer&) {});
  loop->addTimer(timer);
  std::thread([&] {
    // Running a loop from a thread other than its own throws, as does adding a timer already on
    // one loop to a second loop.
    EXPECT_THROW(loop->run(), pf::ContractViolation);
    EXPECT_THROW(RunLoop::current()->addTimer(timer), pf::ContractViolation);
    EXPECT_FALSE(RunLoop::isMainThread());
  }).join();
  EXPECT_TRUE(RunLoop::isMainThread());
}

}  // namespace
