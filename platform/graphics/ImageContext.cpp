/*
 * Makes a canvas whose bitmap is the size in points times the scale, wraps it in a GraphicsContext
 * for drawing, and turns the pixels into pictures. image() leaves the canvas usable, while
 * finish() consumes the canvas and hands its bitmap to the picture. fits() and create() round
 * sizes the same way, so a size that fits is the size create allocates.
 */
#include "platform/graphics/ImageContext.h"

#include <cmath>

namespace pf {

bool ImageContext::fits(Size size, double scale) {
  // The negated comparisons also turn away NaN sizes and scales, which a plain `<= 0` test would
  // let through.
  if (!(scale > 0) || !(size.width > 0) || !(size.height > 0)) return false;
  // Partial pixels round up: 10.5 points at scale 2 is 21 pixels. The cap at 1e12 keeps a huge
  // double from overflowing the cast.
  const double w = std::ceil(size.width * scale), h = std::ceil(size.height * scale);
  return Bitmap::fitsBudget(static_cast<std::int64_t>(std::min(w, 1e12)),
                            static_cast<std::int64_t>(std::min(h, 1e12)));
}

std::unique_ptr<ImageContext> ImageContext::create(Size size, bool opaque, double scale) {
  if (!fits(size, scale)) return nullptr;
  const double w = std::ceil(size.width * scale), h = std::ceil(size.height * scale);
  auto bitmap = Bitmap::create(static_cast<int>(w), static_cast<int>(h));
  if (!bitmap) return nullptr;
  // Opaque canvases start as black at full alpha; others keep the bitmap's initial pixels.
  if (opaque)
    for (int y = 0; y < bitmap->height(); ++y)
      for (int x = 0; x < bitmap->width(); ++x) bitmap->setPixel(x, y, {0, 0, 0, 255});
  return std::unique_ptr<ImageContext>(new ImageContext(std::move(bitmap), scale));
}

ImageContext::ImageContext(std::shared_ptr<Bitmap> bitmap, double scale)
    : context_(std::make_unique<GraphicsContext>(std::move(bitmap), scale)) {}

std::shared_ptr<Image> ImageContext::image() const {
  const auto& bitmap = context_->bitmap();
  // Crops to the whole bitmap rather than passing the context's bitmap itself, as finish() does.
  return Image::withBitmap(bitmap->cropped(0, 0, bitmap->width(), bitmap->height()), context_->scale());
}

std::shared_ptr<Image> ImageContext::finish(std::unique_ptr<ImageContext> canvas) {
  if (!canvas) return nullptr;
  auto bitmap = canvas->context_->bitmap();
  const double scale = canvas->context_->scale();
  // The canvas and its context are destroyed before the picture is made, so nothing can draw into
  // the bitmap the picture then holds.
  canvas.reset();
  return Image::withBitmap(std::move(bitmap), scale);
}

}  // namespace pf
