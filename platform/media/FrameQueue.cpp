/*
 * Frames are pushed at the back in time order, and takeDue drains from the front every frame whose
 * time has come but returns only the latest, so frames the clock has passed are skipped.
 */
#include "platform/media/FrameQueue.h"

#include <algorithm>

namespace pf {

std::optional<VideoFrame> FrameQueue::takeDue(double seconds) {
  std::optional<VideoFrame> due;
  while (!frames_.empty() && frames_.front().seconds <= seconds + kTolerance) {
    due = std::move(frames_.front());
    frames_.pop_front();
  }
  return due;
}

bool FrameQueue::anyAwaitsSize() const {
  return std::any_of(frames_.begin(), frames_.end(), [](const VideoFrame& frame) { return frame.awaitsSize; });
}

std::vector<VideoFrame> FrameQueue::awaitingSize() const {
  std::vector<VideoFrame> waiting;
  for (const VideoFrame& frame : frames_)
    if (frame.awaitsSize) waiting.push_back(frame);
  return waiting;
}

void FrameQueue::setReady(const AVFrame* picture, std::shared_ptr<const Bitmap> ready) {
  for (VideoFrame& frame : frames_) {
    // Matched by the AVFrame's address: a frame taken or cleared meanwhile finds no match.
    if (frame.picture.get() != picture) continue;
    frame.ready = std::move(ready);
    frame.awaitsSize = false;
    return;
  }
}

}  // namespace pf
