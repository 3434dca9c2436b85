#pragma once

#include "ui/Namespace.h"
// Whether downloaded bytes are a GIF, which is kept animated instead of decoded as one still picture.

#include <cstdint>
#include <span>

namespace ui {

class DataGif {
 public:
  // The first byte is "G"; no bytes are no GIF.
  static bool sd_isGIF(std::span<const std::uint8_t> bytes);
};

}  // namespace ui
