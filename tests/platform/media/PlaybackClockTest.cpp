#include "platform/media/PlaybackClock.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/platform/foundation/MainLoopTest.h"

namespace {

class PlaybackClockTest : public MainLoopTest {};

// A device that tells the time in steps of its buffer (1024 samples at 48 kHz, played at 2x: 42.7 ms
// of movie a step). Fault caught: the clock jumping with each step, so at 2x two pictures of a
// 30-a-second movie fell due at once and one was never shown; and a clock that strays from the sound.
TEST_F(PlaybackClockTest, AtTwiceTheSpeedTheClockRunsSmoothlyBetweenTheSoundsSteps) {
  constexpr double kStep = 1024.0 / 48000;
  constexpr double kSpeed = 2;
  pf::PlaybackClock clock;
  double heard = 0;
  clock.followAudio([&heard] { return std::optional<double>(heard); });
  clock.setAudioRate(kSpeed);
  clock.setRate(kSpeed);
  int lastPicture = 0;
  int skipped = 0;
  double worst = 0;
  for (int tick = 1; tick <= 120 * 20; ++tick) {
    this->clock->advance(1.0 / 120);
    // The device takes its next buffer when the one before has played.
    heard = std::floor(tick / 120.0 / kStep) * kStep * kSpeed;
    const double now = clock.now();
    worst = std::max(worst, std::abs(now - heard));
    const int picture = static_cast<int>(std::floor(now * 30 + 1e-9));
    skipped += std::max(0, picture - lastPicture - 1);
    lastPicture = std::max(lastPicture, picture);
  }
  EXPECT_EQ(skipped, 0) << "pictures due together";
  EXPECT_LE(worst, pf::PlaybackClock::kMostStray + 1e-9) << "the clock strayed from the sound";
  EXPECT_NEAR(clock.now(), 40, kStep * kSpeed + 1e-6);
}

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
