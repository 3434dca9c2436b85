/*
 * Builds animated pictures. GIF bytes are decoded into per-frame bitmaps at the main screen's
 * scale. GIFs in the bundle are looked up by name, trying the @2x file first on high-scale screens
 * and falling back to an ordinary named image. To scale and crop, every frame is redrawn into a
 * canvas of the target size.
 */
#include "ui/webimage/ImageGif.h"

#include <algorithm>
#include <vector>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileContents.h"
#include "platform/graphics/GifDecoder.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/application/Screen.h"

namespace ui {

namespace {

// A missing path or an unreadable file gives nullptr, so the caller moves on to its next
// candidate.
std::shared_ptr<const pf::Image> animatedGifAtPath(const std::optional<std::string>& path) {
  if (!path) return nullptr;
  const auto bytes = pf::fileData(*path);
  if (!bytes) return nullptr;
  return ImageGif::sd_animatedGIFWithData(*bytes);
}

}  // namespace

std::shared_ptr<const pf::Image> ImageGif::sd_animatedGIFWithData(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return nullptr;
  const std::optional<pf::GifAnimation> animation = pf::GifDecoder::decode(bytes);
  if (!animation || animation->frames.empty()) return nullptr;
  const double scale = pf::Screen::mainScreen().scale();
  std::vector<std::shared_ptr<const pf::Image>> frames;
  for (const auto& frame : animation->frames) frames.push_back(pf::Image::withBitmap(frame, scale));
  return pf::Image::animated(std::move(frames), animation->duration());
}

std::shared_ptr<const pf::Image> ImageGif::sd_animatedGIFNamed(const std::string& name) {
  const double scale = pf::Screen::mainScreen().scale();
  const auto bundle = pf::Bundle::mainBundle();
  if (scale > 1.0) {
    // Any scale above 1, 3 included, tries the @2x file first.
    if (auto image = animatedGifAtPath(bundle->pathForResource(name + "@2x", "gif"))) return image;
  }
  if (auto image = animatedGifAtPath(bundle->pathForResource(name, "gif"))) return image;
  // The last fallback is an ordinary named image, not a GIF.
  return pf::Image::named(name, scale);
}

std::shared_ptr<const pf::Image> ImageGif::sd_animatedImageByScalingAndCroppingToSize(
    const std::shared_ptr<const pf::Image>& image, pf::Size size) {
  if (!image) return nullptr;
  const pf::Size own = image->size();
  // A picture already at the target size, or any zero dimension, returns the input unchanged; this
  // also prevents division by zero.
  if ((own.width == size.width && own.height == size.height) || size.width == 0 || size.height == 0 ||
      own.width == 0 || own.height == 0) {
    return image;
  }
  const double widthFactor = size.width / own.width;
  const double heightFactor = size.height / own.height;
  // The larger factor makes the picture cover the target. For 100×50 into 60×60, the factors are
  // 0.6 and 1.2, so the picture becomes 120×60 with origin.x at -30, cropping 30 points on each
  // side.
  const double factor = std::max(widthFactor, heightFactor);
  const pf::Size scaled{own.width * factor, own.height * factor};
  pf::Point origin{0, 0};
  if (widthFactor > heightFactor) origin.y = (size.height - scaled.height) * 0.5;
  if (heightFactor > widthFactor) origin.x = (size.width - scaled.width) * 0.5;
  const auto canvas = pf::ImageContext::create(size, false, pf::Screen::mainScreen().scale());
  // If no canvas can be made, the unscaled input is returned.
  if (!canvas) return image;
  std::vector<std::shared_ptr<const pf::Image>> frames;
  const std::vector<std::shared_ptr<const pf::Image>> sources =
      image->images().empty() ? std::vector<std::shared_ptr<const pf::Image>>{image} : image->images();
  for (const auto& frame : sources) {
    // The canvas is not cleared between frames, as the frames of a GIF build on each other.
    frame->draw(canvas->context(), pf::Rect{origin, scaled});
    frames.push_back(canvas->image());
  }
  return pf::Image::animated(std::move(frames), image->duration());
}

}  // namespace ui
