// A float whose negative margins take all its width takes no room: it stands where it comes, beside
// floats that fill the line (a two-column theme's sidebar, `margin-left: -100%` after a body float
// as wide as the page), and no higher than a float before it. Each case laid out here where Chromium
// lays it out.

#include <gtest/gtest.h>

#include <string>

#include "platform/web/PageDocument.h"

namespace page_widthless_floats_test {

// A box 300 px wide; `.full` a float as wide, 40 px high; 20 px lines.
constexpr char kWidthlessStyle[] =
    "<!DOCTYPE html><style>body{margin:0;font:16px monospace;line-height:20px}.w{width:300px}"
    ".full{float:left;width:100%;height:40px}.fullr{float:right;width:100%;height:40px}"
    "#f{width:100px;height:20px}</style><div class=w>";

struct WidthlessCase {
  const char* what;
  const char* box;
  double floatX;
  double floatY;
  double afterY;
};

TEST(PageWidthlessFloatsTest, AFloatOfNoWidthStandsWhereItComesBesideFloatsThatFillTheLine) {
  const WidthlessCase cases[] = {
      {"left, beside a full float, a space between",
       "<div class=full></div> <div id=f style='float:left;margin-left:-100%'>side</div>", 0, 0, 40},
      {"right, beside a full right float",
       "<div class=fullr></div> <div id=f style='float:right;margin-right:-100%'>side</div>", 200, 0, 40},
      {"a margin in pixels that takes more than its width",
       "<div class=full></div> <div id=f style='float:left;margin-left:-300px'>side</div>", 0, 0, 40},
      {"a margin that leaves it width: below the full float, as the engine placed it",
       "<div class=full></div><div id=f style='float:left;margin-left:-90px'>side</div>", -90, 40, 40},
      {"cleared below the full float",
       "<div class=full></div><div id=f style='float:left;clear:left;margin-left:-100%'>side</div>", -300, 40, 40},
      {"after a block below the floats",
       "<div class=full></div><div style='clear:both;height:10px'></div>"
       "<div id=f style='float:left;margin-left:-100%'>side</div>",
       -300, 50, 50},
      {"no higher than a float before it that went lower",
       "<div class=full></div><div style='float:right;width:50px;height:20px'></div>"
       "<div id=f style='float:left;margin-left:-100%'>side</div>",
       -300, 40, 40},
      {"no higher than a full float that went below a line of words",
       "<span>some words</span><div class=full></div><div id=f style='float:left;margin-left:-100%'>side</div>", 0,
       20, 60},
      {"a taller sidebar, with the box cleared after it",
       "<div class=full></div>\n<div id=f style='float:left;height:80px;margin-left:-100%'>side</div>\n"
       "<div style='clear:both'>c</div>",
       0, 0, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pf::PageDocument page(pf::PageSource::read(std::string(kWidthlessStyle) + c.box +
                                               "</div><p style='margin:0'><span id=after>after</span></p>"),
                          "http://127.0.0.1/lecture/page.html", {});
    page.layOut(320, 480);
    const auto floated = page.boxesOf("#f");
    const auto after = page.boxesOf("#after");
    ASSERT_EQ(floated.size(), 1u);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_NEAR(floated[0].minX(), c.floatX, 1);
    EXPECT_NEAR(floated[0].minY(), c.floatY, 1);
    EXPECT_NEAR(after[0].minY(), c.afterY, 1);
  }
}

}  // namespace page_widthless_floats_test
