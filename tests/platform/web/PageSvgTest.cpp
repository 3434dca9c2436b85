// An SVG picture whose pixels cannot be had (the machine is out of memory) lets the failure through
// and keeps nothing of the document it read: under the leak checker the child that drew it ends
// without a report. The child is this test program started again with its address space capped.

#include "platform/web/PageSvg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "platform/graphics/Image.h"
#include "platform/graphics/SparePixels.h"
#include "tests/support/AddressSpaceCap.h"
#include "tests/support/LeakCheckedChild.h"

namespace pf {

namespace page_svg_test {

// Only the AddressSanitizer build has a leak checker to tell.
#if defined(__SANITIZE_ADDRESS__) || defined(__has_feature) && __has_feature(address_sanitizer)

constexpr char kCappedChild[] = "MARLUNE_SVG_CAPPED_CHILD";

TEST(PageSvgTest, APictureWithNoMemoryForItsPixelsKeepsNothingOfItsDocument) {
  const int status =
      pf_test::leakCheckedChildExit("PageSvgCappedChild.DrawsAPictureItsPixelsDoNotFit", kCappedChild);
  EXPECT_EQ(status, 0) << "the child failed, or the leak checker found what it kept";
}

TEST(PageSvgCappedChild, DrawsAPictureItsPixelsDoNotFit) {
  if (!std::getenv(kCappedChild)) GTEST_SKIP() << "runs only as the child of PageSvgTest";
  SparePixels::shared().releaseAll();
  const std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect width='10' height='10'/></svg>";
  // Room to read the document, none for its 32 MB of pixels.
  const pf_test::AddressSpaceCap cap(16 << 20);
  EXPECT_THROW(PageSvg::picture(svg, Size(1000, 2000), 2, {}), std::bad_alloc);
}

#endif

// A file's root sized in rem is read as browsers read it (16 pixels a rem), by a scan bounded by the
// root: a width of a long run of blanks or digits ran the reader out of stack.
TEST(PageSvgTest, ARootSizedInRemIsReadWhateverItsWidthHolds) {
  const std::string blanks(100'000, ' ');
  const std::string digits(100'000, '1');
  const struct {
    const char* what;
    std::string width;
    double expected;
  } cases[] = {
      {"rem", "2rem", 32},
      {"blanks around it", " 1.5rem ", 24},
      {"a long run of blanks", blanks + "1rem", 16},
      {"a long run of blanks after it", "1rem" + blanks, 16},
      {"a long run of digits", digits + "x", 300},
      {"a long run of digits in rem", digits + "rem", 300},
      {"a long fraction in rem", "0." + digits + "rem", 1.8},
      {"an exponent", "1e1rem", 160},
      {"no number", "rem", 300},
  };
  for (const auto& c : cases) {
    const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' data-width='7rem' width='" + c.width +
                            "' height='10'><rect width='1000' height='10'/></svg>";
    const auto image = PageSvg::picture(svg, 1);
    ASSERT_TRUE(image) << c.what;
    EXPECT_NEAR(image->size().width, c.expected, 0.5) << c.what;
  }
}

std::string svgRepeated(const std::string& text, std::size_t times) {
  std::string all;
  for (std::size_t i = 0; i < times; ++i) all += text;
  return all;
}

std::string svgWith(const std::string& content, int side = 100) {
  const std::string size = std::to_string(side);
  return "<svg xmlns='http://www.w3.org/2000/svg' width='" + size + "' height='" + size + "'>" + content + "</svg>";
}

std::string svgFiltered(const std::string& primitive, int side = 100) {
  const std::string size = std::to_string(side);
  return svgWith("<filter id='f'>" + primitive + "</filter><rect width='" + size + "' height='" + size +
                     "' filter='url(#f)'/>",
                 side);
}

// The picture library cannot be stopped once it draws: a document past the bounds on its elements,
// its text or its filters' work at its pixels is a failed picture, refused before it is drawn (a
// megabyte of text took 3 GB and more than a minute). Octaves of turbulence past those a pixel shows
// are cut, so a billion draw as ten. Pictures within the bounds draw, as files and in a page.
TEST(PageSvgTest, APicturePastItsBoundsFailsBeforeItIsDrawn) {
  const std::string words = svgRepeated("word ", 20'000);
  const struct {
    const char* what;
    std::string svg;
    bool drawn;
  } cases[] = {
      {"a chart with labels and a shadow",
       svgWith("<filter id='s'><feGaussianBlur stdDeviation='2'/></filter>" +
               svgRepeated("<rect x='1' y='1' width='9' height='9' filter='url(#s)'/><text x='1' y='20'>label</text>", 50)),
       true},
      {"text of 100 KB in one element", svgWith("<text x='1' y='20'>" + words + "</text>"), false},
      {"text of 100 KB in a span", svgWith("<text x='1' y='20'><tspan>" + words + "</tspan></text>"), false},
      {"text of 100 KB in CDATA", svgWith("<text x='1' y='20'><![CDATA[" + words + "]]></text>"), false},
      {"100 KB of text in many elements", svgWith(svgRepeated("<text x='1' y='20'>word word word</text>", 8'000)), false},
      {"3 KB of text in one element", svgWith("<text x='1' y='20'>" + svgRepeated("word ", 600) + "</text>"), false},
      {"30,000 elements", svgWith(svgRepeated("<g/>", 30'000)), false},
      {"a billion octaves", svgFiltered("<feTurbulence baseFrequency='0.05' numOctaves='1e9'/>"), true},
      {"a billion octaves, written whole", svgFiltered("<feTurbulence baseFrequency='0.05' numOctaves=\"1000000000\"/>"),
       true},
      {"ten octaves over a large picture", svgFiltered("<feTurbulence baseFrequency='0.05' numOctaves='10'/>", 2000),
       false},
      {"a convolution of a huge matrix", svgFiltered("<feConvolveMatrix order='200' kernelMatrix='1'/>", 400), false},
      {"a morphology of a huge radius", svgFiltered("<feMorphology operator='dilate' radius='500'/>", 400), false},
      {"a small morphology", svgFiltered("<feMorphology operator='dilate' radius='2'/>", 400), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PageSvg::picture(c.svg, 2) != nullptr, c.drawn) << "as a file";
    const int side = c.svg.find("width='2000'") != std::string::npos ? 2000 : 100;
    EXPECT_EQ(PageSvg::picture(c.svg, Size(side, side), 2, {}) != nullptr, c.drawn) << "in a page";
  }
}

}  // namespace page_svg_test

}  // namespace pf
