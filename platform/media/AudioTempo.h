#pragma once
// Plays sound faster or slower at its own pitch: interleaved float samples go through FFmpeg's
// tempo filter (time stretching, not resampling), so a lesson at 2x sounds like the same voice
// talking quickly. At tempo 1 the samples pass untouched. One thread at a time.

#include <memory>
#include <vector>

struct AVFilterGraph;
struct AVFilterContext;

namespace pf {

class AudioTempo {
 public:
  static constexpr double kSlowest = 0.5;
  static constexpr double kFastest = 4;

  AudioTempo(int rate, int channels);
  ~AudioTempo();
  AudioTempo(const AudioTempo&) = delete;
  AudioTempo& operator=(const AudioTempo&) = delete;

  // Drops what the filter holds and plays on at the tempo (held within kSlowest and kFastest).
  void reset(double tempo);
  double tempo() const { return tempo_; }
  // The stretched samples ready so far; the filter keeps a little back until more comes. Empty when
  // the filter fails (the sound then goes silent rather than wrong).
  std::vector<float> process(const std::vector<float>& samples);

 private:
  bool build();
  void release();

  int rate_;
  int channels_;
  double tempo_ = 1;
  long long fed_ = 0;
  AVFilterGraph* graph_ = nullptr;
  AVFilterContext* source_ = nullptr;
  AVFilterContext* sink_ = nullptr;
};

}  // namespace pf
