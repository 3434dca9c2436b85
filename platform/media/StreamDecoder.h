#pragma once
// Decodes the packets of one stream (video or audio) into frames with the codec its parameters name.
// Used on one thread at a time.

#include <cstdint>
#include <memory>
#include <string>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct AVStream;

namespace pf {

class StreamDecoder {
 public:
  // The most pixels a movie's picture may have: a little more than 4K, whose pictures the player
  // plays within its memory budget.
  static constexpr std::int64_t kMaxPicturePixels = 4096LL * 2304;

  // nullptr with *error when no decoder of the stream's codec is at hand or it cannot start. start:
  // the container's start in the stream's time base, where frame times count from. threads: 0 for as
  // many as the machine has.
  static std::unique_ptr<StreamDecoder> open(const AVStream& stream, std::int64_t start, std::string* error,
                                             int threads = 0);
  ~StreamDecoder();
  StreamDecoder(const StreamDecoder&) = delete;
  StreamDecoder& operator=(const StreamDecoder&) = delete;

  // A packet of the stream, or nullptr at its end to drain the frames held back.
  bool send(const AVPacket* packet);
  enum class Result { Frame, NeedsPacket, End, Failed };
  Result receive(AVFrame* frame);
  // Forgets what it holds (after a seek).
  void flush();
  // A frame's time in seconds from the container's start.
  double secondsOf(const AVFrame& frame) const;
  const std::string& error() const { return error_; }
  const AVCodecContext& context() const { return *context_; }

 private:
  StreamDecoder(const AVStream& stream, std::int64_t start);

  AVCodecContext* context_ = nullptr;
  double timeBase_ = 0;
  std::int64_t start_ = 0;
  std::string error_;
};

}  // namespace pf
