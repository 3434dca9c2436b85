/*
 * Wraps a libavcodec decoder for one stream. open checks that a decoder exists and that video
 * pictures fit under kMaxPicturePixels, then configures and starts the context. send and receive
 * pass through the send/receive decoding calls and record any failure in error_. secondsOf turns a
 * frame's timestamp into seconds counted from start.
 */
#include "platform/media/StreamDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

namespace pf {

namespace {

std::string decoderError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

}  // namespace

StreamDecoder::StreamDecoder(const AVStream& stream, std::int64_t start)
    : timeBase_(av_q2d(stream.time_base)), start_(start) {}

StreamDecoder::~StreamDecoder() { avcodec_free_context(&context_); }

std::unique_ptr<StreamDecoder> StreamDecoder::open(const AVStream& stream, std::int64_t start,
                                                   std::string* error, int threads) {
  const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
  if (!codec) {
    const char* name = avcodec_get_name(stream.codecpar->codec_id);
    *error = std::string("no decoder for the codec ") + (name ? name : "unknown");
    return nullptr;
  }
  const AVCodecParameters& given = *stream.codecpar;
  // The product is taken in 64 bits so that a huge width times height cannot overflow int.
  if (given.codec_type == AVMEDIA_TYPE_VIDEO &&
      static_cast<std::int64_t>(given.width) * given.height > kMaxPicturePixels) {
    *error = "the movie's pictures are " + std::to_string(given.width) + "x" + std::to_string(given.height) +
             ", larger than the player shows";
    return nullptr;
  }
  std::unique_ptr<StreamDecoder> decoder(new StreamDecoder(stream, start));
  decoder->context_ = avcodec_alloc_context3(codec);
  if (!decoder->context_) {
    *error = "out of memory";
    // Returning nullptr drops the decoder, and its destructor frees the context; the same holds
    // for the failure below.
    return nullptr;
  }
  int result = avcodec_parameters_to_context(decoder->context_, stream.codecpar);
  if (result >= 0) {
    // pkt_timebase gives the decoder the stream's time base, so that it can interpret packet
    // timestamps.
    decoder->context_->pkt_timebase = stream.time_base;
    decoder->context_->thread_count = threads;
    // The decoder refuses larger pictures itself, also when a stream changes size.
    if (given.codec_type == AVMEDIA_TYPE_VIDEO) decoder->context_->max_pixels = kMaxPicturePixels;
    result = avcodec_open2(decoder->context_, codec, nullptr);
  }
  if (result < 0) {
    *error = std::string("the ") + codec->name + " decoder cannot start: " + decoderError(result);
    return nullptr;
  }
  return decoder;
}

bool StreamDecoder::send(const AVPacket* packet) {
  const int result = avcodec_send_packet(context_, packet);
  // AVERROR_EOF from sending means the decoder is already being drained, so it counts as success.
  if (result >= 0 || result == AVERROR_EOF) return true;
  error_ = "a packet cannot be decoded: " + decoderError(result);
  return false;
}

StreamDecoder::Result StreamDecoder::receive(AVFrame* frame) {
  const int result = avcodec_receive_frame(context_, frame);
  if (result >= 0) return Result::Frame;
  // EAGAIN means more packets must be sent before another frame can come out.
  if (result == AVERROR(EAGAIN)) return Result::NeedsPacket;
  if (result == AVERROR_EOF) return Result::End;
  error_ = "a frame cannot be decoded: " + decoderError(result);
  return Result::Failed;
}

// Drops the frames and state buffered inside the decoder, such as those from before a seek.
void StreamDecoder::flush() { avcodec_flush_buffers(context_); }

// The best-effort stamp is used first, then pts, then 0. With a stamp of 9000, a start of 0 and a
// time base of 1/90000, the result is 0.1 seconds.
double StreamDecoder::secondsOf(const AVFrame& frame) const {
  std::int64_t stamp = frame.best_effort_timestamp;
  if (stamp == AV_NOPTS_VALUE) stamp = frame.pts;
  if (stamp == AV_NOPTS_VALUE) return 0;
  return (static_cast<double>(stamp) - static_cast<double>(start_)) * timeBase_;
}

}  // namespace pf
