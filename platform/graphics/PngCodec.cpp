/*
 * Reads and writes PNG through libpng's simplified API. Decoding has libpng write straight BGRA
 * bytes directly into a new bitmap's rows, then premultiplies each row in place. Encoding copies
 * the bitmap's pixels into a straight BGRA buffer, and libpng compresses that buffer into a byte
 * vector.
 */
#include "platform/graphics/PngCodec.h"

#include <png.h>

#include <bit>
#include <cstring>
#include <memory>

namespace pf {

namespace {

// Premultiplied native ARGB words and libpng's straight BGRA bytes, one row at a time.
void premultiplyRow(std::uint8_t* bgra, int width) {
  for (int x = 0; x < width; ++x, bgra += 4) {
    const unsigned a = bgra[3];
    // Rounds to the nearest value: colour 200 under alpha 128 gives (25600 + 127) / 255 = 100,
    // alpha 255 leaves each channel as it was, and alpha 0 makes it 0.
    for (int c = 0; c < 3; ++c) bgra[c] = static_cast<std::uint8_t>((bgra[c] * a + 127) / 255);
  }
}

}  // namespace

bool PngCodec::looksLikePng(std::span<const std::uint8_t> bytes) {
  static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // Input under eight bytes fails the size test, so memcmp never reads past its end.
  return bytes.size() >= sizeof kSignature && std::memcmp(bytes.data(), kSignature, sizeof kSignature) == 0;
}

std::shared_ptr<Bitmap> PngCodec::decode(std::span<const std::uint8_t> bytes) {
  if (!looksLikePng(bytes)) return nullptr;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return nullptr;
  // Whatever way the read ends, a throw for the pixels' memory too (freeing twice does nothing).
  const std::unique_ptr<png_image, decltype(&png_image_free)> reading(&image, &png_image_free);
  // The size is checked against the budget before any memory is taken. The bitmap is left
  // uncleared because finish_read fills its pixels.
  auto bitmap = Bitmap::fitsBudget(image.width, image.height)
                    ? Bitmap::createUncleared(static_cast<int>(image.width), static_cast<int>(image.height))
                    : nullptr;
  if (!bitmap) return nullptr;
  static_assert(std::endian::native == std::endian::little, "pixel words are stored little-endian");
  // This is set after the header is read, so libpng converts whatever the file holds to eight-bit
  // BGRA.
  image.format = PNG_FORMAT_BGRA;
  if (!png_image_finish_read(&image, nullptr, bitmap->data(), bitmap->stride(), nullptr)) return nullptr;
  for (int y = 0; y < bitmap->height(); ++y)
    premultiplyRow(bitmap->data() + y * bitmap->stride(), bitmap->width());
  return bitmap;
}

std::optional<std::vector<std::uint8_t>> PngCodec::encode(const Bitmap& bitmap) {
  std::vector<std::uint8_t> straight(static_cast<std::size_t>(bitmap.stride()) * bitmap.height());
  std::uint8_t* out = straight.data();
  for (int y = 0; y < bitmap.height(); ++y) {
    for (int x = 0; x < bitmap.width(); ++x, out += 4) {
      const Pixel p = bitmap.pixel(x, y);
      out[0] = p.blue;
      out[1] = p.green;
      out[2] = p.red;
      out[3] = p.alpha;
    }
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = bitmap.width();
  image.height = bitmap.height();
  image.format = PNG_FORMAT_BGRA;
  png_alloc_size_t size = 0;
  // The first call, with no buffer, only reports the size needed. The second writes into a buffer
  // that big, and resize trims it to the bytes actually written.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, straight.data(), bitmap.stride(), nullptr))
    return std::nullopt;
  std::vector<std::uint8_t> encoded(size);
  if (!png_image_write_to_memory(&image, encoded.data(), &size, 0, straight.data(), bitmap.stride(), nullptr))
    return std::nullopt;
  encoded.resize(size);
  return encoded;
}

}  // namespace pf
