/*
 * Exercises ColorExpanded's static colour helpers: parsing and writing hex text, component
 * arithmetic with clamping, the contract violations raised for colours without RGB components, the
 * brace text form, name lookup through ColorExpandedSupport's comma-separated table with a cache
 * of misses, and cutting a region out of an image as a pattern colour. Most checks are tables of
 * cases run through expectRgba, whose 1e-3 tolerance absorbs rounding from 8-bit digits. The image
 * fixture paints a 40 x 40 bitmap with known regions, so each pixel of a cut region can be
 * compared exactly.
 */
#include "ui/extension/ColorExpanded.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Image.h"
#include "tests/ui/extension/RgbaChecks.h"
#include "ui/extension/ColorExpandedSupport.h"

namespace ui {

namespace {

using color_expanded_test::expectRgba;
using color_expanded_test::fromHex;

// Expected parses: "0x" or "0X" and leading spaces are accepted; reading stops at the first
// non-hex character, so "ff zz" gives 0xFF; "0x" alone gives 0; a leading "#", empty text and "zz"
// give no colour; "1FFFFFFFFF" comes back as 0xFFFFFF.
TEST(ColorExpanded, HexadecimalTextsGiveTheScreensColoursAndANumberSignGivesNone) {
  const struct {
    std::string text;
    std::optional<std::uint32_t> hex;
  } cases[] = {
      {"0x007DBF", 0x007DBF}, {"105CB6", 0x105CB6},     {"0x105CB6", 0x105CB6}, {"0x00A651", 0x00A651},
      {"0xCC0000", 0xCC0000}, {"  0X00a651", 0x00A651}, {"ff zz", 0xFF},        {"#105CB6", std::nullopt},
      {"", std::nullopt},     {"zz", std::nullopt},     {"0x", 0},              {"1FFFFFFFFF", 0xFFFFFF},
  };
  for (const auto& c : cases) {
    const std::optional<pf::Color> color = ColorExpanded::colorWithHexString(c.text);
    if (!c.hex) {
      EXPECT_FALSE(color.has_value()) << c.text;
    } else {
      expectRgba(color, fromHex(*c.hex), c.text);
    }
  }
}

// Each component is clamped to 0..1 and turned into two rounded digits: 0.5 * 255 = 127.5 becomes
// 0x80, 0.6 * 255 = 153 becomes 0x99, and 1.2 and -0.1 become FF and 00. A grey gives its white
// three times, and alpha never appears.
TEST(ColorExpanded, HexTextAndRgbHexRoundTripWithClampedComponents) {
  const struct {
    pf::Color color;
    std::string hex;
  } cases[] = {
      {ColorExpanded::colorWithRGBHex(0x007DBF), "007DBF"},
      {pf::Color::fromWhite(0.5), "808080"},
      {pf::Color::fromWhite(0.6, 0.3), "999999"},  // the light text colour's form: alpha is no digit
      {pf::Color::fromRgba(1.2, -0.1, 0.5), "FF0080"},
      {ColorExpanded::colorWithRGBHex(0xFF0102), "FF0102"},
  };
  for (const auto& c : cases) EXPECT_EQ(ColorExpanded::hexStringFromColor(c.color), c.hex);
  // rgbHex clamps in the same way: a red of 1.5 yields only 0xFF in the red byte.
  EXPECT_EQ(ColorExpanded::rgbHex(pf::Color::fromRgba(1.5, 0, 0)), 0xFF0000u);
}

// Traces from base (0.9, 0.5, 0.1): adding 0.2 gives 1.1 clamped to 1.0, 0.7 and 0.3; lightening
// to 0.6 raises only the components below 0.6; darkening to 0.6 lowers only those above it;
// multiplying by (3, 3, -1, 1) gives 2.7 and 1.5 clamped to 1, and -0.1 clamped to 0. Multiplying
// by 0.5 leaves alpha 0.6 as it is, and the luminance of pure red is 0.2126 in every channel.
TEST(ColorExpanded, ArithmeticClampsAndColourArgumentsAreRead) {
  const pf::Color base = pf::Color::fromRgba(0.9f, 0.5f, 0.1f, 1);
  const pf::Color red = pf::Color::fromRgba(1, 0, 0, 1);
  const struct {
    std::string what;
    pf::Color result;
    pf::Rgba expected;
  } cases[] = {
      {"multiply 0.5", ColorExpanded::colorByMultiplyingBy(pf::Color::fromRgba(0.8, 0.4, 0.2, 0.6), 0.5f),
       {0.4, 0.2, 0.1, 0.6}},
      {"add 0.2", ColorExpanded::colorByAdding(base, 0.2f), {1.0, 0.7, 0.3, 1}},
      {"lighten to 0.6", ColorExpanded::colorByLighteningTo(base, 0.6f), {0.9, 0.6, 0.6, 1}},
      {"darken to 0.6", ColorExpanded::colorByDarkeningTo(base, 0.6f), {0.6, 0.5, 0.1, 1}},
      {"multiply by 3", ColorExpanded::colorByMultiplyingByRed(base, 3, 3, -1, 1), {1, 1, 0, 1}},
      {"grey multiplies", ColorExpanded::colorByMultiplyingBy(pf::Color::fromWhite(0.5), 0.5f), {0.25, 0.25, 0.25, 1}},
      {"luminance", ColorExpanded::colorByLuminanceMapping(red), {0.2126, 0.2126, 0.2126, 1}},
      // The colour argument is what mixes in, not the receiver again.
      {"multiply by colour", ColorExpanded::colorByMultiplyingByColor(pf::Color::white(), red), {1, 0, 0, 1}},
      {"add colour", ColorExpanded::colorByAddingColor(pf::Color::black(), red), {1, 0, 0, 1}},
      {"lighten to colour", ColorExpanded::colorByLighteningToColor(pf::Color::black(), red), {1, 0, 0, 1}},
      {"darken to colour", ColorExpanded::colorByDarkeningToColor(pf::Color::white(), red), {1, 0, 0, 1}},
  };
  for (const auto& c : cases) {
    expectRgba(c.result, c.expected, c.what);
    // Every result has to be in the RGB model, including those made from grey inputs such as
    // fromWhite(0.5), white() and black().
    EXPECT_EQ(c.result.model(), pf::ColorSpaceModel::rgb) << c.what;
  }
}

// A pattern colour built from a null image has no RGB components. Each accessor has to throw
// pf::ContractViolation, and its text is compared exactly, character for character. A grey colour
// given to white's counterpart check shows the same for the monochrome-only accessor.
TEST(ColorExpanded, ColoursWithoutRgbComponentsBreakTheContractWithTheFixedTexts) {
  const pf::Color pattern = pf::Color::fromPatternImage(nullptr);
  const pf::Color rgb = pf::Color::fromRgba(0.1, 0.2, 0.3);
  // Runs the call and returns the violation's text, or "no violation" when nothing throws, so a
  // call that fails to throw shows up as a mismatched string rather than a test abort.
  const auto message = [](const std::function<void()>& call) -> std::string {
    try {
      call();
    } catch (const pf::ContractViolation& violation) {
      return violation.what();
    }
    return "no violation";
  };
  EXPECT_EQ(message([&] { ColorExpanded::red(pattern); }), "Must be an RGB color to use -red");
  EXPECT_EQ(message([&] { ColorExpanded::green(pattern); }), "Must be an RGB color to use -green");
  EXPECT_EQ(message([&] { ColorExpanded::blue(pattern); }), "Must be an RGB color to use -blue");
  EXPECT_EQ(message([&] { ColorExpanded::white(rgb); }), "Must be a Monochrome color to use -white");
  EXPECT_EQ(message([&] { ColorExpanded::rgbHex(pattern); }), "Must be a RGB color to use rgbHex");
  EXPECT_EQ(message([&] { ColorExpanded::arrayFromRGBAComponents(pattern); }),
            "Must be an RGB color to use -arrayFromRGBAComponents");
  EXPECT_EQ(message([&] { ColorExpanded::stringFromColor(pattern); }),
            "Must be an RGB color to use -stringFromColor");
  EXPECT_EQ(message([&] { ColorExpanded::colorByAdding(pattern, 0.1f); }),
            "Must be a RGB color to use arithmatic operations");
  // The check covers the colour argument as well as the receiver: an RGB receiver with a pattern
  // argument still throws.
  EXPECT_EQ(message([&] { ColorExpanded::colorByAddingColor(rgb, pattern); }),
            "Must be a RGB color to use arithmatic operations");

  // The -1 sentinels show that the pointer form of red returns false on a pattern colour and
  // leaves its outputs untouched.
  float r = -1, a = -1;
  EXPECT_FALSE(ColorExpanded::red(pattern, &r, nullptr, nullptr, &a));
  EXPECT_EQ(r, -1);
  // A monochrome colour reports its white as red and its alpha through the last pointer; the null
  // pointers for green and blue are simply not written.
  EXPECT_TRUE(ColorExpanded::red(pf::Color::fromWhite(0.25, 0.5), &r, nullptr, nullptr, &a));
  EXPECT_FLOAT_EQ(r, 0.25f);
  EXPECT_FLOAT_EQ(a, 0.5f);
  EXPECT_FLOAT_EQ(ColorExpanded::blue(pf::Color::fromWhite(0.25)), 0.25f);
  // colorSpaceString takes either a colour or a raw model number: -1 maps to the unknown text, and
  // 7 is outside every known model.
  EXPECT_EQ(ColorExpanded::colorSpaceString(pattern), "kCGColorSpaceModelPattern");
  EXPECT_EQ(ColorExpanded::colorSpaceString(-1), "kCGColorSpaceModelUnknown");
  EXPECT_EQ(ColorExpanded::colorSpaceString(7), "Not a valid color space");
  EXPECT_FALSE(ColorExpanded::canProvideRGBComponents(pattern));
}

TEST(ColorExpanded, TextFormsRoundTripAndOddTextsGiveNone) {
  const pf::Color grey = pf::Color::fromWhite(0.5, 1);
  const pf::Color rgb = pf::Color::fromRgba(0.1234, 0.5, 1, 0.25);
  EXPECT_EQ(ColorExpanded::stringFromColor(grey), "{0.500, 1.000}");
  EXPECT_EQ(ColorExpanded::stringFromColor(rgb), "{0.123, 0.500, 1.000, 0.250}");
  const std::optional<pf::Color> back = ColorExpanded::colorWithString(ColorExpanded::stringFromColor(rgb));
  expectRgba(back, {0.123, 0.5, 1, 0.25}, "round trip");
  const auto greyBack = ColorExpanded::colorWithString(ColorExpanded::stringFromColor(grey));
  ASSERT_TRUE(greyBack);
  EXPECT_EQ(greyBack->model(), pf::ColorSpaceModel::monochrome);

  expectRgba(ColorExpanded::colorWithString("{1,0,0,1}"), {1, 0, 0, 1}, "{1,0,0,1}");
  expectRgba(ColorExpanded::colorWithString(" { 0.5 , 1 } "), {0.5, 0.5, 0.5, 1}, "spaced grey");
  // Rejected texts: three or five components, text after the brace, a missing opening or closing
  // brace, a missing comma, nothing between the braces, and a number made only of a point.
  for (const std::string text : {"{1, 0, 0}", "{0.5, 1} more", "{1,0,0,1,1}", "0.5, 1}", "{0.5 1}", "{", "{}",
                                 "{.,1}", "{0.5, 1"}) {
    EXPECT_FALSE(ColorExpanded::colorWithString(text).has_value()) << text;
  }
}

// The table is one string in which each entry starts with a comma followed by a name, '#' and six
// hex digits; 147 commas means 147 entries, and it runs from aliceblue to yellowgreen.
TEST(ColorExpanded, NamesComeFromTheTableAndMissesAreCached) {
  const std::string_view table = ColorExpandedSupport::colorNameTable();
  EXPECT_EQ(std::count(table.begin(), table.end(), ','), 147);
  EXPECT_EQ(table.substr(0, 37), ",aliceblue#f0f8ff,antiquewhite#faebd7");
  EXPECT_TRUE(table.ends_with(",yellowgreen#9acd32"));

  expectRgba(ColorExpanded::colorWithName("red"), {1, 0, 0, 1}, "red");
  expectRgba(ColorExpanded::colorWithName("yellowgreen"), fromHex(0x9acd32), "yellowgreen");
  expectRgba(ColorExpanded::colorWithName("aliceblue"), fromHex(0xf0f8ff), "aliceblue");
  // "grey" and "gray" have to resolve to the same colour.
  EXPECT_EQ(ColorExpanded::colorWithName("grey"), ColorExpanded::colorWithName("gray"));
  // A name spanning two entries of the table is no name.
  for (const std::string name : {"Red", "", "aliceblue#f0f8ff,antiquewhite", "reds"}) {
    EXPECT_FALSE(ColorExpanded::colorWithName(name).has_value()) << name;
  }
  // A miss is cached only after its first lookup, and a second lookup of the cached miss still
  // gives no colour.
  EXPECT_FALSE(ColorExpanded::isNameCached("notacolour"));
  EXPECT_FALSE(ColorExpanded::colorWithName("notacolour"));
  EXPECT_TRUE(ColorExpanded::isNameCached("notacolour"));
  EXPECT_FALSE(ColorExpanded::colorWithName("notacolour"));
}

// Cuts regions from a known 40 x 40 image and hands back the pixels of the pattern colour that
// colorFromImage makes.
class ColorFromImage : public ::testing::Test {
 protected:
  // 40 x 40 pixels: left half red, right half blue, with a green 4 x 4 square at the centre and a
  // white bottom-right pixel.
  void SetUp() override {
    auto bitmap = pf::Bitmap::create(40, 40);
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 40; ++x) {
        bitmap->setPixel(x, y, x < 20 ? pf::Pixel{255, 0, 0, 255} : pf::Pixel{0, 0, 255, 255});
      }
    }
    for (int y = 20; y < 24; ++y) {
      for (int x = 20; x < 24; ++x) bitmap->setPixel(x, y, {0, 255, 0, 255});
    }
    bitmap->setPixel(39, 39, {255, 255, 255, 255});
    picture = pf::Image::withBitmap(bitmap);
  }
  // Returns the bitmap behind the pattern image of the resulting colour, or null when there is no
  // colour or the colour has no pattern image.
  std::shared_ptr<const pf::Bitmap> region(float x, float y, float scale) {
    const std::optional<pf::Color> color = ColorExpanded::colorFromImage(picture, x, y, scale);
    if (!color || !color->patternImage()) return nullptr;
    return color->patternImage()->bitmap();
  }
  std::shared_ptr<const pf::Image> picture;
};

