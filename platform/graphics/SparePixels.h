#pragma once
// Pixel memory of dropped bitmaps kept for the next bitmaps of the same byte size. Without it a freed
// picture's memory often goes back to the system and the next decode of a picture that size faults it
// in again a page at a time, which costs more than the decoding itself on some machines. Spares never
// add to the peak: a bitmap that finds no spare of its size first frees at least as much spare memory
// as it takes. Only large buffers are kept, up to a budget; releaseAll answers a memory warning.
// Thread-safe: every member works from any thread.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/foundation/Mutex.h"

namespace pf {

class SparePixels {
 public:
  // Smaller buffers come and go cheaply through the allocator.
  static constexpr std::size_t kSmallest = 64 * 1024;
  static constexpr std::size_t kDefaultBudget = 64 * 1024 * 1024;

  // The store bitmaps use.
  static SparePixels& shared();

  explicit SparePixels(std::size_t budget = kDefaultBudget) : budget_(budget) {}
  ~SparePixels();
  SparePixels(const SparePixels&) = delete;
  SparePixels& operator=(const SparePixels&) = delete;

  // A kept buffer of exactly that many bytes (its contents left over); else nullptr, after freeing at
  // least as many spare bytes for the caller's own allocation.
  std::uint8_t* take(std::size_t bytes) EXCLUDES(mutex_);
  // Keeps the buffer (from PixelMemory) when it is large and fits the budget, else gives it back.
  void give(std::uint8_t* pixels, std::size_t bytes) EXCLUDES(mutex_);
  void releaseAll() EXCLUDES(mutex_);
  std::size_t keptBytes() const EXCLUDES(mutex_);

 private:
  // Takes spares of any size totalling at least that many bytes (all there are, if fewer), each with
  // its size.
  std::vector<std::pair<std::uint8_t*, std::size_t>> takeSparesLocked(std::size_t bytes) REQUIRES(mutex_);

  const std::size_t budget_;
  mutable Mutex mutex_;
  std::unordered_map<std::size_t, std::vector<std::uint8_t*>> kept_ GUARDED_BY(mutex_);
  std::size_t keptBytes_ GUARDED_BY(mutex_) = 0;
};

}  // namespace pf
