#pragma once
// Rewrites every picture header of a Sorenson H.263 FLV to claim 8216x25185: decoded as it says, each
// picture takes a gigabyte and seconds of CPU. Shared by the player's tests and its benchmark.

#include <cstddef>
#include <string>

namespace pf_test {

// Returns how many pictures were rewritten.
inline int claimHugePictures(std::string& bytes) {
  const auto setBits = [&bytes](std::size_t at, int count, unsigned value) {
    for (int i = 0; i < count; ++i, ++at) {
      const auto mask = static_cast<char>(0x80 >> (at % 8));
      char& byte = bytes[at / 8];
      byte = static_cast<char>((value >> (count - 1 - i)) & 1 ? byte | mask : byte & ~mask);
    }
  };
  int patched = 0;
  // Tags after the 9-byte header and the first back pointer: type, 3 bytes of size, 7 more, the
  // data, a back pointer. A video tag's data is a byte of codec, then the picture header: a start
  // code of 17 bits, 5 of version, 8 of time, 3 of size kind (16-bit sizes), the width, the height.
  for (std::size_t tag = 13; tag + 11 <= bytes.size();) {
    const std::size_t size = static_cast<unsigned char>(bytes[tag + 1]) << 16 |
                             static_cast<unsigned char>(bytes[tag + 2]) << 8 |
                             static_cast<unsigned char>(bytes[tag + 3]);
    if (bytes[tag] == 9 && tag + 11 + 1 + 9 <= bytes.size()) {
      const std::size_t header = (tag + 12) * 8;
      setBits(header + 33, 16, 8216);
      setBits(header + 49, 16, 25185);
      ++patched;
    }
    tag += 11 + size + 4;
  }
  return patched;
}

}  // namespace pf_test
