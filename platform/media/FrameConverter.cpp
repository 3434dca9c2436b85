/*
 * Scales and converts a decoded picture into a new Bitmap of the requested size as BGRA bytes,
 * through one swscale context that sws_getCachedContext reuses while the source size, source
 * format and target size stay the same and rebuilds otherwise.
 */
#include "platform/media/FrameConverter.h"

#include "platform/graphics/Bitmap.h"

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace pf {

FrameConverter::~FrameConverter() { sws_freeContext(scaler_); }

std::shared_ptr<Bitmap> FrameConverter::convert(const AVFrame& picture, int width, int height) {
  if (picture.width <= 0 || picture.height <= 0) return nullptr;
  auto bitmap = Bitmap::create(width, height);
  if (!bitmap) return nullptr;
  // Native-endian ARGB words are BGRA bytes on the little-endian machines this runs on.
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
  scaler_ = sws_getCachedContext(scaler_, picture.width, picture.height, static_cast<AVPixelFormat>(picture.format),
                                 width, height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!scaler_) return nullptr;
  std::uint8_t* planes[4] = {bitmap->data(), nullptr, nullptr, nullptr};
  int strides[4] = {bitmap->stride(), 0, 0, 0};
  // sws_scale returns the rows it wrote; fewer than the full target height counts as failure, and
  // the bitmap is dropped.
  if (sws_scale(scaler_, picture.data, picture.linesize, 0, picture.height, planes, strides) != height) return nullptr;
  return bitmap;
}

}  // namespace pf
