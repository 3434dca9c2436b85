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

}  // namespace page_svg_test

}  // namespace pf
