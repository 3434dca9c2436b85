#pragma once
// The decoded pictures waiting to be shown, in time order, at most a few of them: the decoder waits
// while it is full, the screen takes the one due at its time. Not locked: its owner guards it.

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

struct AVFrame;

namespace pf {

class Bitmap;

struct VideoFrame {
  std::shared_ptr<const AVFrame> picture;
  double seconds = 0;
  // The picture as the screen shows it (scaled, turned), made on the decoding thread; null when it
  // was not, and the view converts it.
  std::shared_ptr<const Bitmap> ready = {};
  // Made before the screen's size was known: the decoding makes it ready once it is.
  bool awaitsSize = false;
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
  bool anyAwaitsSize() const;
  // Copies of the frames still waiting for the screen's size, to be made ready off the lock.
  std::vector<VideoFrame> awaitingSize() const;
  // Gives a waiting picture what was made of it (null leaves it to the view); nothing when the
  // picture has been taken or dropped meanwhile.
  void setReady(const AVFrame* picture, std::shared_ptr<const Bitmap> ready);

 private:
  std::size_t capacity_;
  std::deque<VideoFrame> frames_;
};

}  // namespace pf
