#include "platform/media/PlaybackClock.h"

#include "platform/foundation/Clock.h"

#include <cmath>

namespace pf {

double PlaybackClock::runLoopTime() const { return position_ + rate_ * (Clock::now() - anchor_); }

// A device tells the sound's time in steps of what it takes at once (at 2x, 40 ms of movie from a
// 1024-sample buffer): followed step by step, two pictures would fall due at once and one be skipped.
// Between steps the run-loop clock runs on at the rate, put back on the sound's time once it strays
// further than a step.
double PlaybackClock::now() const {
  const double running = runLoopTime();
  if (audio_ && rate_ != 0 && rate_ == audioRate_) {
    if (const auto heard = audio_(); heard && std::abs(*heard - running) > kMostStray) {
      position_ = *heard;
      anchor_ = Clock::now();
      return *heard;
    }
  }
  return running;
}

void PlaybackClock::setRate(double rate) {
  position_ = now();
  anchor_ = Clock::now();
  rate_ = rate;
}

void PlaybackClock::setTime(double seconds) {
  position_ = seconds;
  anchor_ = Clock::now();
}

}  // namespace pf
