#include "platform/media/PlaybackClock.h"

#include "platform/foundation/Clock.h"

namespace pf {

double PlaybackClock::runLoopTime() const { return position_ + rate_ * (Clock::now() - anchor_); }

double PlaybackClock::now() const {
  if (audio_ && rate_ != 0 && rate_ == audioRate_) {
    if (const auto heard = audio_()) {
      position_ = *heard;
      anchor_ = Clock::now();
      return *heard;
    }
  }
  return runLoopTime();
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
