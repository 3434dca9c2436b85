#include "platform/foundation/WorkHop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/foundation/MainLoopTest.h"

namespace pf {

namespace {

struct HopOwner {
  unsigned generation = 1;
  std::vector<std::string> heard;
  std::vector<std::thread::id> threads;
};

// An answer that tells whether it was let go on the main thread.
struct HopAnswer {
  explicit HopAnswer(std::shared_ptr<std::promise<bool>> goneOnMain) : goneOnMain_(std::move(goneOnMain)) {}
  ~HopAnswer() { goneOnMain_->set_value(RunLoop::isMainThread()); }
  std::shared_ptr<std::promise<bool>> goneOnMain_;
  std::string text = "answer";
};

class WorkHopTest : public MainLoopTest {
 protected:
  void hop(const std::shared_ptr<HopOwner>& owner, bool throws) {
    WorkHop<HopOwner>(owner, [generation = owner->generation](const HopOwner& o) { return o.generation == generation; })
        .countedInFlight()
        .run(
            [throws, goneOnMain = goneOnMain] {
              if (throws) throw std::runtime_error("the work broke");
              return std::make_unique<HopAnswer>(goneOnMain);
            },
            [](HopOwner& o, std::unique_ptr<HopAnswer> answer) {
              o.heard.push_back(answer->text);
              o.threads.push_back(std::this_thread::get_id());
            },
            [](HopOwner& o, const HopFailure& failure) {
              o.heard.push_back("failed: " + failure.description);
              o.threads.push_back(std::this_thread::get_id());
            });
  }
  // Runs the loop until every hop handed over has answered.
  void settle() {
    ASSERT_TRUE(loop->runUntilTrue([] { return RunLoop::pendingWorkCount() == 0; }, 120));
    loop->runUntil(Clock::now());
  }
  std::shared_ptr<std::promise<bool>> goneOnMain;
};

// The answer, or the failure of work that threw, comes on the main thread to an owner that still
// wants it; an owner gone or on to another generation hears nothing, and the answer it dropped is let
// go off the main thread.
TEST_F(WorkHopTest, TellsTheAnswerOrTheFailureOnlyToAnOwnerThatStillWantsIt) {
  const struct {
    const char* what;
    bool throws;
    bool ownerGoes;
    bool generationMoves;
    std::vector<std::string> heard;
  } cases[] = {
      {"answered", false, false, false, {"answer"}},
      {"thrown", true, false, false, {"failed: the work broke"}},
      {"answered, owner gone", false, true, false, {}},
      {"thrown, owner gone", true, true, false, {}},
      {"answered, another generation", false, false, true, {}},
      {"thrown, another generation", true, false, true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto owner = std::make_shared<HopOwner>();
    std::weak_ptr<HopOwner> watched = owner;
    goneOnMain = std::make_shared<std::promise<bool>>();
    auto gone = goneOnMain->get_future();
    hop(owner, c.throws);
    if (c.generationMoves) ++owner->generation;
    const std::shared_ptr<HopOwner> kept = c.ownerGoes ? nullptr : owner;
    owner.reset();
    settle();
    EXPECT_EQ(watched.expired(), c.ownerGoes) << "the work holds no owner";
    if (kept) {
      EXPECT_EQ(kept->heard, c.heard);
      for (const auto& thread : kept->threads) EXPECT_EQ(thread, std::this_thread::get_id());
    }
    const bool dropped = c.ownerGoes || c.generationMoves;
    if (c.throws) continue;
    ASSERT_EQ(gone.wait_for(std::chrono::seconds(120)), std::future_status::ready);
    EXPECT_EQ(gone.get(), !dropped) << "a dropped answer is let go on the work queue";
  }
}

// Work answering nothing replies with the owner alone.
TEST_F(WorkHopTest, WorkAnsweringNothingRepliesWithTheOwner) {
  auto owner = std::make_shared<HopOwner>();
  std::atomic<bool> ran{false};
  WorkHop<HopOwner>(owner).run([&ran] { ran = true; }, [](HopOwner& o) { o.heard.push_back("done"); },
                               [](HopOwner& o, const HopFailure&) { o.heard.push_back("failed"); });
  settle();
  EXPECT_TRUE(ran);
  EXPECT_EQ(owner->heard, (std::vector<std::string>{"done"}));
}

// Tells when the work's block has been let go, after its pool job has ended.
struct WorkLetGo {
  explicit WorkLetGo(std::shared_ptr<std::promise<void>> gone) : gone_(std::move(gone)) {}
  ~WorkLetGo() { gone_->set_value(); }
  std::shared_ptr<std::promise<void>> gone_;
};

// Counted work stays in flight after its job on the pool has ended, until its answer is told: a
// virtual clock does not jump while the answer waits for the main loop (one running in another mode,
// a nested wait). Not counted, nothing would hold the clock then.
TEST_F(WorkHopTest, CountedWorkStaysInFlightUntilItsAnswerIsTold) {
  auto owner = std::make_shared<HopOwner>();
  auto gone = std::make_shared<std::promise<void>>();
  auto workGone = gone->get_future();
  WorkHop<HopOwner>(owner).countedInFlight().run(
      [letGo = std::make_shared<WorkLetGo>(gone)] { return 1; },
      [](HopOwner& o, int) { o.heard.push_back("answer"); },
      [](HopOwner& o, const HopFailure&) { o.heard.push_back("failed"); });
  ASSERT_EQ(workGone.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_GT(RunLoop::pendingWorkCount(), 0) << "the answer waits untold, and nothing holds the clock";
  settle();
  EXPECT_EQ(owner->heard, std::vector<std::string>{"answer"});
  EXPECT_EQ(RunLoop::pendingWorkCount(), 0);
}

}  // namespace

}  // namespace pf
