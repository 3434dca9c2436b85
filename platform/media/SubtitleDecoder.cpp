/*
 * Opens a libavcodec subtitle decoder for one stream and turns each decoded packet into at most
 * one caption cue, timed in seconds from the container's start. open must succeed before decode is
 * called, and the destructor frees the codec context that open allocated.
 */
#include "platform/media/SubtitleDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace pf {

namespace {

// A cue without an end of its own shows this long.
constexpr double kOpenCueSeconds = 4;

}  // namespace

std::unique_ptr<SubtitleDecoder> SubtitleDecoder::open(const AVStream& stream, std::int64_t start) {
  const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
  if (!codec) return nullptr;
  std::unique_ptr<SubtitleDecoder> decoder(new SubtitleDecoder());
  decoder->context_ = avcodec_alloc_context3(codec);
  // Returning here destroys the partly built decoder, and its destructor frees any context already
  // allocated.
  if (!decoder->context_ || avcodec_parameters_to_context(decoder->context_, stream.codecpar) < 0) return nullptr;
  decoder->context_->pkt_timebase = stream.time_base;
  if (avcodec_open2(decoder->context_, codec, nullptr) < 0) return nullptr;
  decoder->timeBase_ = av_q2d(stream.time_base);
  decoder->start_ = start;
  return decoder;
}

SubtitleDecoder::~SubtitleDecoder() { avcodec_free_context(&context_); }

std::vector<Captions::Cue> SubtitleDecoder::decode(AVPacket& packet) {
  std::vector<Captions::Cue> cues;
  if (packet.pts == AV_NOPTS_VALUE) return cues;
  AVSubtitle subtitle{};
  int got = 0;
  if (avcodec_decode_subtitle2(context_, &subtitle, &got, &packet) < 0 || !got) return cues;
  // Example: with a time base of 1/1000, pts 5000 and start 1000, the cue starts at 4 seconds.
  const double start = static_cast<double>(packet.pts - start_) * timeBase_;
  const double length = packet.duration > 0 ? static_cast<double>(packet.duration) * timeBase_ : kOpenCueSeconds;
  std::string text;
  for (unsigned i = 0; i < subtitle.num_rects; ++i) {
    const AVSubtitleRect& rect = *subtitle.rects[i];
    // ASS rectangles give their dialogue text and plain-text ones give their text. A rectangle
    // with neither yields an empty line and is skipped, and the lines that remain are joined with
    // newlines.
    const std::string line = rect.ass ? Captions::dialogueText(rect.ass) : rect.text ? std::string(rect.text) : "";
    if (line.empty()) continue;
    if (!text.empty()) text += '\n';
    text += line;
  }
  avsubtitle_free(&subtitle);
  if (!text.empty()) cues.push_back({start, start + length, std::move(text)});
  return cues;
}

}  // namespace pf
