#pragma once
// The movie's time: a position that moves at a rate on the run-loop clock, or, while sound plays,
// with the sound (the audio output says which sample is being heard). Main thread only.

#include <functional>
#include <optional>

namespace pf {

class PlaybackClock {
 public:
  // Seconds of movie the clock may run apart from the sound it follows: under what eyes notice.
  static constexpr double kMostStray = 0.1;

  // Seconds of movie heard now, or nullopt when nothing is playing.
  using AudioTime = std::function<std::optional<double>()>;

  double now() const;
  double rate() const { return rate_; }
  // Folds the time so far in and moves on at the new rate.
  void setRate(double rate);
  void setTime(double seconds);
  // While set and the rate is the sound's own (the playback speed), the sound's time leads.
  void followAudio(AudioTime audio) { audio_ = std::move(audio); }
  void setAudioRate(double rate) { audioRate_ = rate; }

 private:
  double runLoopTime() const;

  // Moved along with the sound while it leads, so the run-loop clock goes on from there when it stops.
  mutable double position_ = 0;
  mutable double anchor_ = 0;
  double rate_ = 0;
  double audioRate_ = 1;
  AudioTime audio_;
};

}  // namespace pf
