#include "platform/foundation/TurnMonitor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <string>
#include <thread>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/MainLoopTest.h"
#include "platform/foundation/Timer.h"

namespace {

using pf::TurnMonitor;
using testing::HasSubstr;

// Holds the thread on the real clock: on a loaded machine the turn only gets longer.
void turnMonitorTestBusy(double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
  }
}

// Burns the thread's own CPU time: however loaded the machine, the turn holds this much CPU.
void turnMonitorTestBurn(double cpuSeconds) {
  const auto cpuNow = [] {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
  };
  const double until = cpuNow() + cpuSeconds;
  while (cpuNow() < until) {
  }
}

std::string turnMonitorTestSite(int line) {
  return "TurnMonitorTest.cpp:" + std::to_string(line);
}

class TurnMonitorTest : public MainLoopTest {
 protected:
  void SetUp() override {
    MainLoopTest::SetUp();
    wasOn = TurnMonitor::enabled();
    TurnMonitor::setEnabled(true);
  }
  void TearDown() override {
    TurnMonitor::setEnabled(wasOn);
    MainLoopTest::TearDown();
  }
  void runPosted() { loop->runUntil(pf::Clock::now()); }

  bool wasOn = false;
};

// A turn that waits holds the main thread long but costs it no CPU; one that works costs its CPU:
// the CPU figure tells the main thread's own work from a machine too busy to run it.
TEST_F(TurnMonitorTest, TheMostCpuOneTurnTookIsKeptApartFromItsLength) {
  TurnMonitor::Tally tally;
  pf::DispatchQueue::main()->async([] { std::this_thread::sleep_for(std::chrono::milliseconds(150)); });
  const int workLine = __LINE__ + 1;
  pf::DispatchQueue::main()->async([] { turnMonitorTestBurn(0.1); });
  runPosted();

  const auto& figures = tally.figures();
  EXPECT_GE(figures.longest, 0.15);
  EXPECT_GE(figures.longestCpu, 0.1);
  EXPECT_LT(figures.longestCpu, figures.longest) << "the wait cost no CPU";
  EXPECT_EQ(figures.longestCpuLabel, turnMonitorTestSite(workLine));
}

TEST_F(TurnMonitorTest, ASlowBlockIsRecordedWithWhereItWasPostedAndAQuickOneIsNot) {
  TurnMonitor::Tally tally;
  const int slowLine = __LINE__ + 1;
  pf::DispatchQueue::main()->async([] { turnMonitorTestBusy(0.25); });
  loop->post([] {});
  runPosted();

  const auto& figures = tally.figures();
  EXPECT_EQ(figures.turns, 2);
  EXPECT_EQ(figures.overLong, 1);
  EXPECT_GE(figures.longest, 0.25);
  EXPECT_EQ(figures.longestLabel, turnMonitorTestSite(slowLine));
  ASSERT_EQ(figures.veryLong.size(), 1u);
  EXPECT_EQ(figures.veryLong[0].label, turnMonitorTestSite(slowLine));
  EXPECT_GE(figures.veryLong[0].seconds, 0.25);
}

// The timer's turn is over both lines, which a loaded machine only stretches it further past: a turn
// meant to sit between them (0.12 s against 0.2 s) was very long whenever the thread waited for a CPU.
TEST_F(TurnMonitorTest, ATimerIsLabelledWhereItWasMade) {
  TurnMonitor::Tally tally;
  const int line = __LINE__ + 1;
  auto timer = pf::Timer::scheduled(5, false, [](pf::Timer&) { turnMonitorTestBusy(0.25); });
  loop->runUntil(pf::Clock::now() + 6);

  EXPECT_EQ(tally.figures().overLong, 1);
  EXPECT_EQ(tally.figures().longestLabel, turnMonitorTestSite(line));
  ASSERT_EQ(tally.figures().veryLong.size(), 1u);
  EXPECT_EQ(tally.figures().veryLong[0].label, turnMonitorTestSite(line));
}

