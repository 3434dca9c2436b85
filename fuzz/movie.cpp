// Any bytes read as a movie file: the container opened, its video and sound decoded for a bounded
// number of packets (with a seek to the middle), pictures converted to pixels and sound to samples; a
// file of sound alone with its cover picture decoded too.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/graphics/Bitmap.h"
#include "platform/media/AudioConverter.h"
#include "platform/media/Demuxer.h"
#include "platform/media/FrameConverter.h"
#include "platform/media/MediaSource.h"
#include "platform/media/StreamDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

class MemorySource : public pf::MediaSource {
 public:
  MemorySource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  long long readAt(std::int64_t offset, std::uint8_t* buffer, std::size_t size) override {
    if (offset < 0 || static_cast<std::size_t>(offset) >= size_) return 0;
    const std::size_t count = std::min(size, size_ - static_cast<std::size_t>(offset));
    std::memcpy(buffer, data_ + offset, count);
    return static_cast<long long>(count);
  }
  std::optional<std::int64_t> size() const override { return static_cast<std::int64_t>(size_); }
  bool isStream() const override { return false; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

constexpr int kPacketsPerPass = 60;
// Pixels decoded per pass: a few pictures of the largest size the player shows. Played, pictures come
// at the movie's pace; here a few kilobytes of tiny packets could each ask for a 4K picture, and the
// time limit per input is for work no movie needs.
constexpr std::int64_t kPixelsPerPass = 4 * pf::StreamDecoder::kMaxPicturePixels;

void decodeSome(pf::Demuxer& demuxer, pf::StreamDecoder* video, pf::StreamDecoder* sound) {
  pf::FrameConverter pictures;
  pf::AudioConverter samples(22050, 2);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  std::int64_t pixels = 0;
  for (int n = 0; n < kPacketsPerPass && pixels < kPixelsPerPass && demuxer.read(packet) == pf::Demuxer::Read::Packet;
       ++n) {
    pf::StreamDecoder* decoder = packet->stream_index == demuxer.videoStream() ? video
                                 : packet->stream_index == demuxer.audioStream() ? sound
                                                                                   : nullptr;
    if (decoder && decoder->send(packet)) {
      while (decoder->receive(frame) == pf::StreamDecoder::Result::Frame) {
        (void)decoder->secondsOf(*frame);
        if (decoder == video) {
          pixels += static_cast<std::int64_t>(frame->width) * frame->height;
          pictures.convert(*frame, 48, 27);
        } else {
          samples.convert(*frame);
        }
        av_frame_unref(frame);
      }
    }
    av_packet_unref(packet);
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (av_log_set_level(AV_LOG_QUIET), true);
  (void)quiet;
  MemorySource source(data, size);
  pf::Demuxer demuxer(source);
  if (!demuxer.open()) return 0;
  std::string error;
  std::unique_ptr<pf::StreamDecoder> video;
  if (const AVStream* stream = demuxer.stream(demuxer.videoStream())) {
    video = pf::StreamDecoder::open(*stream, demuxer.startIn(*stream), &error, 1);
    if (!video) return 0;
  }
  std::unique_ptr<pf::StreamDecoder> sound;
  if (const AVStream* stream = demuxer.stream(demuxer.audioStream()))
    sound = pf::StreamDecoder::open(*stream, demuxer.startIn(*stream), &error, 1);
  if (const AVStream* stream = demuxer.stream(demuxer.coverStream()); stream && stream->attached_pic.size > 0) {
    if (auto cover = pf::StreamDecoder::open(*stream, 0, &error, 1)) {
      AVFrame* frame = av_frame_alloc();
      if (cover->send(&stream->attached_pic) && cover->send(nullptr) &&
          cover->receive(frame) == pf::StreamDecoder::Result::Frame)
        pf::FrameConverter().convert(*frame, 48, 27);
      av_frame_free(&frame);
    }
  }
  decodeSome(demuxer, video.get(), sound.get());
  if (demuxer.seek(demuxer.duration() / 2)) {
    if (video) video->flush();
    if (sound) sound->flush();
    decodeSome(demuxer, video.get(), sound.get());
  }
  return 0;
}
