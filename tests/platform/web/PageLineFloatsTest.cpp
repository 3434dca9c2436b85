// A float met after inline content on a line goes beside that content at the line's top where it
// fits in the room left on the line, else below the line, never over its words: each case laid out
// here where Chromium lays it out (within a pixel).

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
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

namespace page_line_floats_test {

double lineFloatsThreadCpu() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Floats, each after text inside the one before, `levels` deep.
std::string nestedFloats(int levels, const char* side) {
  std::string html = "<p>Lesson one</p><div>";
  for (int i = 0; i < levels; ++i) html += "text " + std::to_string(i) + " <div style='float:" + side + "'>";
  html += "inner";
  for (int i = 0; i < levels; ++i) html += "</div>";
  return html + "</div>";
}

// The least CPU time of two layouts of the page, so a loaded machine weighs on each alike.
double nestedFloatsCpu(int levels, const char* side) {
  double least = 1e9;
  for (int run = 0; run < 2; ++run) {
    pf::PageDocument page(pf::PageSource::read(nestedFloats(levels, side)), "http://127.0.0.1/lecture/page.html");
    const double before = lineFloatsThreadCpu();
    page.layOut(320, 480);
    least = std::min(least, lineFloatsThreadCpu() - before);
    EXPECT_FALSE(page.cutShort());
    EXPECT_NE(page.text().find("inner"), std::string::npos);
  }
  return least;
}

// A float after a line's content is laid out once to see whether it fits beside it and once where
// it is placed: the second takes the first's layout, so floats nested so cost each level once, not
// twice the level inside it (12 levels reached the layout's time). Four more levels cost about four
// more, not sixteen times as much.
TEST(PageLineFloatsTest, FloatsNestedAfterTextAreLaidOutOnceEach) {
  for (const char* side : {"left", "right"}) {
    const double shallow = nestedFloatsCpu(6, side);
    const double deep = nestedFloatsCpu(10, side);
    EXPECT_LT(deep, 4 * shallow + 0.05) << side << ": 10 levels took " << deep << " s of CPU, 6 levels " << shallow << " s";
  }
}

}  // namespace page_line_floats_test