// Where a turn's length puts it, counted with lengths the test gives: no clock, so any machine agrees.
TEST_F(TurnMonitorTest, ATurnCountsAsLongAndVeryLongByItsLength) {
  const struct {
    double seconds;
    long overLong;
    std::size_t veryLong;
  } cases[] = {
      {0.01, 0, 0},
      {TurnMonitor::kLongTurn, 0, 0},
      {0.12, 1, 0},
      {TurnMonitor::kVeryLongTurn, 1, 0},
      {0.25, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    TurnMonitor::Tally tally;
    const std::string label = "posted here";
    tally.count(c.seconds, 0, [&]() -> const std::string& { return label; }, {});
    EXPECT_EQ(tally.figures().turns, 1);
    EXPECT_EQ(tally.figures().overLong, c.overLong);
    ASSERT_EQ(tally.figures().veryLong.size(), c.veryLong);
    if (c.veryLong) EXPECT_EQ(tally.figures().veryLong[0].seconds, c.seconds);
  }
}

TEST_F(TurnMonitorTest, OffRecordsNothing) {
  TurnMonitor::setEnabled(false);
  TurnMonitor::Tally tally;
  loop->post([] { turnMonitorTestBusy(0.12); });
  runPosted();

  EXPECT_EQ(tally.figures().turns, 0);
  EXPECT_EQ(tally.figures().overLong, 0);
  EXPECT_EQ(tally.figures().longest, 0);
}

// A modal wait lets other work in, so the parts around it are turns of their own; a private mode's
// nested run (a synchronous request) holds the main thread all along.
TEST_F(TurnMonitorTest, ANestedRunSplitsTheTurnOnlyWhenItLetsOtherWorkIn) {
  struct Case {
    const char* mode;
    long overLong;
    long turns;
  };
  for (const Case& c : {Case{pf::RunLoop::kDefaultMode, 3, 3}, Case{"turn.monitor.private", 1, 1}}) {
    SCOPED_TRACE(c.mode);
    TurnMonitor::Tally tally;
    loop->post([&] {
      turnMonitorTestBusy(0.06);
      loop->post([] { turnMonitorTestBusy(0.06); }, c.mode);
      loop->runUntil(pf::Clock::now(), c.mode);
      turnMonitorTestBusy(0.06);
    });
    runPosted();

    EXPECT_EQ(tally.figures().overLong, c.overLong);
    EXPECT_EQ(tally.figures().turns, c.turns);
    if (c.turns == 1) EXPECT_GE(tally.figures().longest, 0.18);
  }
}

TEST_F(TurnMonitorTest, AVeryLongTurnKeepsItsNamedWaitsAndTheEventItHandled) {
  TurnMonitor::Tally tally;
  loop->post([] {
    TurnMonitor::Turn event("touch ended");
    turnMonitorTestBusy(0.01);
    TurnMonitor::Wait wait("/v1/paper");
    TurnMonitor::Wait inner("/v1/inner");
    turnMonitorTestBusy(0.22);
  });
  runPosted();

  ASSERT_EQ(tally.figures().veryLong.size(), 1u);
  const auto& turn = tally.figures().veryLong[0];
  EXPECT_THAT(turn.label, HasSubstr("> touch ended"));
  ASSERT_EQ(turn.waits.size(), 1u);
  EXPECT_EQ(turn.waits[0].name, "/v1/paper");
  EXPECT_GE(turn.waits[0].seconds, 0.22);
  EXPECT_GE(turn.seconds, turn.waits[0].seconds + 0.01);
  ASSERT_EQ(tally.figures().longestWaits.size(), 1u);
  EXPECT_EQ(tally.figures().longestWaits.at("/v1/paper"), turn.waits[0].seconds);
}

// Catches: a quick wait missed because its turn was short, a wait outside any turn missed, a nested
// wait counted beside the one that holds it, and a wait charged to the wrong turn.
TEST_F(TurnMonitorTest, EveryWaitIsHeldWithItsTurnHoweverShort) {
  TurnMonitor::Tally tally;
  loop->post([] {
    TurnMonitor::Turn event("touch ended");
    TurnMonitor::Wait wait("/v1/quick");
    TurnMonitor::Wait inner("/v1/inner");
  });
  runPosted();
  { TurnMonitor::Wait outside("/v1/outside"); }
  const int postedAt = __LINE__ + 1;
  loop->post([] { TurnMonitor::Wait wait("/v1/quick"); });
  runPosted();

  const auto& held = tally.figures().heldWaits;
  ASSERT_EQ(held.size(), 3u);
  EXPECT_EQ(held[0].name, "/v1/quick");
  EXPECT_THAT(held[0].turn, HasSubstr("> touch ended"));
  EXPECT_EQ(held[1].name, "/v1/outside");
  EXPECT_EQ(held[1].turn, "");
  EXPECT_EQ(held[2].name, "/v1/quick");
  EXPECT_THAT(held[2].turn, HasSubstr(turnMonitorTestSite(postedAt)));
  // These turns are short, but a loaded machine may stretch one past the very long line (no count of
  // them holds at any speed); one kept is one of these two, with its own wait.
  for (const auto& turn : tally.figures().veryLong) {
    EXPECT_GT(turn.seconds, TurnMonitor::kVeryLongTurn);
    ASSERT_EQ(turn.waits.size(), 1u) << turn.label;
    EXPECT_EQ(turn.waits[0].name, "/v1/quick") << turn.label;
  }
}

}  // namespace
