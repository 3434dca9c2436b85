/*
 * Builds the filter graph lazily on the first process() after a reset and feeds each batch as one
 * frame, stamped with the running count of frames fed. It then drains whatever the sink has ready.
 * reset() frees the graph, so the next batch starts a fresh filter with nothing carried over from
 * the old tempo.
 */
#include "platform/media/AudioTempo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

namespace pf {

namespace {

// Frees the frame when its handle goes, which covers each early return in process().
struct TempoFrameFree {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using TempoFrame = std::unique_ptr<AVFrame, TempoFrameFree>;

}  // namespace

AudioTempo::AudioTempo(int rate, int channels) : rate_(rate), channels_(channels) {}

AudioTempo::~AudioTempo() { release(); }

void AudioTempo::release() {
  avfilter_graph_free(&graph_);
  source_ = nullptr;
  sink_ = nullptr;
}

void AudioTempo::reset(double tempo) {
  release();
  // For example, 8 becomes 4 and 0.25 becomes 0.5; a tempo that lands on 1 never builds a graph.
  tempo_ = std::clamp(tempo, kSlowest, kFastest);
  fed_ = 0;
}

// abuffer -> atempo -> abuffersink, all in packed float at the device's rate and channels.
bool AudioTempo::build() {
  graph_ = avfilter_graph_alloc();
  if (!graph_) return false;
  graph_->nb_threads = 1;
  AVChannelLayout layout;
  av_channel_layout_default(&layout, channels_);
  char layoutName[64] = {};
  // abuffer takes the channel layout as text, so the default layout for the channel count is
  // described by name.
  av_channel_layout_describe(&layout, layoutName, sizeof layoutName);
  av_channel_layout_uninit(&layout);
  char sourceArgs[160];
  // A time base of one over the rate makes each pts a count of sample frames, which is what fed_
  // counts.
  std::snprintf(sourceArgs, sizeof sourceArgs, "sample_rate=%d:sample_fmt=flt:channel_layout=%s:time_base=1/%d",
                rate_, layoutName, rate_);
  char tempoArgs[32];
  std::snprintf(tempoArgs, sizeof tempoArgs, "tempo=%.4f", tempo_);
  AVFilterContext* tempo = nullptr;
  // Each step runs only if the one before it succeeded; on any failure, release() frees whatever
  // was made.
  const bool made =
      avfilter_graph_create_filter(&source_, avfilter_get_by_name("abuffer"), "in", sourceArgs, nullptr, graph_) >= 0 &&
      avfilter_graph_create_filter(&tempo, avfilter_get_by_name("atempo"), "tempo", tempoArgs, nullptr, graph_) >= 0 &&
      avfilter_graph_create_filter(&sink_, avfilter_get_by_name("abuffersink"), "out", nullptr, nullptr, graph_) >= 0 &&
      avfilter_link(source_, 0, tempo, 0) >= 0 && avfilter_link(tempo, 0, sink_, 0) >= 0 &&
      avfilter_graph_config(graph_, nullptr) >= 0;
  if (!made) release();
  return made;
}

std::vector<float> AudioTempo::process(const std::vector<float>& samples) {
  if (tempo_ == 1) return samples;
  const std::size_t channels = static_cast<std::size_t>(channels_);
  const std::size_t frames = samples.size() / channels;
  if (frames == 0) return {};
  if (!graph_ && !build()) return {};
  TempoFrame in(av_frame_alloc());
  if (!in) return {};
  in->format = AV_SAMPLE_FMT_FLT;
  in->sample_rate = rate_;
  av_channel_layout_default(&in->ch_layout, channels_);
  in->nb_samples = static_cast<int>(frames);
  in->pts = fed_;
  if (av_frame_get_buffer(in.get(), 0) < 0) return {};
  std::memcpy(in->data[0], samples.data(), frames * channels * sizeof(float));
  fed_ += static_cast<long long>(frames);
  if (av_buffersrc_add_frame(source_, in.get()) < 0) return {};
  std::vector<float> out;
  TempoFrame made(av_frame_alloc());
  // The sink reports failure once nothing more is ready, which ends the drain; samples atempo
  // keeps back come out with later batches.
  while (made && av_buffersink_get_frame(sink_, made.get()) >= 0) {
    const auto* data = reinterpret_cast<const float*>(made->data[0]);
    out.insert(out.end(), data, data + static_cast<std::size_t>(made->nb_samples) * channels);
    av_frame_unref(made.get());
  }
  return out;
}

}  // namespace pf
