/*
 * Converts each decoded frame to interleaved float at the output rate and channel count through
 * one libswresample context. The context is rebuilt whenever the frame's rate, sample format or
 * channel count differs from what it was made for. A failed build leaves no context, so the next
 * frame tries again.
 */
#include "platform/media/AudioConverter.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
}

namespace pf {

AudioConverter::~AudioConverter() { swr_free(&resampler_); }

std::vector<float> AudioConverter::convert(const AVFrame& sound) {
  if (sound.nb_samples <= 0 || sound.sample_rate <= 0 || sound.ch_layout.nb_channels <= 0) return {};
  if (!resampler_ || sound.sample_rate != inputRate_ || sound.format != inputFormat_ ||
      sound.ch_layout.nb_channels != inputChannels_) {
    swr_free(&resampler_);
    AVChannelLayout output;
    av_channel_layout_default(&output, channels_);
    const int result = swr_alloc_set_opts2(&resampler_, &output, AV_SAMPLE_FMT_FLT, rate_, const_cast<AVChannelLayout*>(&sound.ch_layout),
                                           static_cast<AVSampleFormat>(sound.format), sound.sample_rate, 0, nullptr);
    av_channel_layout_uninit(&output);
    if (result < 0 || swr_init(resampler_) < 0) {
      swr_free(&resampler_);
      return {};
    }
    inputRate_ = sound.sample_rate;
    inputFormat_ = sound.format;
    inputChannels_ = sound.ch_layout.nb_channels;
  }
  // The room covers the new samples at the output rate plus any the context still holds from
  // earlier frames, so nothing is cut short.
  const int room = swr_get_out_samples(resampler_, sound.nb_samples);
  if (room <= 0) return {};
  std::vector<float> samples(static_cast<std::size_t>(room) * channels_);
  auto* out = reinterpret_cast<std::uint8_t*>(samples.data());
  const int made = swr_convert(resampler_, &out, room, const_cast<const std::uint8_t**>(sound.extended_data),
                               sound.nb_samples);
  if (made < 0) return {};
  // Trimmed to the frames actually made, which can be fewer than the room.
  samples.resize(static_cast<std::size_t>(made) * channels_);
  return samples;
}

}  // namespace pf