// x and y are fractions of the image, and scale is a fraction of its side: 0.1 * 40 = 4 pixels,
// and at 0.5 the region starts at pixel 20, exactly the green square, so its corners (0,0) and
// (3,3) are green.
TEST_F(ColorFromImage, FractionsPickTheRegionAndPixelPositionsAreKeptInside) {
  const auto centre = region(0.5f, 0.5f, 0.1f);
  ASSERT_TRUE(centre);
  EXPECT_EQ(centre->width(), 4);
  EXPECT_EQ(centre->height(), 4);
  EXPECT_EQ(centre->pixel(0, 0), (pf::Pixel{0, 255, 0, 255}));
  EXPECT_EQ(centre->pixel(3, 3), (pf::Pixel{0, 255, 0, 255}));

  // A caller passing pixel positions with scale 0.01: the last pixel, not nothing.
  const auto outside = region(15, 15, 0.01f);
  ASSERT_TRUE(outside);
  EXPECT_EQ(outside->width(), 1);
  EXPECT_EQ(outside->height(), 1);
  EXPECT_EQ(outside->pixel(0, 0), (pf::Pixel{255, 255, 255, 255}));

  // A negative x is pulled to the left edge, which is red, and a scale of 2 is limited to the
  // whole 40-pixel width.
  const auto negative = region(-1, 0, 0.1f);
  ASSERT_TRUE(negative);
  EXPECT_EQ(negative->pixel(0, 0), (pf::Pixel{255, 0, 0, 255}));
  const auto whole = region(0.9f, 0, 2);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->width(), 40);

  EXPECT_FALSE(ColorExpanded::colorFromImage(nullptr, 0.5f, 0.5f, 0.1f).has_value());
}

}  // namespace

}  // namespace ui
