#include "platform/graphics/SparePixels.h"

#include <cstdlib>

namespace pf {

namespace {

void freeAll(const std::vector<std::uint8_t*>& buffers) {
  for (std::uint8_t* buffer : buffers) std::free(buffer);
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
  std::vector<std::uint8_t*> freed;
  if (bytes >= kSmallest) {
    std::lock_guard lock(mutex_);
    const auto found = kept_.find(bytes);
    if (found != kept_.end()) {
      std::uint8_t* buffer = found->second.back();
      found->second.pop_back();
      if (found->second.empty()) kept_.erase(found);
      keptBytes_ -= bytes;
      return buffer;
    }
    freed = takeSparesLocked(bytes);
  }
  freeAll(freed);
  return nullptr;
}

void SparePixels::give(std::uint8_t* pixels, std::size_t bytes) {
  if (!pixels) return;
  if (bytes >= kSmallest) {
    std::lock_guard lock(mutex_);
    if (keptBytes_ + bytes <= budget_) {
      kept_[bytes].push_back(pixels);
      keptBytes_ += bytes;
      return;
    }
  }
  std::free(pixels);
}

void SparePixels::releaseAll() {
  std::vector<std::uint8_t*> freed;
  {
    std::lock_guard lock(mutex_);
    freed = takeSparesLocked(keptBytes_);
  }
  freeAll(freed);
}

std::size_t SparePixels::keptBytes() const {
  std::lock_guard lock(mutex_);
  return keptBytes_;
}

std::vector<std::uint8_t*> SparePixels::takeSparesLocked(std::size_t bytes) {
  std::vector<std::uint8_t*> taken;
  std::size_t total = 0;
  while (total < bytes && !kept_.empty()) {
    auto size = kept_.begin();
    taken.push_back(size->second.back());
    size->second.pop_back();
    total += size->first;
    keptBytes_ -= size->first;
    if (size->second.empty()) kept_.erase(size);
  }
  return taken;
}

}  // namespace pf
