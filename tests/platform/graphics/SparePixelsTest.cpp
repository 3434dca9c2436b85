// Spare pixel memory: a dropped bitmap's buffer serves the next bitmap of its size, cleared when asked,
// within a budget that never grows the total, and all of it goes on a memory warning.

#include "platform/graphics/SparePixels.h"

#include <gtest/gtest.h>
#include <sanitizer/asan_interface.h>

#include <cstdlib>
#include <cstring>

#include "platform/graphics/Bitmap.h"
#include "platform/ui/application/Application.h"

namespace {

using pf::Bitmap;
using pf::SparePixels;

constexpr std::size_t kLarge = SparePixels::kSmallest;

std::uint8_t* allocate(std::size_t bytes) {
  return static_cast<std::uint8_t*>(std::malloc(bytes));
}

TEST(SparePixelsTest, KeepsLargeBuffersForTheSameSizeOnlyWithinTheBudget) {
  SparePixels store(3 * kLarge);
  std::uint8_t* large = allocate(kLarge);
  std::uint8_t* small = allocate(kLarge - 4);
  store.give(large, kLarge);
  store.give(small, kLarge - 4);
  EXPECT_EQ(store.keptBytes(), kLarge);

  std::uint8_t* twice = allocate(2 * kLarge);
  std::uint8_t* overBudget = allocate(2 * kLarge);
  store.give(twice, 2 * kLarge);
  store.give(overBudget, 2 * kLarge);  // would pass the budget: freed
  EXPECT_EQ(store.keptBytes(), 3 * kLarge);

  EXPECT_EQ(store.take(kLarge), large);
  EXPECT_EQ(store.take(2 * kLarge), twice);
  EXPECT_EQ(store.keptBytes(), 0u);
  std::free(large);
  std::free(twice);
}

TEST(SparePixelsTest, ASizeWithoutASpareFreesAsMuchSpareMemoryFirst) {
  SparePixels store(8 * kLarge);
  for (int i = 0; i < 4; ++i) store.give(allocate(kLarge), kLarge);
  store.give(allocate(3 * kLarge), 3 * kLarge);
  ASSERT_EQ(store.keptBytes(), 7 * kLarge);

  EXPECT_EQ(store.take(2 * kLarge), nullptr);
  EXPECT_LE(store.keptBytes(), 5 * kLarge);
  EXPECT_EQ(store.take(kLarge - 4), nullptr);  // small sizes leave the spares alone
  const std::size_t left = store.keptBytes();
  EXPECT_GT(left, 0u);
  store.releaseAll();
  EXPECT_EQ(store.keptBytes(), 0u);
}

TEST(SparePixelsTest, ABitmapOverAReusedBufferStartsClearWhenAskedTo) {
  SparePixels::shared().releaseAll();
  const std::uint8_t* first = nullptr;
  {
    auto painted = Bitmap::create(160, 120);  // 76.8 KB
    std::memset(painted->data(), 0xab, std::size_t(painted->stride()) * painted->height());
    first = painted->data();
  }
  EXPECT_EQ(SparePixels::shared().keptBytes(), std::size_t(160) * 120 * 4);
  auto cleared = Bitmap::create(160, 120);
  EXPECT_EQ(cleared->data(), first);
  EXPECT_FALSE(cleared->paintedArea());
  cleared.reset();

  auto uncleared = Bitmap::createUncleared(120, 160);  // same bytes, other shape
  EXPECT_EQ(uncleared->data(), first);
  uncleared.reset();

  pf::Application::sharedApplication().receiveMemoryWarning();
  EXPECT_EQ(SparePixels::shared().keptBytes(), 0u);
}

#if defined(__SANITIZE_ADDRESS__) || defined(__has_feature) && __has_feature(address_sanitizer)
// A kept buffer still is a freed bitmap's memory: the sanitizer reports a touch of it.
TEST(SparePixelsTest, AKeptBufferIsOutOfBoundsToTheSanitizerUntilReused) {
  SparePixels store(2 * kLarge);
  std::uint8_t* buffer = allocate(kLarge);
  store.give(buffer, kLarge);
  EXPECT_TRUE(__asan_address_is_poisoned(buffer));
  EXPECT_TRUE(__asan_address_is_poisoned(buffer + kLarge - 1));
  EXPECT_EQ(store.take(kLarge), buffer);
  EXPECT_EQ(__asan_region_is_poisoned(buffer, kLarge), nullptr);
  std::free(buffer);
}
#endif

}  // namespace
