#include "platform/media/FrameQueue.h"

#include <gtest/gtest.h>

namespace {

// The screen shows the latest picture due: those before it are skipped, those after it wait.
TEST(FrameQueueTest, TakesTheLatestPictureDueAndLeavesTheLaterOnes) {
  pf::FrameQueue queue(8);
  for (const double seconds : {0.0, 0.1, 0.2, 0.3, 0.4}) queue.push({nullptr, seconds});
  const struct {
    double now;
    std::optional<double> shown;
    std::size_t left;
  } takes[] = {{-0.5, std::nullopt, 5}, {0.25, 0.2, 2}, {0.25, std::nullopt, 2}, {0.3 - 1e-4, 0.3, 1}, {9, 0.4, 0}};
  for (const auto& t : takes) {
    const auto due = queue.takeDue(t.now);
    EXPECT_EQ(due ? std::optional(due->seconds) : std::nullopt, t.shown) << "at " << t.now;
    EXPECT_EQ(queue.size(), t.left) << "at " << t.now;
  }
}

}  // namespace
