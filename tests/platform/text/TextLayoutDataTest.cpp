#include "platform/text/TextLayoutData.h"

#include <gtest/gtest.h>

#include <string>

namespace pf {
namespace text_layout_data_test {

// The range a layout holds is what its frames and their reuse are judged by: its ends move back to the
// start of a character they fall inside. Fault caught: a range ending inside a surrogate pair kept half
// of the emoji, so the layout held a range no frame of it shows (and an equal ask was laid out again).
TEST(TextLayoutDataTest, ARangeNeverEndsOrStartsInsideASurrogatePair) {
  // Units: a=0, emoji=1..2, b=3, emoji=4..5.
  const TextIndex index(std::string("a\xF0\x9F\x98\x80") + "b\xF0\x9F\x98\x80");
  const struct {
    utf16::Range asked;
    utf16::Range held;
  } cases[] = {
      {{0, 2}, {0, 1}}, {{1, 1}, {1, 0}}, {{3, 2}, {3, 1}}, {{0, 5}, {0, 4}}, {{2, 0}, {1, 5}},
      {{2, 3}, {1, 3}}, {{5, 1}, {4, 2}}, {{0, 0}, {0, 6}}, {{9, 0}, {6, 0}}, {{1, 2}, {1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("asked " + std::to_string(c.asked.location) + "+" + std::to_string(c.asked.length));
    EXPECT_EQ(TextLayoutData::rangeWithin(c.asked, index), c.held);
  }
}

}  // namespace text_layout_data_test
}  // namespace pf
