/*
 * Keeps large pixel buffers that bitmaps give back, in a map from byte size to buffers under one
 * mutex, so take can hand the same size straight out again. A miss in take evicts spares of any
 * size worth at least the request. Evicted and refused buffers are freed outside the lock. Kept
 * buffers stay poisoned for the address sanitizer until they are taken.
 */
#include "platform/graphics/SparePixels.h"

#include <sanitizer/asan_interface.h>

#include <utility>

#include "platform/foundation/MutexLock.h"
#include "platform/graphics/PixelMemory.h"

namespace pf {

namespace {

// A kept buffer belongs to no bitmap: under the address sanitizer, touching it is a use after free.
void keep(std::uint8_t* buffer, std::size_t bytes) {
  ASAN_POISON_MEMORY_REGION(buffer, bytes);
}

void reuse(std::uint8_t* buffer, std::size_t bytes) {
  ASAN_UNPOISON_MEMORY_REGION(buffer, bytes);
}

void freeAll(const std::vector<std::pair<std::uint8_t*, std::size_t>>& buffers) {
  for (const auto& [buffer, bytes] : buffers) {
    // Unpoisoned first, so later users of these addresses are not reported.
    reuse(buffer, bytes);
    PixelMemory::release(buffer, bytes);
  }
}

}  // namespace

SparePixels& SparePixels::shared() {
  // Never destroyed: bitmaps may still be freed while the process exits.
  static auto* store = new SparePixels();
  return *store;
}

SparePixels::~SparePixels() {
  releaseAll();
}

std::uint8_t* SparePixels::take(std::size_t bytes) {
  std::vector<std::pair<std::uint8_t*, std::size_t>> freed;
  if (bytes >= kSmallest) {
    MutexLock lock(mutex_);
    const auto found = kept_.find(bytes);
    if (found != kept_.end()) {
      std::uint8_t* buffer = found->second.back();
      found->second.pop_back();
      // No size keeps an empty list, because takeSparesLocked reads back() of whatever entry comes
      // first.
      if (found->second.empty()) kept_.erase(found);
      keptBytes_ -= bytes;
      reuse(buffer, bytes);
      return buffer;
    }
    // Example: with spares of 3 MB and 5 MB and a 4 MB request, entries go in the map's order
    // until 4 MB is reached (here possibly both), and they are freed after the lock is dropped.
    freed = takeSparesLocked(bytes);
  }
  freeAll(freed);
  return nullptr;
}

void SparePixels::give(std::uint8_t* pixels, std::size_t bytes) {
  if (!pixels) return;
  if (bytes >= kSmallest) {
    MutexLock lock(mutex_);
    // With a 64 MB budget and 60 MB kept, an 8 MB buffer is released instead.
    if (keptBytes_ + bytes <= budget_) {
      kept_[bytes].push_back(pixels);
      keptBytes_ += bytes;
      keep(pixels, bytes);
      return;
    }
  }
  PixelMemory::release(pixels, bytes);
}

void SparePixels::releaseAll() {
  std::vector<std::pair<std::uint8_t*, std::size_t>> freed;
  {
    MutexLock lock(mutex_);
    // Asking for all kept bytes empties the map.
    freed = takeSparesLocked(keptBytes_);
  }
  freeAll(freed);
}

std::size_t SparePixels::keptBytes() const {
  MutexLock lock(mutex_);
  return keptBytes_;
}

std::vector<std::pair<std::uint8_t*, std::size_t>> SparePixels::takeSparesLocked(std::size_t bytes) {
  std::vector<std::pair<std::uint8_t*, std::size_t>> taken;
  std::size_t total = 0;
  while (total < bytes && !kept_.empty()) {
    auto size = kept_.begin();
    taken.emplace_back(size->second.back(), size->first);
    size->second.pop_back();
    total += size->first;
    keptBytes_ -= size->first;
    if (size->second.empty()) kept_.erase(size);
  }
  return taken;
}

}  // namespace pf
