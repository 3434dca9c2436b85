/*
 * Turns PNG or JPEG bytes that arrive in pieces into a bitmap of the rows decoded so far. update()
 * stores the latest bytes and marks them undecoded. partialBitmap() then decodes them all again
 * once, and keeps the result only when it has more finished rows than the bitmap already kept.
 * sizeFromHeader() reads the pixel size from PNG, GIF or JPEG headers alone and applies the pixel
 * budget; GIF gets a size but never rows. Both libraries report errors by longjmp, so their
 * decoders hand results back through pointers and plain locals.
 */
#include "platform/graphics/IncrementalImageSource.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

namespace pf {

namespace {

// The caller checks that the four bytes are in range.
std::uint32_t bigEndian32(std::span<const std::uint8_t> b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) |
         b[at + 3];
}

int bigEndian16(std::span<const std::uint8_t> b, std::size_t at) {
  return (b[at] << 8) | b[at + 1];
}

// Rejects zero and negative sides as well as sizes over the budget, so a 0×480 header yields no
// size.
std::optional<PixelSize> checkedSize(std::int64_t width, std::int64_t height) {
  if (width <= 0 || height <= 0 || !Bitmap::fitsBudget(width, height)) return std::nullopt;
  return PixelSize{static_cast<int>(width), static_cast<int>(height)};
}

// The JPEG start-of-frame markers, minus C4 (Huffman tables), C8 (reserved) and CC (arithmetic
// conditioning), which share the range.
bool isStartOfFrame(int marker) {
  return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

std::optional<PixelSize> jpegHeaderSize(std::span<const std::uint8_t> b) {
  // Starts past the two-byte FF D8 start marker and walks segment by segment.
  std::size_t at = 2;
  while (at + 4 <= b.size()) {
    if (b[at] != 0xff) return std::nullopt;
    const int marker = b[at + 1];
    if (marker == 0xff) {  // fill byte
      ++at;
      continue;
    }
    // TEM and the restart markers carry no length field, so only the two marker bytes are skipped.
    if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {
      at += 2;
      continue;
    }
    const std::size_t length = static_cast<std::size_t>(bigEndian16(b, at + 2));
    // The length counts its own two bytes, so anything below 2 is damage.
    if (length < 2) return std::nullopt;
    if (isStartOfFrame(marker)) {
      // A frame header holds length (2 bytes), precision (1), height (2) and width (2); nine bytes
      // from the marker cover the width.
      if (at + 9 > b.size()) return std::nullopt;
      return checkedSize(bigEndian16(b, at + 7), bigEndian16(b, at + 5));
    }
    at += 2 + length;
  }
  // The header has not arrived yet, or the segments ended before a frame header.
  return std::nullopt;
}

// ---- PNG, through libpng's progressive reader ----

struct PngProgress {
  // Points at the caller's pointer so the bitmap made in the header callback outlives a longjmp
  // out of the decoder.
  std::shared_ptr<Bitmap>* bitmap;
  // One past the highest row copied: after row 9 arrives, rows is 10.
  int rows;
  bool interlaced;
};

// Rounds to nearest: a channel of 200 at alpha 128 gives (25600 + 127) / 255 = 100.
void premultiplyBgraRow(std::uint8_t* bgra, int width) {
  for (int x = 0; x < width; ++x, bgra += 4) {
    const unsigned a = bgra[3];
    for (int c = 0; c < 3; ++c) bgra[c] = static_cast<std::uint8_t>((bgra[c] * a + 127) / 255);
  }
}

// Rejects oversized pictures before allocating. The transforms turn every PNG kind (palette, grey,
// 16-bit, no alpha) into 8-bit BGRA with opaque filler. png_read_update_info has to follow them so
// the row size reflects them.
void pngHeaderArrived(png_structp png, png_infop info) {
  auto* progress = static_cast<PngProgress*>(png_get_progressive_ptr(png));
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (!Bitmap::fitsBudget(width, height)) png_error(png, "beyond the pixel budget");
  progress->interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
  if (progress->interlaced) png_set_interlace_handling(png);
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_bgr(png);
  png_set_filler(png, 0xff, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  *progress->bitmap = Bitmap::create(static_cast<int>(width), static_cast<int>(height));
  if (!*progress->bitmap) png_error(png, "no bitmap");
}

void pngRowArrived(png_structp png, png_bytep row, png_uint_32 number, int) {
  auto* progress = static_cast<PngProgress*>(png_get_progressive_ptr(png));
  Bitmap& bitmap = **progress->bitmap;
  // Rows of an interlaced picture come in passes, not top to bottom, so none are shown until
  // decoding can finish. decodePngRows also reports 0 for them.
  if (!row || progress->interlaced || number >= static_cast<png_uint_32>(bitmap.height())) return;
  std::uint8_t* target = bitmap.data() + static_cast<std::ptrdiff_t>(bitmap.stride()) * number;
  std::memcpy(target, row, static_cast<std::size_t>(bitmap.stride()));
  // The rows arrive with straight alpha; the bitmap holds premultiplied pixels.
  premultiplyBgraRow(target, bitmap.width());
  progress->rows = static_cast<int>(number) + 1;
}

// Damage ends the decoding quietly: a picture still arriving is often cut mid-chunk.
[[noreturn]] void pngQuietError(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}

void pngQuietWarning(png_structp, png_const_charp) {}

// Kept free of objects with destructors: a library error leaves by longjmp.
int decodePngRows(std::span<const std::uint8_t> bytes, std::shared_ptr<Bitmap>* bitmap) {
  // The quiet handlers make damage end the decoding without printing anything.
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngQuietError, pngQuietWarning);
  if (!png) return 0;
  png_infop info = png_create_info_struct(png);
  PngProgress progress{bitmap, 0, false};
  // A damaged chunk lands here, and the rows already copied still count.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return progress.interlaced ? 0 : progress.rows;
  }
  png_set_progressive_read_fn(png, &progress, pngHeaderArrived, pngRowArrived, nullptr);
  // The progressive reader returns when the bytes run out mid-picture, without an error, so a cut
  // file yields the rows that arrived.
  png_process_data(png, info, const_cast<png_bytep>(bytes.data()), bytes.size());
  png_destroy_read_struct(&png, &info, nullptr);
  return progress.interlaced ? 0 : progress.rows;
}

// ---- JPEG, through libjpeg-turbo, stopping where the bytes run out ----

struct JpegErrors {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  // Set by jpegNoticeEnd when libjpeg warns that the data ended before the picture did.
  bool ranOut;
};

[[noreturn]] void jpegFailed(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

void jpegNoticeEnd(j_common_ptr info, int level) {
  // Level -1 is a warning. End of data is recorded instead of failing, because a truncated file is
  // the expected case here.
  if (level == -1 && info->err->msg_code == JWRN_JPEG_EOF) reinterpret_cast<JpegErrors*>(info->err)->ranOut = true;
}

void jpegSilence(j_common_ptr) {}

int decodeJpegRows(std::span<const std::uint8_t> bytes, std::shared_ptr<Bitmap>* bitmap) {
  jpeg_decompress_struct info;
  JpegErrors errors;
  errors.ranOut = false;
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = jpegFailed;
  errors.base.emit_message = jpegNoticeEnd;
  errors.base.output_message = jpegSilence;
  // Volatile, so the count written in the loop survives the longjmp back to setjmp.
  volatile int rows = 0;
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    return rows;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  // CMYK would need conversion, and a progressive file refines the whole picture in each scan
  // instead of adding rows. Both, and a header still cut short, give no partial picture.
  if (errors.ranOut || cmyk || jpeg_has_multiple_scans(&info) ||
      !Bitmap::fitsBudget(info.image_width, info.image_height)) {
    jpeg_destroy_decompress(&info);
    return 0;
  }
  // libjpeg-turbo's BGRA output matches the bitmap's four-byte rows, so scanlines are read
  // straight into it.
  info.out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(&info);
  *bitmap = errors.ranOut ? nullptr
                          : Bitmap::create(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
  while (*bitmap && info.output_scanline < info.output_height) {
    const int before = static_cast<int>(info.output_scanline);
    JSAMPROW row = (*bitmap)->data() + static_cast<std::ptrdiff_t>((*bitmap)->stride()) * before;
    jpeg_read_scanlines(&info, &row, 1);
    // Once the warning fires, libjpeg is inventing data, so the row is cleared and not counted.
    if (errors.ranOut) {
      // The row just read was made up past the end of the bytes.
      std::memset(row, 0, static_cast<std::size_t>((*bitmap)->stride()));
      break;
    }
    rows = before + 1;
  }
  // Abort rather than finish, because the scanlines are usually not all read.
  jpeg_abort_decompress(&info);
  jpeg_destroy_decompress(&info);
  return rows;
}

}  // namespace

std::optional<PixelSize> IncrementalImageSource::sizeFromHeader(std::span<const std::uint8_t> b) {
  static constexpr std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // The PNG signature is 8 bytes, then the IHDR length (4) and type (4) at 8 and 12, then width at
  // 16 and height at 20, so 24 bytes are needed.
  if (b.size() >= 24 && std::memcmp(b.data(), kPng, sizeof kPng) == 0 && std::memcmp(b.data() + 12, "IHDR", 4) == 0)
    return checkedSize(bigEndian32(b, 16), bigEndian32(b, 20));
  // "GIF8" covers both GIF versions; the screen width and height are little-endian at 6 and 8.
  if (b.size() >= 10 && std::memcmp(b.data(), "GIF8", 4) == 0)
    return checkedSize(b[6] | (b[7] << 8), b[8] | (b[9] << 8));
  if (b.size() >= 2 && b[0] == 0xff && b[1] == 0xd8) return jpegHeaderSize(b);
  return std::nullopt;
}

void IncrementalImageSource::update(std::span<const std::uint8_t> bytes) {
  // Bytes that do not go on from those before are another picture: its rows start afresh.
  if (bytes.size() < bytes_.size() || !std::equal(bytes_.begin(), bytes_.end(), bytes.begin())) {
    bitmap_.reset();
    rows_ = 0;
  }
  bytes_.assign(bytes.begin(), bytes.end());
  // Decoding waits for the next partialBitmap() call, so several updates in a row cost one decode.
  decoded_ = false;
}

std::optional<PixelSize> IncrementalImageSource::pixelSize() const {
  return sizeFromHeader(bytes_);
}

std::shared_ptr<Bitmap> IncrementalImageSource::partialBitmap() {
  if (!decoded_) decode();
  // nullptr until at least one row has decoded.
  return rows_ > 0 ? bitmap_ : nullptr;
}

// Each pass decodes from the first byte. Damage further on (a chunk whose check fails once all of it
// has come) can stop a later pass short of rows an earlier one decoded: those rows stay shown.
void IncrementalImageSource::decode() {
  // Set first, so a decode that fails is not repeated until the bytes change.
  decoded_ = true;
  // A known header guarantees bytes_ is non-empty before bytes_[0] is read. A GIF passes this
  // check but matches neither branch below.
  if (!pixelSize()) return;
  std::shared_ptr<Bitmap> bitmap;
  int rows = 0;
  if (bytes_[0] == 0x89) {
    rows = decodePngRows(bytes_, &bitmap);
  } else if (bytes_[0] == 0xff) {
    rows = decodeJpegRows(bytes_, &bitmap);
  }
  // An equal count also keeps the older bitmap, so a pass that adds no rows does not replace it.
  if (!bitmap || rows <= rows_) return;
  bitmap_ = std::move(bitmap);
  rows_ = rows;
}

}  // namespace pf
