#include "platform/media/PlaybackClock.h"

#include <gtest/gtest.h>

#include "tests/platform/foundation/MainLoopTest.h"

namespace {

using PlaybackClockTest = MainLoopTest;

// While playing, the time is the sound's, whatever the run-loop clock says; without sound heard, or
// at another rate, the run-loop clock moves it on from where the sound left it.
TEST_F(PlaybackClockTest, FollowsTheSoundWhilePlayingAndTheRunLoopOtherwise) {
  std::optional<double> heard;
  pf::PlaybackClock time;
  time.followAudio([&heard] { return heard; });
  time.setRate(1);
  clock->advance(2);
  EXPECT_DOUBLE_EQ(time.now(), 2) << "nothing heard yet: the run loop's time";
  heard = 1.25;  // the device plays behind the run loop
  clock->advance(1);
  EXPECT_DOUBLE_EQ(time.now(), 1.25);
  heard = 1.5;
  EXPECT_DOUBLE_EQ(time.now(), 1.5);
  heard.reset();
  clock->advance(0.5);
  EXPECT_DOUBLE_EQ(time.now(), 2) << "from where the sound left it";
  heard = 3;
  time.setRate(2);  // seeking forward: the run loop leads from the sound's time
  clock->advance(1);
  EXPECT_DOUBLE_EQ(time.now(), 5);
}

}  // namespace
