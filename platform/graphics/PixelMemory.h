#pragma once
// Memory for pixels. A buffer of a huge page or more is mapped from the system on its own, starting on
// a huge page boundary and backed by huge pages where the system allows it: fresh memory costs a fault
// a page on first touch, and a screen-sized bitmap is some six hundred small pages but one huge page
// and a few small ones. Smaller buffers come from malloc. Thread-safe.

#include <cstddef>
#include <cstdint>

namespace pf {

class PixelMemory {
 public:
  static constexpr std::size_t kHugePage = 2 * 1024 * 1024;

  // Zeroed when asked; throws std::bad_alloc when there is no memory.
  static std::uint8_t* allocate(std::size_t bytes, bool zeroed);
  // Gives back a buffer that allocate made of that many bytes.
  static void release(std::uint8_t* pixels, std::size_t bytes);
};

}  // namespace pf
