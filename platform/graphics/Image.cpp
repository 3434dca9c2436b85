/*
 * Builds images from bitmaps, encoded bytes, files and bundle resources, and draws them into a
 * GraphicsContext. Encoded bytes are sniffed as PNG, then JPEG, then GIF, and a GIF with several
 * frames becomes an animated image whose own bitmap and scale are its first frame's. named() keeps
 * a process-wide cache keyed by bundle path, name and a 1x/2x bucket, and records names it could
 * not find for takeNamedMisses(). An image with cap insets is drawn as a three-by-three grid: the
 * corners keep their size while the edges and centre are stretched or tiled.
 */
#include "platform/graphics/Image.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileContents.h"
#include "platform/graphics/DecodedPixels.h"
#include "platform/graphics/GifDecoder.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PngCodec.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <utility>

namespace pf {

// A null bitmap gives no image, and a scale of zero or below falls back to 1.
std::shared_ptr<Image> Image::withBitmap(std::shared_ptr<const Bitmap> bitmap, double scale) {
  if (!bitmap) return nullptr;
  auto image = std::shared_ptr<Image>(new Image);
  image->bitmap_ = std::move(bitmap);
  image->scale_ = scale > 0 ? scale : 1;
  return image;
}

std::shared_ptr<Image> Image::animated(std::vector<std::shared_ptr<const Image>> frames, double duration) {
  // Null frames are dropped before the emptiness check, so a list holding only nulls gives
  // nullptr.
  std::erase(frames, nullptr);
  if (frames.empty()) return nullptr;
  auto image = std::shared_ptr<Image>(new Image);
  image->bitmap_ = frames.front()->bitmap_;
  image->scale_ = frames.front()->scale_;
  image->frames_ = std::move(frames);
  image->duration_ = duration;
  return image;
}

namespace {

// Adds the bitmap's byte size, stride times height, to DecodedPixels and passes the bitmap on
// unchanged; for example, stride 400 and height 100 add 40000.
std::shared_ptr<const Bitmap> imageCountDecoded(std::shared_ptr<const Bitmap> bitmap) {
  if (bitmap) DecodedPixels::add(std::uint64_t(bitmap->stride()) * std::uint64_t(bitmap->height()));
  return bitmap;
}

}  // namespace

std::shared_ptr<Image> Image::withData(std::span<const std::uint8_t> bytes, double scale) {
  // A decode that fails yields a null bitmap, which withBitmap turns into nullptr; bytes matching
  // none of the three formats also give nullptr.
  if (PngCodec::looksLikePng(bytes)) return withBitmap(imageCountDecoded(PngCodec::decode(bytes)), scale);
  if (JpegCodec::looksLikeJpeg(bytes)) return withBitmap(imageCountDecoded(JpegCodec::decode(bytes)), scale);
  if (!GifDecoder::looksLikeGif(bytes)) return nullptr;
  auto animation = GifDecoder::decode(bytes);
  if (!animation) return nullptr;
  for (const auto& frame : animation->frames) imageCountDecoded(frame);
  // A GIF with one frame becomes a plain image rather than an animation.
  if (animation->frames.size() == 1) return withBitmap(animation->frames.front(), scale);
  std::vector<std::shared_ptr<const Image>> frames;
  for (auto& frame : animation->frames) frames.push_back(withBitmap(frame, scale));
  return animated(std::move(frames), animation->duration());
}

std::shared_ptr<Image> Image::withContentsOfFile(const std::string& path) {
  const auto bytes = fileData(path);
  if (!bytes) return nullptr;
  return withData(*bytes, scaleForFileName(path));
}

namespace {

std::mutex& imageNamedMutex() {
  static std::mutex mutex;
  return mutex;
}

// Guarded by imageNamedMutex().
std::vector<std::string>& imageNamedMisses() {
  static std::vector<std::string> misses;
  return misses;
}

// Once the list holds this many names, further misses are not recorded until takeNamedMisses
// empties it.
constexpr std::size_t kImageNamedMissesKept = 256;

}  // namespace

std::vector<std::string> Image::takeNamedMisses() {
  std::lock_guard lock(imageNamedMutex());
  return std::exchange(imageNamedMisses(), {});
}

std::shared_ptr<Image> Image::named(const std::string& name, double screenScale) {
  std::mutex& mutex = imageNamedMutex();
  static std::map<std::string, std::shared_ptr<Image>> cache;
  // Every screen scale of 2 or more shares the "\n2" bucket, so 2.0 and 3.0 hit the same entry.
  const std::string key = Bundle::mainBundle()->bundlePath() + "\n" + name + (screenScale >= 2 ? "\n2" : "\n1");
  {
    std::lock_guard lock(mutex);
    if (const auto it = cache.find(key); it != cache.end()) return it->second;
  }
  // Loading runs outside the lock, so two threads may load the same key; emplace keeps the first
  // entry and both callers return it. Failed lookups are not cached and are retried on each call.
  auto image = namedUnkept(name, screenScale);
  if (!image) return nullptr;
  std::lock_guard lock(mutex);
  return cache.emplace(key, std::move(image)).first->second;
}

std::shared_ptr<Image> Image::namedUnkept(const std::string& name, double screenScale) {
  const auto bundle = Bundle::mainBundle();
  std::string stem = name, type = "png";
  const auto dot = name.find_last_of('.');
  // The extension is split off only when the dot is not the first character and no slash follows
  // it, so ".hidden" and "a.b/c" keep the whole name with type "png".
  if (dot != std::string::npos && dot > 0 && name.find('/', dot) == std::string::npos) {
    stem = name.substr(0, dot);
    type = name.substr(dot + 1);
  }
  std::vector<std::string> candidates = {stem};
  // For example, "icon" at screen scale 2 tries "icon@2x" and then "icon", while at scale 1 it
  // tries "icon" first. A stem that already ends in "@2x" is tried alone.
  if (!stem.ends_with("@2x"))
    candidates.insert(screenScale >= 2 ? candidates.begin() : candidates.end(), stem + "@2x");
  for (const std::string& candidate : candidates) {
    const auto path = bundle->pathForResource(candidate, type);
    if (!path) continue;
    if (auto image = withContentsOfFile(*path)) return image;
  }
  std::lock_guard lock(imageNamedMutex());
  auto& misses = imageNamedMisses();
  // Each missing name is stored once, and only while the list is below its cap.
  if (misses.size() < kImageNamedMissesKept && std::find(misses.begin(), misses.end(), name) == misses.end())
    misses.push_back(name);
  return nullptr;
}

double Image::scaleForFileName(std::string_view path) {
  const auto slash = path.find_last_of('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.find_last_of('.');
  if (dot != std::string_view::npos) name = name.substr(0, dot);
  return name.ends_with("@2x") ? 2 : 1;
}

Size Image::size() const {
  // A 200 by 100 pixel bitmap at scale 2 measures 100 by 50 points.
  return {bitmap_->width() / scale_, bitmap_->height() / scale_};
}

std::shared_ptr<Image> Image::withScale(double scale) const {
  auto image = std::shared_ptr<Image>(new Image(*this));
  image->scale_ = scale > 0 ? scale : 1;
  // Each frame is replaced by a rescaled copy, while the copied image keeps the same bitmap.
  for (auto& frame : image->frames_) frame = frame->withScale(scale);
  return image;
}

std::shared_ptr<Image> Image::resizable(EdgeInsets capInsets, ImageResizingMode mode) const {
  auto image = std::shared_ptr<Image>(new Image(*this));
  // Negative insets are clamped to zero.
  image->capInsets_ = {std::max(capInsets.top, 0.0), std::max(capInsets.left, 0.0),
                       std::max(capInsets.bottom, 0.0), std::max(capInsets.right, 0.0)};
  image->resizingMode_ = mode;
  return image;
}

std::optional<std::vector<std::uint8_t>> Image::jpegData(double quality) const {
  return JpegCodec::encode(*bitmap_, quality);
}

std::optional<std::vector<std::uint8_t>> Image::pngData() const {
  return PngCodec::encode(*bitmap_);
}

namespace {

// One of the nine pieces of a resizable picture: a source rect in pixels and a target rect in points.
void drawPiece(GraphicsContext& context, const Bitmap& bitmap, const Rect& source, const Rect& target,
               bool tile, double scale) {
  // Pieces become empty when the caps take up the whole width or height, and such pieces are
  // skipped.
  if (source.isEmpty() || target.isEmpty()) return;
  auto piece = bitmap.cropped(static_cast<int>(source.minX()), static_cast<int>(source.minY()),
                              static_cast<int>(source.width()), static_cast<int>(source.height()));
  if (!piece) return;
  if (!tile) {
    context.drawBitmap(*piece, target);
    return;
  }
  // The tile size in points is the piece's pixel size divided by the scale.
  context.drawTiledBitmap(*piece, target, {piece->width() / scale, piece->height() / scale});
}

}  // namespace

void Image::draw(GraphicsContext& context, const Rect& rect) const {
  const EdgeInsets caps = capInsets_;
  if (caps == EdgeInsets{}) {
    context.drawBitmap(*bitmap_, rect);
    return;
  }
  const Rect r = rect.standardized();
  const double s = scale_;
  const double pw = bitmap_->width(), ph = bitmap_->height();
  // Columns and rows in pixels of the source and points of the target; caps never overlap.
  const double left = std::min(caps.left, r.width()), right = std::min(caps.right, r.width() - left);
  const double top = std::min(caps.top, r.height()), bottom = std::min(caps.bottom, r.height() - top);
  // Caps are given in points and converted to pixels by rounding. With a width of 60 pixels, scale
  // 2 and caps of 10, the columns are {0, 20, 40, 60}.
  const double sx[] = {0, std::round(caps.left * s), std::round(pw - caps.right * s), pw};
  const double sy[] = {0, std::round(caps.top * s), std::round(ph - caps.bottom * s), ph};
  const double tx[] = {r.minX(), r.minX() + left, r.maxX() - right, r.maxX()};
  const double ty[] = {r.minY(), r.minY() + top, r.maxY() - bottom, r.maxY()};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      const Rect source(sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]);
      const Rect target(tx[col], ty[row], tx[col + 1] - tx[col], ty[row + 1] - ty[row]);
      // Only the edge and centre pieces can tile, and the corners are always stretched.
      const bool middle = row == 1 || col == 1;
      drawPiece(context, *bitmap_, source, target, middle && resizingMode_ == ImageResizingMode::tile, s);
    }
  }
}

void Image::draw(GraphicsContext& context, Point at) const {
  draw(context, Rect(at, size()));
}

void Image::draw(GraphicsContext& context, const Rect& bounds, ContentMode mode) const {
  // The clip cuts off whatever the content-mode rect places outside the bounds, and the save and
  // restore confine that clip to this call.
  context.saveGState();
  context.clip(bounds);
  draw(context, contentRect(mode, size(), bounds));
  context.restoreGState();
}

}  // namespace pf
