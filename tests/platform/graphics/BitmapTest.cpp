#include "platform/graphics/Bitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace {

using pf::Bitmap;
using Area = Bitmap::Area;

struct PaintedCase {
  const char* name;
  std::vector<std::pair<int, int>> painted;  // pixels made opaque in a 20 x 10 bitmap
  std::optional<Area> area;
};

class PaintedAreaTest : public testing::TestWithParam<PaintedCase> {};

TEST_P(PaintedAreaTest, HoldsEveryPixelThatIsNotClear) {
  auto bitmap = Bitmap::create(20, 10);
  for (auto [x, y] : GetParam().painted) bitmap->setPixel(x, y, {10, 20, 30, 255});
  EXPECT_EQ(bitmap->paintedArea(), GetParam().area);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PaintedAreaTest,
    testing::Values(PaintedCase{"Clear", {}, std::nullopt},
                    PaintedCase{"OnePixel", {{7, 3}}, Area{7, 3, 1, 1}},
                    PaintedCase{"Corners", {{0, 0}, {19, 9}}, Area{0, 0, 20, 10}},
                    // The widest row is neither the first nor the last painted one.
                    PaintedCase{"Diagonal", {{5, 2}, {1, 4}, {15, 5}, {8, 8}}, Area{1, 2, 15, 7}},
                    PaintedCase{"LastColumnOnly", {{19, 1}, {19, 6}}, Area{19, 1, 1, 6}}),
    [](const auto& info) { return info.param.name; });

TEST(BitmapTest, FaintPixelsCountAsPainted) {
  auto bitmap = Bitmap::create(8, 8);
  bitmap->setPixel(2, 5, {255, 255, 255, 1});
  EXPECT_EQ(bitmap->paintedArea(), (Area{2, 5, 1, 1}));
}

// Opaque is every pixel: a single one that is not, wherever it lies, makes the bitmap not opaque.
TEST(BitmapTest, OpaqueOnlyWhenEveryPixelIs) {
  struct Case {
    const char* name;
    int x, y;
    std::uint8_t alpha;
  };
  const Case cases[]{{"AllOpaque", 0, 0, 255},     {"FirstPixel", 0, 0, 254}, {"LastPixel", 18, 6, 0},
                     {"LastOfARow", 18, 3, 128}, {"Middle", 9, 4, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto bitmap = Bitmap::create(19, 7);  // an odd width, so no row fills whole vector words
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 19; ++x) bitmap->setPixel(x, y, {200, 100, 50, 255});
    bitmap->setPixel(c.x, c.y, {200, 100, 50, c.alpha});
    EXPECT_EQ(bitmap->isOpaque(), c.alpha == 255);
  }
  EXPECT_FALSE(Bitmap::create(4, 4)->isOpaque()) << "a new bitmap is clear";
}

TEST(BitmapTest, NewBitmapsAreClearAndCropsCopyTheirArea) {
  auto bitmap = Bitmap::create(300, 300);  // large enough to come from fresh pages
  EXPECT_EQ(bitmap->paintedArea(), std::nullopt);
  bitmap->setPixel(120, 40, {255, 0, 0, 255});
  auto crop = bitmap->cropped(100, 30, 50, 20);
  ASSERT_NE(crop, nullptr);
  EXPECT_EQ(crop->paintedArea(), (Area{20, 10, 1, 1}));
  EXPECT_EQ(crop->pixel(20, 10), (pf::Pixel{255, 0, 0, 255}));
}

}  // namespace
