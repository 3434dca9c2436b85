#pragma once
// Turns a decoded picture into the drawing layer's pixels (premultiplied native ARGB) at a given size,
// scaling as it converts. Keeps its scaler between frames of the same shape. One thread at a time.

#include <memory>

struct AVFrame;
struct SwsContext;

namespace pf {

class Bitmap;

class FrameConverter {
 public:
  FrameConverter() = default;
  ~FrameConverter();
  FrameConverter(const FrameConverter&) = delete;
  FrameConverter& operator=(const FrameConverter&) = delete;

  // nullptr for an empty size, one beyond the pixel budget, or a picture the scaler cannot read.
  std::shared_ptr<Bitmap> convert(const AVFrame& picture, int width, int height);

 private:
  SwsContext* scaler_ = nullptr;
};

}  // namespace pf
