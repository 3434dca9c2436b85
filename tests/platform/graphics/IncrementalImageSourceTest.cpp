#include "platform/graphics/IncrementalImageSource.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/graphics/Image.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PngCodec.h"

using pf::IncrementalImageSource;
using pf::PixelSize;

namespace {

// A picture green in its top half and blue below, 40 x 64 pixels, with noise in red so that the
// compressed rows spread over the whole file.
std::shared_ptr<pf::Image> twoBands() {
  auto bitmap = pf::Bitmap::create(40, 64);
  unsigned seed = 7;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 40; ++x) {
      seed = seed * 1103515245 + 12345;
      const auto noise = static_cast<std::uint8_t>((seed >> 16) & 0x3f);
      bitmap->setPixel(x, y, y < 32 ? pf::Pixel{noise, 255, 0, 255} : pf::Pixel{noise, 0, 255, 255});
    }
  }
  return pf::Image::withBitmap(bitmap);
}

std::vector<std::uint8_t> prefix(const std::vector<std::uint8_t>& bytes, double part) {
  return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() * part)};
}

}  // namespace

TEST(IncrementalImageSource, SizeComesFromTheHeaderAlone) {
  ASSERT_TRUE(twoBands()->pngData() && twoBands()->jpegData(0.9));
  const auto png = *twoBands()->pngData();
  const auto jpeg = *twoBands()->jpegData(0.9);
  const std::vector<std::uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 7, 0, 3, 0};
  EXPECT_EQ(IncrementalImageSource::sizeFromHeader({png.begin(), png.begin() + 24}), (PixelSize{40, 64}));
  EXPECT_EQ(IncrementalImageSource::sizeFromHeader({png.begin(), png.begin() + 23}), std::nullopt);
  EXPECT_EQ(IncrementalImageSource::sizeFromHeader(jpeg), (PixelSize{40, 64}));
  EXPECT_EQ(IncrementalImageSource::sizeFromHeader(gif), (PixelSize{7, 3}));
  EXPECT_EQ(IncrementalImageSource::sizeFromHeader({}), std::nullopt);
  // A header claiming more than the pixel budget gives nothing.
  auto huge = png;
  huge[16] = huge[20] = 0x7f;
  EXPECT_EQ(IncrementalImageSource::sizeFromHeader(huge), std::nullopt);
}

TEST(IncrementalImageSource, PartialPngAndJpegShowTheRowsSoFar) {
  const auto image = twoBands();
  ASSERT_TRUE(image->pngData() && image->jpegData(1.0));
  for (const auto& [name, bytes] : {std::pair{"png", *image->pngData()}, std::pair{"jpeg", *image->jpegData(1.0)}}) {
    SCOPED_TRACE(name);
    IncrementalImageSource source;
    source.update(prefix(bytes, 0.02));
    EXPECT_EQ(source.partialBitmap(), nullptr);
    source.update(prefix(bytes, 0.6));
    const auto partial = source.partialBitmap();
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->width(), 40);
    EXPECT_EQ(partial->height(), 64);
    EXPECT_GT(source.rowsDecoded(), 0);
    EXPECT_LT(source.rowsDecoded(), 64);
    EXPECT_GT(partial->pixel(5, 0).green, 200);
    EXPECT_EQ(partial->pixel(5, 63).alpha, 0);
    source.update(bytes);
    ASSERT_TRUE(source.partialBitmap());
    EXPECT_EQ(source.rowsDecoded(), 64);
    EXPECT_GT(source.partialBitmap()->pixel(5, 63).blue, 200);
  }
}

// A 4 x 4 picture with one damaged byte, fed prefix by prefix: the decoder stops where the damage is
// seen, and the rows shown once stay shown. A wrong IDAT CRC is seen after every row came; a wrong
// check at the end of the zlib stream is seen in the same step that inflates the last row, which
// that pass then never delivers (the rows went from 4 to 3 as the check arrived). Bytes that do not
// go on from the earlier ones are another picture and start afresh.
TEST(IncrementalImageSource, RowsShownStayWhenLaterBytesTurnOutDamaged) {
  auto bitmap = pf::Bitmap::create(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      bitmap->setPixel(x, y, pf::Pixel{static_cast<std::uint8_t>(x * 60 + y * 7), static_cast<std::uint8_t>(200 - y), 9, 255});
  const auto intact = *pf::Image::withBitmap(bitmap)->pngData();
  const auto idat = std::search(intact.begin(), intact.end(), std::begin("IDAT"), std::end("IDAT") - 1) - intact.begin();
  ASSERT_LT(idat, static_cast<std::ptrdiff_t>(intact.size()));
  const std::size_t length = (intact[idat - 4] << 24) | (intact[idat - 3] << 16) | (intact[idat - 2] << 8) | intact[idat - 1];
  const struct {
    const char* damage;
    std::size_t at;
  } cases[] = {
      {"the IDAT chunk's CRC", idat + 4 + length},
      {"the zlib stream's check", idat + 4 + length - 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.damage);
    auto png = intact;
    png[c.at] ^= 0xff;
    IncrementalImageSource source;
    int most = 0;
    for (std::size_t size = 1; size <= png.size(); ++size) {
      source.update({png.begin(), png.begin() + static_cast<std::ptrdiff_t>(size)});
      source.partialBitmap();
      EXPECT_GE(source.rowsDecoded(), most) << "at " << size << " bytes";
      most = std::max(most, source.rowsDecoded());
    }
    EXPECT_EQ(most, 4);
    const auto shown = source.partialBitmap();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->pixel(3, 3).red, 201);
    EXPECT_EQ(shown->pixel(3, 0).green, 200);

    source.update(std::vector<std::uint8_t>(png.begin(), png.begin() + 20));
    EXPECT_EQ(source.partialBitmap(), nullptr);
    EXPECT_EQ(source.rowsDecoded(), 0);
  }
}

TEST(IncrementalImageSource, DamagedOrUnknownBytesGiveNothing) {
  IncrementalImageSource source;
  const std::vector<std::uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
  source.update(text);
  EXPECT_EQ(source.pixelSize(), std::nullopt);
  EXPECT_EQ(source.partialBitmap(), nullptr);
  ASSERT_TRUE(twoBands()->pngData());
  auto png = *twoBands()->pngData();
  for (std::size_t i = 40; i < png.size(); i += 7) png[i] ^= 0x5a;
  source.update(png);
  source.partialBitmap();  // whatever it makes of it, it must not crash
  EXPECT_LE(source.rowsDecoded(), 64);
}
