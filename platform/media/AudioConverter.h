#pragma once
// Turns decoded sound of any layout, format and rate into the interleaved float samples an audio
// output plays. One thread at a time.

#include <vector>

struct AVFrame;
struct SwrContext;

namespace pf {

class AudioConverter {
 public:
  AudioConverter(int outputRate, int outputChannels) : rate_(outputRate), channels_(outputChannels) {}
  ~AudioConverter();
  AudioConverter(const AudioConverter&) = delete;
  AudioConverter& operator=(const AudioConverter&) = delete;

  // The frame's samples; empty when they cannot be converted.
  std::vector<float> convert(const AVFrame& sound);
  int channels() const { return channels_; }

 private:
  int rate_;
  int channels_;
  SwrContext* resampler_ = nullptr;
  // What the resampler was made for.
  int inputRate_ = 0;
  int inputFormat_ = -1;
  int inputChannels_ = 0;
};

}  // namespace pf
