// Writers, readers and clears from several threads at once.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/platform/foundation/IntCache.h"

namespace {

using pf::memory_cache_test::boxed;
using pf::memory_cache_test::IntCache;

}  // namespace

TEST(MemoryCacheConcurrency, WritersReadersAndClearsKeepTheBudget) {
  IntCache cache;
  cache.setTotalCostLimit(1000);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&cache, t] {
      for (int i = 0; i < 2000; ++i) {
        // Keys are shared across threads: thread 1 at i = 45 uses (7 + 45) % 50 = 2, so all four
        // threads work over the same 50 keys.
        const std::string key = std::to_string((t * 7 + i) % 50);
        cache.setObject(key, boxed(i), 30);
        if (auto found = cache.objectForKey(key)) (void)*found;
        if (i % 500 == 0) cache.removeAllObjects();
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // With cost 30 and limit 1000 at most 33 entries fit; a total equal to count times 30 shows no
  // entry's cost was lost or counted twice under the races.
  EXPECT_LE(cache.totalCost(), 1000u);
  EXPECT_EQ(cache.totalCost(), cache.count() * 30);
}
