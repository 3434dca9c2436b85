#pragma once
// The window host's sound: a movie's samples played on the default SDL audio device (float, stereo,
// 48 kHz) from a buffer of half a second, scaled by the gain. The movie time being heard is the time of
// the next sample handed to the device, less what the device still holds, both counted at the tempo.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/Mutex.h"
#include "platform/media/AudioOutput.h"

namespace pf {

class SdlAudioOutput : public AudioOutput {
 public:
  // nullptr when no audio device opens.
  static std::unique_ptr<AudioOutput> open();
  ~SdlAudioOutput() override;

  int sampleRate() const override { return rate_; }
  int channels() const override { return kChannels; }
  std::size_t room() const override EXCLUDES(mutex_);
  std::size_t write(const float* samples, std::size_t frames, double startSeconds) override EXCLUDES(mutex_);
  std::optional<double> heardSeconds() const override EXCLUDES(mutex_);
  void setPaused(bool paused) override EXCLUDES(mutex_);
  void clear() override EXCLUDES(mutex_);
  void setGain(float gain) override EXCLUDES(mutex_);
  void setTempo(double tempo) override EXCLUDES(mutex_);

 private:
  static constexpr int kChannels = 2;
  SdlAudioOutput() = default;
  static void fill(void* self, std::uint8_t* stream, int length);

  // Set by open() before the device plays, then only read.
  std::uint32_t device_ = 0;
  int rate_ = 48000;
  int deviceFrames_ = 0;
  // The device's thread takes samples under it.
  mutable Mutex mutex_;
  // A ring of interleaved samples.
  std::vector<float> ring_ GUARDED_BY(mutex_);
  std::size_t head_ GUARDED_BY(mutex_) = 0;
  std::size_t count_ GUARDED_BY(mutex_) = 0;
  // The movie time of the sample at head_; none until something is written.
  std::optional<double> headSeconds_ GUARDED_BY(mutex_);
  float gain_ GUARDED_BY(mutex_) = 1;
  // Seconds of movie per second of sound in the buffer.
  double tempo_ GUARDED_BY(mutex_) = 1;
  bool paused_ GUARDED_BY(mutex_) = true;
};

}  // namespace pf
