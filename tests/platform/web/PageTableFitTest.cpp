// A table whose cells' set widths add up to more than the room there is fits the room: its set columns
// narrow toward their content's least width, each in proportion to what it has to give, as Chromium
// lays them out (each case's widths are Chromium's, within a pixel). A lone cell (a help system's
// figures, `display: table-cell; width: 600px`) is a table too.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/web/PageDocument.h"

namespace page_table_fit_test {

constexpr char kTableStyle[] =
    "<!DOCTYPE html><style>body{margin:0;font:16px monospace}.b{display:inline-block;height:10px}</style>";

struct TableFitCase {
  const char* what;
  const char* body;
  double width320;
  double width500;
  // The table's least width, where it is more than a screen's: it runs past, as in browsers.
  double least = 0;
};

TEST(PageTableFitTest, CellsSetWiderThanTheRoomNarrowToFitIt) {
  const TableFitCase cases[] = {
      {"one cell set wider", "<table style='border-spacing:0'><tr><td id=c style='width:600px;padding:0'>short</td></tr></table>",
       320, 500},
      {"a lone cell", "<div><div id=c style='display:table-cell;width:600px'>short</div></div>", 320, 500},
      {"a lone cell holding a picture",
       "<div><div id=c style='display:table-cell;width:600px'><img style='width:250px;height:20px;display:block'></div></div>",
       320, 500},
      {"two set cells give in proportion",
       "<table style='border-spacing:0'><tr><td id=c style='width:600px;padding:0'>short</td>"
       "<td style='width:100px;padding:0'>x</td></tr></table>",
       273, 428},
      {"beside a cell not set, in a table of the whole width",
       "<table style='border-spacing:0;width:100%'><tr><td id=c style='width:600px;padding:0'>short</td><td>x</td></tr></table>",
       308, 488},
      {"a set column narrows so that the other's least width fits beside it",
       "<table width=100% cellspacing=0 cellpadding=0><tr><td id=c width=200><span class=b style='width:40px'></span></td>"
       "<td><span class=b style='width:300px'></span> words that wrap words that wrap words that wrap</td></tr></table>",
       40, 200, 340},
      {"set widths that fit are kept", "<table style='border-spacing:0'><tr><td id=c style='width:200px;padding:0'>short</td></tr></table>",
       200, 200},
  };
  for (const auto& c : cases) {
    for (const int width : {320, 500}) {
      SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(width));
      pf::PageDocument page(pf::PageSource::read(std::string(kTableStyle) + c.body), "http://127.0.0.1/lecture/page.html", {});
      page.layOut(width, 480);
      const auto cell = page.boxesOf("#c");
      ASSERT_EQ(cell.size(), 1u);
      EXPECT_NEAR(cell[0].size.width, width == 320 ? c.width320 : c.width500, 1);
      EXPECT_NEAR(page.size().width, std::max<double>(width, c.least), 1);
    }
  }
}

}  // namespace page_table_fit_test

namespace page_table_fit_test {

// A table wider than the room whose set widths ask no more than their content's least is laid out as
// the engine lays it out, where it stands: measuring it does not leave it elsewhere.
TEST(PageTableFitTest, ATableTooWideForItsContentStaysWhereItStands) {
  pf::PageDocument page(pf::PageSource::read(std::string(kTableStyle) +
                                             "<p style='margin:0;height:50px'>above</p><table cellspacing=0 cellpadding=0>"
                                             "<tr><td id=c width=10><span class=b style='width:400px'></span></td></tr></table>"),
                        "http://127.0.0.1/lecture/page.html", {});
  page.layOut(320, 480);
  const auto cell = page.boxesOf("#c");
  ASSERT_EQ(cell.size(), 1u);
  EXPECT_NEAR(cell[0].minY(), 50, 1);
  EXPECT_NEAR(cell[0].minX(), 0, 1);
  EXPECT_NEAR(cell[0].size.width, 400, 1);
}

}  // namespace page_table_fit_test
