// A float met after inline content on a line goes beside that content at the line's top where it
// fits in the room left on the line, else below the line, never over its words: each case laid out
// here where Chromium lays it out (within a pixel).

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/web/PageDocument.h"

namespace page_line_floats_test {

// 200 px lines 20 px high; #f a float 60 x 16 px, `r` right or `l` left; `i` an inline block.
constexpr char kLineFloatsStyle[] =
    "<!DOCTYPE html><style>body{margin:0;font:16px monospace;line-height:20px}"
    ".w{width:200px;overflow:hidden}.r{float:right;width:60px;height:16px}.l{float:left;width:60px;height:16px}"
    ".i{display:inline-block;height:16px}pre{margin:0;font:16px monospace;line-height:20px}</style>";

struct LineFloatCase {
  const char* what;
  const char* body;
  double floatX;
  double floatY;
  // Where #c, the content beside the float, stands, where it moves.
  std::optional<double> contentX = std::nullopt;
};

TEST(PageLineFloatsTest, AFloatAfterContentGoesBesideItWhereItFitsElseBelowTheLine) {
  const LineFloatCase cases[] = {
      {"right, in the room left", "<div class=w><span class=i style='width:50px'></span><span id=f class=r></span></div>",
       140, 0},
      {"left, in the room left: the content moves right of it",
       "<div class=w><span id=c class=i style='width:50px'></span><span id=f class=l></span></div>", 0, 0, 60},
      {"right, exactly in the room left",
       "<div class=w><span class=i style='width:140px'></span><span id=f class=r></span></div>", 140, 0},
      {"left, exactly in the room left: the content moves right of it",
       "<div class=w><span id=c class=i style='width:140px'></span><span id=f class=l></span></div>", 0, 0, 60},
      {"right, exactly in the room left but for a space, which hangs",
       "<div class=w><span class=i style='width:140px'></span> <span id=f class=r></span></div>", 140, 0},
      {"left, exactly in the room left but for a space",
       "<div class=w><span id=c class=i style='width:140px'></span> <span id=f class=l></span></div>", 0, 0, 60},
      {"right, a pixel past the room left",
       "<div class=w><span class=i style='width:141px'></span><span id=f class=r></span></div>", 140, 20},
      {"right, past the room left", "<div class=w><span class=i style='width:180px'></span><span id=f class=r></span></div>",
       140, 20},
      {"left, past the room left: the content stays",
       "<div class=w><span id=c class=i style='width:180px'></span><span id=f class=l></span></div>", 0, 20, 0},
      {"before any content, as the engine places it",
       "<div class=w><span id=f class=r></span><span class=i style='width:180px'></span></div>", 140, 0},
      {"a short preformatted line", "<pre class=w><code>short</code><span id=f class=r></span></pre>", 140, 0},
      {"a preformatted line too long for its box",
       "<pre class=w><code>a line far too long for its box</code><span id=f class=r></span></pre>", 140, 20},
      {"a preformatted second line too long",
       "<pre class=w><code>one\na line far too long for its box</code><span id=f class=r></span></pre>", 140, 40},
      {"a line an inline block makes taller",
       "<div class=w><span class=i style='width:180px;height:40px'></span><span id=f class=r></span></div>", 140, 44},
      {"a line its code's line height makes taller",
       "<pre class=w><code style='line-height:32px'>a line far too long for its box</code><span id=f class=r></span></pre>",
       140, 32},
      {"content after it that fits stays on the line",
       "<div class=w><span class=i style='width:150px'></span><span id=f class=r></span>"
       "<span id=c class=i style='width:30px'></span></div>",
       140, 20, 150},
      {"a centred line, aligned once with what came after it",
       "<div class=w style='text-align:center'><span id=c class=i style='width:150px'></span><span id=f class=r></span>"
       "<span class=i style='width:30px'></span></div>",
       140, 20, 10},
      {"a right-aligned line", "<div class=w style='text-align:right'><span id=c class=i style='width:150px'></span>"
       "<span id=f class=l></span></div>",
       0, 20, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pf::PageDocument page(pf::PageSource::read(std::string(kLineFloatsStyle) + c.body),
                          "http://127.0.0.1/lecture/page.html", {});
    page.layOut(320, 480);
    const auto floated = page.boxesOf("#f");
    ASSERT_EQ(floated.size(), 1u);
    EXPECT_NEAR(floated[0].minX(), c.floatX, 1);
    EXPECT_NEAR(floated[0].minY(), c.floatY, 1);
    if (!c.contentX) continue;
    const auto content = page.boxesOf("#c");
    ASSERT_EQ(content.size(), 1u);
    EXPECT_NEAR(content[0].minX(), *c.contentX, 1);
    EXPECT_NEAR(content[0].minY(), 0, 1);
  }
}

// A float that goes below a full line leaves no empty line behind it: the next line's content is
// beside the float, and the box ends with the float, as in browsers.
TEST(PageLineFloatsTest, AFloatBelowAFullLineLeavesNoEmptyLine) {
  const struct {
    const char* what;
    const char* body;
    double boxHeight;
  } cases[] = {
      {"the float last", "<div id=w class=w><span class=i style='width:180px'></span><span id=f class=r></span></div>", 36},
      {"content after it", "<div id=w class=w><span class=i style='width:180px'></span><span id=f class=r></span>"
       "<span class=i style='width:30px'></span></div>", 40},
      {"content after it that does not fit the line", "<div id=w class=w><span class=i style='width:180px'></span>"
       "<span id=f class=r></span><span class=i style='width:30px'></span></div>", 40},
      {"content after a float that fits but for a space", "<div id=w class=w><span class=i style='width:140px'>"
       "</span> <span id=f class=r></span> <span class=i style='width:30px'></span></div>", 40},
      {"a float exactly fitting", "<div id=w class=w><span class=i style='width:140px'></span><span id=f class=r>"
       "</span></div>", 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pf::PageDocument page(pf::PageSource::read(std::string(kLineFloatsStyle) + c.body), "http://127.0.0.1/lecture/page.html",
                          {});
    page.layOut(320, 480);
    const auto box = page.boxesOf("#w");
    ASSERT_EQ(box.size(), 1u);
    EXPECT_NEAR(box[0].size.height, c.boxHeight, 1);
  }
}

// A box whose overflow clips in one direction holds its floats, as one whose overflow clips does: a
// float that goes below its last line stays inside it. One whose overflow shows does not.
TEST(PageLineFloatsTest, ABoxClippingOneWayHoldsTheFloatBelowItsLine) {
  for (const char* overflow : {"overflow-x:auto", "overflow-y:hidden", "overflow:auto", "overflow-x:visible"}) {
    SCOPED_TRACE(overflow);
    pf::PageDocument page(pf::PageSource::read(std::string(kLineFloatsStyle) + "<pre style='width:200px;" + overflow +
                                               "'><code>a line far too long for its box</code>"
                                               "<span id=f class=r></span></pre>"),
                          "http://127.0.0.1/lecture/page.html", {});
    page.layOut(320, 480);
    const auto pre = page.boxesOf("pre");
    ASSERT_EQ(pre.size(), 1u);
    EXPECT_NEAR(pre[0].size.height, std::string_view(overflow).ends_with("visible") ? 20 : 36, 1);
  }
}

}  // namespace page_line_floats_test
