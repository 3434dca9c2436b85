#include "platform/media/FrameQueue.h"

namespace pf {

std::optional<VideoFrame> FrameQueue::takeDue(double seconds) {
  std::optional<VideoFrame> due;
  while (!frames_.empty() && frames_.front().seconds <= seconds + kTolerance) {
    due = std::move(frames_.front());
    frames_.pop_front();
  }
  return due;
}

}  // namespace pf
