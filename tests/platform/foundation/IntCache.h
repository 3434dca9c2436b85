#pragma once
// The cache of boxed numbers the memory cache's tests fill.

#include <memory>

#include "platform/foundation/MemoryCache.h"

namespace pf::memory_cache_test {

using IntCache = pf::MemoryCache<int>;

inline std::shared_ptr<int> boxed(int value) {
  return std::make_shared<int>(value);
}

}  // namespace pf::memory_cache_test
