/*
 * Bitmap pixel storage and access. Construction takes memory from the spare store when it has a
 * block of the right size, else allocates, and the FreePixels deleter hands the block back to that
 * store. Single-pixel reads and writes convert between straight and premultiplied alpha. The scans
 * over whole rows find opacity, the painted area and crops.
 */
#include "platform/graphics/Bitmap.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <numeric>

#include "platform/graphics/PixelMemory.h"
#include "platform/graphics/SparePixels.h"

namespace pf {

namespace {

std::uint32_t* row(std::uint8_t* data, int stride, int y) {
  return reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(stride) * y);
}

}  // namespace

bool Bitmap::fitsBudget(std::int64_t width, std::int64_t height, std::int64_t frames) {
  if (width <= 0 || height <= 0 || frames <= 0) return false;
  if (width > kMaxPixels || height > kMaxPixels) return false;
  // Dividing the budget by the frame count avoids multiplying three large numbers. For example,
  // 5000 by 4000 is 20 000 000 pixels: two frames fit (budget 20 000 000 each), three do not (13
  // 333 333).
  return width * height <= kMaxPixels / frames;
}

std::shared_ptr<Bitmap> Bitmap::create(int width, int height) {
  if (!fitsBudget(width, height)) return nullptr;
  return std::shared_ptr<Bitmap>(new Bitmap(width, height, true));
}

std::shared_ptr<Bitmap> Bitmap::createUncleared(int width, int height) {
  if (!fitsBudget(width, height)) return nullptr;
  return std::shared_ptr<Bitmap>(new Bitmap(width, height, false));
}

Bitmap::Bitmap(int width, int height, bool cleared)
    : width_(width),
      height_(height),
      pixels_(nullptr, FreePixels{static_cast<std::size_t>(width) * height * 4}) {
  const std::size_t bytes = pixels_.get_deleter().bytes;
  if (std::uint8_t* spare = SparePixels::shared().take(bytes)) {
    pixels_.reset(spare);
    // A reused spare block still holds earlier pixels, so clearing it here is required; fresh
    // memory is cleared by PixelMemory::allocate when asked.
    if (cleared) std::memset(spare, 0, bytes);
    return;
  }
  // Zeroed memory is left untouched until drawn into.
  pixels_.reset(PixelMemory::allocate(bytes, cleared));
}

void Bitmap::FreePixels::operator()(std::uint8_t* pixels) const {
  SparePixels::shared().give(pixels, bytes);
}

Pixel Bitmap::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
  const std::uint32_t word = row(const_cast<std::uint8_t*>(data()), stride(), y)[x];
  const std::uint8_t a = word >> 24;
  if (a == 0) return {};
  // Rounds to nearest: a premultiplied 64 at alpha 128 gives (64*255+64)/128 = 128.
  auto unpremultiply = [a](std::uint32_t c) { return static_cast<std::uint8_t>((c * 255 + a / 2) / a); };
  return {unpremultiply((word >> 16) & 0xff), unpremultiply((word >> 8) & 0xff), unpremultiply(word & 0xff),
          a};
}

void Bitmap::setPixel(int x, int y, Pixel p) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  // Rounds to nearest: red 255 at alpha 128 gives (255*128+127)/255 = 128.
  auto premultiply = [&p](std::uint32_t c) { return (c * p.alpha + 127) / 255; };
  row(data(), stride(), y)[x] = (std::uint32_t{p.alpha} << 24) | (premultiply(p.red) << 16) |
                                (premultiply(p.green) << 8) | premultiply(p.blue);
}

bool Bitmap::isOpaque() const {
  // A whole row at a time, without a branch per pixel, so the compiler can use vector instructions.
  for (int y = 0; y < height_; ++y) {
    const std::uint32_t* r = row(const_cast<std::uint8_t*>(data()), stride(), y);
    // ANDing every word leaves the top byte 0xff only when every pixel's alpha is 0xff; a bitmap
    // with no pixels counts as opaque.
    const std::uint32_t all = std::accumulate(r, r + width_, ~std::uint32_t{0}, std::bit_and<>());
    if ((all >> 24) != 0xff) return false;
  }
  return true;
}

std::optional<Bitmap::Area> Bitmap::paintedArea() const {
  const auto rowOf = [this](int y) { return row(const_cast<std::uint8_t*>(data()), stride(), y); };
  const auto clearRow = [&](int y) {
    const std::uint32_t* r = rowOf(y);
    return std::all_of(r, r + width_, [](std::uint32_t word) { return word == 0; });
  };
  int top = 0, bottom = height_;
  while (top < bottom && clearRow(top)) ++top;
  if (top == bottom) return std::nullopt;
  while (clearRow(bottom - 1)) --bottom;
  int left = width_, right = 0;
  for (int y = top; y < bottom; ++y) {
    const std::uint32_t* r = rowOf(y);
    int x = 0;
    while (x < left && r[x] == 0) ++x;
    left = x;
    x = width_;
    while (x > right && r[x - 1] == 0) --x;
    right = x;
  }
  return Area{left, top, right - left, bottom - top};
}

std::shared_ptr<Bitmap> Bitmap::cropped(int x, int y, int width, int height) const {
  const int x1 = std::max(x, 0), y1 = std::max(y, 0);
  // The sum is taken in 64 bits so a large x plus width cannot overflow int before clipping.
  const int x2 = std::min<std::int64_t>(std::int64_t{x} + width, width_);
  const int y2 = std::min<std::int64_t>(std::int64_t{y} + height, height_);
  if (x2 <= x1 || y2 <= y1) return nullptr;
  // Uncleared is enough, as every row of the result is copied over below.
  auto out = createUncleared(x2 - x1, y2 - y1);
  if (!out) return nullptr;
  for (int r = y1; r < y2; ++r)
    std::memcpy(out->data() + static_cast<std::ptrdiff_t>(out->stride()) * (r - y1),
                data() + static_cast<std::ptrdiff_t>(stride()) * r + x1 * 4,
                static_cast<std::size_t>(x2 - x1) * 4);
  return out;
}

}  // namespace pf
