/*
 * Checks only the first byte; empty input never counts.
 */
#include "ui/webimage/DataGif.h"

namespace ui {

bool DataGif::sd_isGIF(std::span<const std::uint8_t> bytes) {
  return !bytes.empty() && bytes.front() == 0x47;
}

}  // namespace ui
