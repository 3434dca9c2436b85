// Pixel memory of every size: zeroed when asked, writable to its last byte, and given back by its size
// (the sanitizers see a large buffer's mapping or a small one's heap block misused).

#include "platform/graphics/PixelMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

using pf::PixelMemory;

TEST(PixelMemoryTest, BuffersOfEverySizeStartZeroedWhenAskedAndHoldWhatIsWritten) {
  // A screen of 640 by 960 pixels is just over a huge page.
  const std::size_t sizes[]{64, 4096 * 3 + 4, PixelMemory::kHugePage - 4, PixelMemory::kHugePage,
                            std::size_t(640) * 960 * 4};
  for (const std::size_t bytes : sizes) {
    SCOPED_TRACE(bytes);
    std::uint8_t* zeroed = PixelMemory::allocate(bytes, true);
    ASSERT_NE(zeroed, nullptr);
    EXPECT_TRUE(std::all_of(zeroed, zeroed + bytes, [](std::uint8_t b) { return b == 0; }));
    std::uint8_t* uncleared = PixelMemory::allocate(bytes, false);
    std::memset(uncleared, 0xab, bytes);
    std::memcpy(zeroed, uncleared, bytes);
    EXPECT_EQ(zeroed[bytes - 1], 0xab);
    PixelMemory::release(uncleared, bytes);
    PixelMemory::release(zeroed, bytes);
  }
  PixelMemory::release(nullptr, PixelMemory::kHugePage);
}

}  // namespace
