/*
 * Writes minimal PNG files by hand: the signature, an IHDR chunk, one zlib-compressed IDAT chunk
 * and an empty IEND chunk. png fills a picture with the colour that colour derives from the name
 * and hands the pixels to encodeRgb, and answer serves png's bytes with an ETag.
 */
#include "tools/devserver/demo/DemoPicture.h"

#include <zlib.h>

#include <cstdint>
#include <functional>

#include "tools/devserver/Exchange.h"

namespace devserver {

namespace {

// Big-endian, as PNG stores every length and number.
void put32(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// The length counts only the data, while the CRC covers the type and the data together.
std::string chunk(const char* type, const std::string& data) {
  std::string out;
  put32(out, static_cast<std::uint32_t>(data.size()));
  const std::string typed = type + data;
  out += typed;
  put32(out, static_cast<std::uint32_t>(
                 crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
  return out;
}

}  // namespace

std::array<unsigned char, 3> DemoPicture::colour(const std::string& name) {
  // Each channel takes a different base-140 digit of the hash (19600 = 140 × 140), so each lands
  // in 80 to 219, and a name gives the same colour throughout a run.
  const std::size_t hash = std::hash<std::string>{}(name);
  // Mid-tone colours, light enough for dark text and dark enough for light text.
  return {static_cast<unsigned char>(80 + hash % 140), static_cast<unsigned char>(80 + hash / 140 % 140),
          static_cast<unsigned char>(80 + hash / 19600 % 140)};
}

std::string DemoPicture::png(const std::string& name, int width, int height) {
  const auto [red, green, blue] = colour(name);
  const char rgb[3] = {static_cast<char>(red), static_cast<char>(green), static_cast<char>(blue)};
  std::string pixels;
  for (int i = 0; i < width * height; ++i) pixels.append(rgb, 3);
  return encodeRgb(width, height, pixels);
}

std::string DemoPicture::encodeRgb(int width, int height, const std::string& rgb) {
  std::string rows;
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
  // rgb must hold width × height × 3 bytes, and each row is prefixed with filter byte 0.
  for (int y = 0; y < height; ++y) {
    rows += '\0';  // no filter
    rows.append(rgb, static_cast<std::size_t>(y) * rowBytes, rowBytes);
  }
  // compressBound is the largest size compress2 can write; packed is then cut to the size it
  // actually wrote.
  uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
  std::string packed(packedSize, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(rows.data()),
            static_cast<uLong>(rows.size()), Z_BEST_COMPRESSION);
  packed.resize(packedSize);

  std::string header;
  put32(header, static_cast<std::uint32_t>(width));
  put32(header, static_cast<std::uint32_t>(height));
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, deflate, no filter, no interlace
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", packed) +
         chunk("IEND", "");
}

void DemoPicture::answer(Exchange& exchange, const std::string& name, int width, int height) {
  // The picture never changes while the server runs: its name and size are its version.
  const std::string etag = "\"" + name + "-" + std::to_string(width) + "x" + std::to_string(height) + "\"";
  if (exchange.request().header("If-None-Match") == etag) return exchange.respond(304, "", {{"ETag", etag}});
  exchange.respond(200, png(name, width, height), {{"Content-Type", "image/png"}, {"ETag", etag}});
}

}  // namespace devserver
