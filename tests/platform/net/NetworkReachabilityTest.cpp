/*
 * Tests NetworkReachability with a ManualReachabilityProvider whose flags and change notifications
 * the test sets by hand. The fixture records every callback's flags and thread, and drain runs the
 * test thread's RunLoop until a pass handles nothing. Deliveries posted by a change therefore
 * reach the callback only during drain or another run of the loop. The tests cover a burst fired
 * from another thread, skipping deliveries when the flags didn't change, and unscheduling only
 * with the loop and mode used to schedule. They also cover dropping posted deliveries on
 * unschedule or destruction, and delivering on another thread's loop.
 */
#include "platform/net/NetworkReachability.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/net/ManualReachabilityProvider.h"

namespace pf {
namespace {

constexpr ReachabilityFlags kWifiFlags = kReachabilityFlagsReachable | kReachabilityFlagsIsDirect;

class NetworkReachabilityTest : public testing::Test {
 protected:
  void SetUp() override {
    // Cleared before and after each test so work left on this thread's loop can't reach this
    // test's callback.
    loop_->clear();
    reachability_->setCallback([this](ReachabilityFlags flags) {
      seen_.push_back(flags);
      threads_.push_back(std::this_thread::get_id());
    });
  }
  void TearDown() override { loop_->clear(); }

  // Runs the loop until it has nothing left to do.
  void drain() {
    // Each pass waits up to 0.02 for work; the first pass that reports anything other than Handled
    // ends the loop.
    while (loop_->runOnce(0.02) == RunLoop::Result::Handled) {
    }
  }

  std::shared_ptr<RunLoop> loop_ = RunLoop::current();
  std::shared_ptr<ManualReachabilityProvider> provider_ = std::make_shared<ManualReachabilityProvider>();
  std::unique_ptr<NetworkReachability> reachability_ =
      std::make_unique<NetworkReachability>(ReachabilityTarget::hostName("example.org"), provider_);
  std::vector<ReachabilityFlags> seen_;
  std::vector<std::thread::id> threads_;
};

TEST_F(NetworkReachabilityTest, DeliversChangedFlagsOnTheScheduledLoop) {
  ASSERT_TRUE(reachability_->scheduleWithRunLoop(loop_, RunLoop::kDefaultMode));
  provider_->fireChange();  // nothing changed
  drain();
  EXPECT_TRUE(seen_.empty());

  provider_->setFlags(kWifiFlags);
  // The fires come from another thread, yet the callback runs on this test thread, where drain
  // runs the loop.
  std::thread watcher([this] {
    for (int i = 0; i < 3; ++i) provider_->fireChange();  // one burst, one delivery
  });
  watcher.join();
  drain();
  EXPECT_EQ(seen_, std::vector<ReachabilityFlags>{kWifiFlags});
  EXPECT_EQ(threads_, std::vector<std::thread::id>{std::this_thread::get_id()});

  provider_->setFlags(std::nullopt);  // unreadable reads as not reachable
  provider_->fireChange();
  drain();
  // 0 is what gets recorded when the provider's flags are unreadable.
  EXPECT_EQ(seen_, (std::vector<ReachabilityFlags>{kWifiFlags, 0}));
}

TEST_F(NetworkReachabilityTest, UnschedulesOnlyWhereScheduled) {
  ASSERT_TRUE(reachability_->scheduleWithRunLoop(loop_, RunLoop::kDefaultMode));
  // Scheduling again with the same loop and mode succeeds, but adding a second mode is refused.
  // Unscheduling from the mode never used fails and leaves the provider watching.
  EXPECT_TRUE(reachability_->scheduleWithRunLoop(loop_, RunLoop::kDefaultMode));
  EXPECT_FALSE(reachability_->scheduleWithRunLoop(loop_, RunLoop::kCommonModes));
  EXPECT_TRUE(provider_->watching());
  EXPECT_FALSE(reachability_->unscheduleFromRunLoop(loop_, RunLoop::kCommonModes));
  // A change already posted is dropped once unscheduled.
  provider_->setFlags(kWifiFlags);
  provider_->fireChange();
  // Unscheduling with the matching mode stops the provider's watch; a second unschedule afterwards
  // returns false.
  EXPECT_TRUE(reachability_->unscheduleFromRunLoop(loop_, RunLoop::kDefaultMode));
  EXPECT_FALSE(provider_->watching());
  drain();
  EXPECT_TRUE(seen_.empty());
  EXPECT_FALSE(reachability_->unscheduleFromRunLoop(loop_, RunLoop::kDefaultMode));
}

TEST_F(NetworkReachabilityTest, DestructionStopsWatching) {
  ASSERT_TRUE(reachability_->scheduleWithRunLoop(loop_, RunLoop::kDefaultMode));
  provider_->setFlags(kWifiFlags);
  provider_->fireChange();
  // Destroyed after a change was posted but before the loop ran. The provider stops watching, and
  // the posted work never reaches the callback.
  reachability_.reset();
  EXPECT_FALSE(provider_->watching());
  drain();
  EXPECT_TRUE(seen_.empty());
}

TEST_F(NetworkReachabilityTest, DeliversOnALoopOfAnotherThread) {
  std::shared_ptr<RunLoop> other;
  std::thread::id otherId;
  std::thread thread([&] {
    other = RunLoop::current();
    otherId = std::this_thread::get_id();
    // Scheduling, firing and unscheduling all happen on the other thread, whose loop runs until
    // the callback has recorded something, with 120 as the limit given to runUntilTrue.
    ASSERT_TRUE(reachability_->scheduleWithRunLoop(other, RunLoop::kDefaultMode));
    provider_->setFlags(kWifiFlags);
    provider_->fireChange();
    ASSERT_TRUE(other->runUntilTrue([&] { return !seen_.empty(); }, 120));
    EXPECT_TRUE(reachability_->unscheduleFromRunLoop(other, RunLoop::kDefaultMode));
  });
  thread.join();
  // seen_ and threads_ are read only after join, which orders them after the other thread's
  // writes.
  EXPECT_EQ(seen_, std::vector<ReachabilityFlags>{kWifiFlags});
  EXPECT_EQ(threads_, std::vector<std::thread::id>{otherId});
}

TEST(NetworkReachabilityFactoryTest, NamesTheTarget) {
  // An empty host name yields no object.
  EXPECT_EQ(NetworkReachability::withHostName(""), nullptr);
  EXPECT_EQ(NetworkReachability::withHostName("example.org")->target().text(), "example.org");
  EXPECT_EQ(NetworkReachability::withAddress(IpAddress::v4({169, 254, 0, 0}))->target().text(),
            "169.254.0.0");
}

}  // namespace
}  // namespace pf
