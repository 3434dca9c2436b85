#include "platform/graphics/PixelMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <new>

namespace pf {

namespace {

std::size_t wholePages(std::size_t bytes) {
  static const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return (bytes + page - 1) / page * page;
}

void unmap(std::uintptr_t from, std::uintptr_t to) {
  if (to > from) munmap(reinterpret_cast<void*>(from), to - from);
}

}  // namespace

std::uint8_t* PixelMemory::allocate(std::size_t bytes, bool zeroed) {
  if (bytes < kHugePage) {
    void* pixels = zeroed ? std::calloc(bytes, 1) : std::malloc(bytes);
    if (!pixels) throw std::bad_alloc();
    return static_cast<std::uint8_t*>(pixels);
  }
  // A huge page more than asked for, so the buffer can start on a boundary; the rest goes back at once.
  // Fresh mappings read as zero.
  const std::size_t length = wholePages(bytes);
  void* mapped = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + kHugePage - 1) & ~std::uintptr_t{kHugePage - 1};
  unmap(start, aligned);
  unmap(aligned + length, start + length + kHugePage);
  // Only advice: without huge pages the buffer works the same.
  madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
  return reinterpret_cast<std::uint8_t*>(aligned);
}

void PixelMemory::release(std::uint8_t* pixels, std::size_t bytes) {
  if (!pixels) return;
  if (bytes < kHugePage) {
    std::free(pixels);
    return;
  }
  munmap(pixels, wholePages(bytes));
}

}  // namespace pf
