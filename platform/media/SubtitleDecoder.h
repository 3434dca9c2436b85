#pragma once
// Turns the packets of a text subtitle track inside a movie into caption cues, timed from the
// container's start. Used on one thread at a time.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/media/Captions.h"

struct AVCodecContext;
struct AVPacket;
struct AVStream;

namespace pf {

class SubtitleDecoder {
 public:
  // nullptr when no decoder of the track's codec is at hand.
  static std::unique_ptr<SubtitleDecoder> open(const AVStream& stream, std::int64_t start);
  ~SubtitleDecoder();
  SubtitleDecoder(const SubtitleDecoder&) = delete;
  SubtitleDecoder& operator=(const SubtitleDecoder&) = delete;

  // The cues the packet holds; none for a packet that does not decode.
  std::vector<Captions::Cue> decode(AVPacket& packet);

 private:
  SubtitleDecoder() = default;

  AVCodecContext* context_ = nullptr;
  double timeBase_ = 0;
  std::int64_t start_ = 0;
};

}  // namespace pf
