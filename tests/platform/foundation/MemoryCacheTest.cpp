/*
 * Checks MemoryCache, a keyed store with cost and count budgets, through the IntCache test type:
 * lookup and replacement, eviction of the least recently used entry when the cost limit is passed,
 * a lowered limit taking effect at once, and the count limit with explicit removal.
 */
#include "platform/foundation/MemoryCache.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/platform/foundation/IntCache.h"

namespace {

using pf::memory_cache_test::boxed;
using pf::memory_cache_test::IntCache;

}  // namespace

TEST(MemoryCache, KeepsObjectsByKeyAndReplacesThem) {
  IntCache cache("pictures");
  EXPECT_EQ(cache.name(), "pictures");
  EXPECT_EQ(cache.objectForKey("a"), nullptr);
  cache.setObject("a", boxed(1), 10);
  // Replacing a key swaps its cost too: the total goes from 10 to 4, not 14.
  cache.setObject("a", boxed(2), 4);
  ASSERT_NE(cache.objectForKey("a"), nullptr);
  EXPECT_EQ(*cache.objectForKey("a"), 2);
  EXPECT_EQ(cache.totalCost(), 4u);
  // Setting nullptr removes the entry along with its cost.
  cache.setObject("a", nullptr);
  EXPECT_EQ(cache.objectForKey("a"), nullptr);
  EXPECT_EQ(cache.totalCost(), 0u);
}

TEST(MemoryCache, CostLimitEvictsLeastRecentlyUsed) {
  IntCache cache;
  cache.setTotalCostLimit(100);
  cache.setObject("a", boxed(1), 40);
  cache.setObject("b", boxed(2), 40);
  cache.objectForKey("a");  // "b" is now the oldest use
  // a and b hold 80; c would make 120, over the 100 limit, so the least recently used, b, is
  // evicted, leaving 80.
  cache.setObject("c", boxed(3), 40);
  EXPECT_NE(cache.objectForKey("a"), nullptr);
  EXPECT_EQ(cache.objectForKey("b"), nullptr);
  EXPECT_NE(cache.objectForKey("c"), nullptr);
  EXPECT_EQ(cache.totalCost(), 80u);
  // Costlier than the whole budget: not kept, and nothing else goes for it.
  cache.setObject("huge", boxed(4), 101);
  EXPECT_EQ(cache.objectForKey("huge"), nullptr);
  EXPECT_EQ(cache.count(), 2u);
  // Lowering the limit below the 80 held evicts at once: one of the two 40-cost entries has to go.
  cache.setTotalCostLimit(50);
  EXPECT_EQ(cache.count(), 1u);
}

TEST(MemoryCache, CountLimitAndRemoval) {
  IntCache cache;
  cache.setCountLimit(2);
  // No cost is given here; with a limit of two, each insert past the second pushes out an older
  // entry, and the newest, 4, is among the two kept.
  for (int i = 0; i < 5; ++i) cache.setObject(std::to_string(i), boxed(i));
  EXPECT_EQ(cache.count(), 2u);
  EXPECT_NE(cache.objectForKey("4"), nullptr);
  cache.removeObjectForKey("4");
  EXPECT_EQ(cache.objectForKey("4"), nullptr);
  cache.removeAllObjects();
  EXPECT_EQ(cache.count(), 0u);
  EXPECT_EQ(cache.totalCost(), 0u);
}
