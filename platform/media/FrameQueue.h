#pragma once
// The decoded pictures waiting to be shown, in time order, at most a few of them: the decoder waits
// while it is full, the screen takes the one due at its time. Not locked: its owner guards it.

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>

struct AVFrame;

namespace pf {

class Bitmap;

struct VideoFrame {
  std::shared_ptr<const AVFrame> picture;
  double seconds = 0;
  // The picture as the screen shows it (scaled, turned), made on the decoding thread; null when it
  // was not, and the view converts it.
  std::shared_ptr<const Bitmap> ready = {};
};

class FrameQueue {
 public:
  // Frames a millisecond late still count as due: frame times and clock ticks are sums of fractions.
  static constexpr double kTolerance = 1e-3;

  explicit FrameQueue(std::size_t capacity) : capacity_(capacity) {}

  bool hasRoom() const { return frames_.size() < capacity_; }
  void setCapacity(std::size_t capacity) { capacity_ = capacity; }
  bool empty() const { return frames_.empty(); }
  std::size_t size() const { return frames_.size(); }
  void push(VideoFrame frame) { frames_.push_back(std::move(frame)); }
  // The last frame due at the time, taken with those before it; nullopt when none is due yet.
  std::optional<VideoFrame> takeDue(double seconds);
  void clear() { frames_.clear(); }

 private:
  std::size_t capacity_;
  std::deque<VideoFrame> frames_;
};

}  // namespace pf
