// A thread that lays text out and ends keeps nothing of the fonts it described to Pango: under the
// leak checker the child that measured on such a thread ends without a report. The child is this test
// program started again.

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "platform/text/Font.h"
#include "platform/text/StringDrawing.h"
#include "tests/support/LeakCheckedChild.h"

namespace pf {

namespace text_layout_thread_end_test {

// Only the AddressSanitizer build has a leak checker to tell.
#if defined(__SANITIZE_ADDRESS__) || defined(__has_feature) && __has_feature(address_sanitizer)

constexpr char kMeasuringChild[] = "MARLUNE_TEXT_MEASURING_CHILD";

TEST(TextLayoutMeasuringChild, MeasuresOnAThreadThatEnds) {
  if (!std::getenv(kMeasuringChild)) GTEST_SKIP() << "runs only as the child of TextLayoutThreadEndTest";
  Size measured;
  std::thread([&] { measured = StringDrawing::sizeOfText("课程 Course", *Font::boldSystemFont(15)); }).join();
  EXPECT_GT(measured.width, 0);
}

TEST(TextLayoutThreadEndTest, AThreadThatMeasuredTextKeepsNothingOnceItEnds) {
  const int status =
      pf_test::leakCheckedChildExit("TextLayoutMeasuringChild.MeasuresOnAThreadThatEnds", kMeasuringChild);
  EXPECT_EQ(status, 0) << "the child failed, or the leak checker found what it kept";
}

#endif

}  // namespace text_layout_thread_end_test

}  // namespace pf
