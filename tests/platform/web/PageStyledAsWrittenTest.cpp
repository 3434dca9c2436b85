#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/web/PageDocument.h"

// Pages whose sheets the layout engine read otherwise than browsers: each laid out here as a browser
// lays it out at the same width.
namespace {

constexpr char kWrittenPageUrl[] = "http://127.0.0.1/lecture/page.html";

std::unique_ptr<pf::PageDocument> writtenPage(const std::string& html, std::map<std::string, std::string> sheets = {},
                                             int width = 320) {
  auto page = std::make_unique<pf::PageDocument>(pf::PageSource::read(html), kWrittenPageUrl, std::move(sheets));
  page->layOut(width, 480);
  return page;
}

pf::Rect writtenBox(const pf::PageDocument& page, const std::string& selector) {
  const auto boxes = page.boxesOf(selector);
  EXPECT_EQ(boxes.size(), 1u) << selector;
  return boxes.empty() ? pf::Rect() : boxes[0];
}

std::shared_ptr<pf::Bitmap> writtenDrawing(const pf::PageDocument& page, int width, int height) {
  auto bitmap = pf::Bitmap::create(width, height);
  pf::GraphicsContext context(bitmap, 1);
  page.draw(context, pf::Rect(0, 0, width, height));
  return bitmap;
}

// The inked pixels of an area, cut to their bounds: what is written there, wherever it stands.
struct WrittenInk {
  int width = 0;
  int height = 0;
  std::vector<int> alpha;
};

WrittenInk writtenInkIn(const pf::Bitmap& bitmap, const pf::Rect& area) {
  int minX = 1 << 20, minY = 1 << 20, maxX = -1, maxY = -1;
  for (int y = static_cast<int>(area.minY()); y < static_cast<int>(area.maxY()); ++y)
    for (int x = static_cast<int>(area.minX()); x < static_cast<int>(area.maxX()); ++x)
      if (bitmap.pixel(x, y).alpha > 0) {
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
  WrittenInk ink;
  if (maxX < 0) return ink;
  ink.width = maxX - minX + 1;
  ink.height = maxY - minY + 1;
  for (int y = minY; y <= maxY; ++y)
    for (int x = minX; x <= maxX; ++x) ink.alpha.push_back(bitmap.pixel(x, y).alpha);
  return ink;
}

// The area of the drawing holds the text as a paragraph at the page's left writes it.
void writtenExpectInkOf(const std::string& text, const pf::Bitmap& drawn, const pf::Rect& area) {
  SCOPED_TRACE(text);
  auto written = writtenPage("<body style='margin:0'><p style='margin:0'>" + text + "</p>");
  const auto reference = writtenDrawing(*written, 320, 40);
  const WrittenInk want = writtenInkIn(*reference, pf::Rect(0, 0, 320, 40));
  const WrittenInk got = writtenInkIn(drawn, area);
  ASSERT_GT(want.width, 0);
  ASSERT_EQ(got.width, want.width);
  ASSERT_EQ(got.height, want.height);
  int differing = 0;
  for (std::size_t p = 0; p < want.alpha.size(); ++p) differing += std::abs(got.alpha[p] - want.alpha[p]) > 64;
  EXPECT_LE(differing, 2) << "of " << want.alpha.size() << " pixels";
}

// Each shown item of an ordered list is numbered as HTML numbers it and written in the style its type
// names, as a paragraph would write the same text: from its start or an item's value on (integers
// read as HTML reads them, those past an int ignored), down for a reversed list, counting the items
// inside other elements of the list, staying at an int's ends; letters and roman numerals past their
// range are written in decimal.
TEST(PageStyledAsWrittenTest, OrderedListsNumberTheirItemsAsHtmlDoes) {
  const struct {
    const char* list;
    std::vector<const char*> markers;
  } cases[] = {
      {"<ol><li>a<li>b<li>c</ol>", {"1.", "2.", "3."}},
      {"<ol start=5><li>e<li>f</ol>", {"5.", "6."}},
      {"<ol type=A><li>a<li>b<li>c</ol>", {"A.", "B.", "C."}},
      {"<ol type=a start=26><li>z<li>aa</ol>", {"z.", "aa."}},
      {"<ol type=i><li>a<li>b<li>c<li>d</ol>", {"i.", "ii.", "iii.", "iv."}},
      {"<ol type=I start=3999><li>a<li>b</ol>", {"MMMCMXCIX.", "4000."}},
      {"<ol type=a start=0><li>a<li>b</ol>", {"0.", "a."}},
      {"<ol type=x><li>a<li type=a>b<li type=I>c</ol>", {"1.", "b.", "III."}},
      {"<ol reversed><li>a<li>b<li>c</ol>", {"3.", "2.", "1."}},
      {"<ol reversed start=1><li>a<li>b</ol>", {"1.", "0."}},
      {"<ol start=' +3'><li>a<li>b</ol>", {"3.", "4."}},
      {"<ol start='-2px'><li>a</ol>", {"-2."}},
      {"<ol start='x3'><li>a</ol>", {"1."}},
      {"<ol><li>a</li><div><li>b</li></div><li>c</ol>", {"1.", "2.", "3."}},
      {"<ol><li>a<ol type=i><li>b<li>c</ol><li>d</ol>", {"1.", "i.", "ii.", "2."}},
      {"<ol><li>a<li style='display:none'>hidden<li>b</ol>", {"1.", "2."}},
      {"<ol><li value=10>a<li>b<li value=' -1'>c<li>d</ol>", {"10.", "11.", "-1.", "0."}},
      {"<ol start=2147483646><li>a<li>b<li>c</ol>", {"2147483646.", "2147483647.", "2147483647."}},
      {"<ol reversed start=-2147483647><li>a<li>b<li>c</ol>", {"-2147483647.", "-2147483648.", "-2147483648."}},
      {"<ol start=9223372036854775807><li>a<li value=9223372036854775807>b</ol>", {"1.", "2."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    auto page = writtenPage("<body style='margin:0'><style>ol { margin: 0; padding-left: 150px }</style>" +
                            std::string(c.list));
    std::vector<pf::Rect> items;
    for (const pf::Rect& item : page->boxesOf("li"))
      if (item.height() > 0) items.push_back(item);
    EXPECT_EQ(items.size(), c.markers.size());
    const auto drawn = writtenDrawing(*page, 320, 400);
    for (std::size_t i = 0; i < std::min(items.size(), c.markers.size()); ++i)
      writtenExpectInkOf(c.markers[i], *drawn, pf::Rect(0, items[i].minY(), items[i].minX(), items[i].height()));
  }
}

// A rule nested in another applies to what it names within what the outer one names ("&" standing for
// it), and the outer rule's own declarations, before and after the nested ones, still apply to it.
TEST(PageStyledAsWrittenTest, NestedRulesApplyWithinTheirParentRule) {
  auto page = writtenPage(
      "<style>"
      "a { .x { display: block; width: 40px; background: black } color: #008000 }"
      ".box { width: 200px; & .inner { width: 50px } &.wide { width: 250px } > p { margin-left: 30px; } }"
      ".box { @media (min-width: 1px) { height: 20px } @supports (display: grid) { width: 999px } }"
      "</style><body style='margin:0'>"
      "<p><a id=link href='#'>link <span class=x id=x>x</span></a></p>"
      "<div class=box id=box><div class=inner id=inner>i</div><p id=p>p</p></div>"
      "<div class='box wide' id=wide>w</div><p id=plain>plain</p>");
  EXPECT_LT(writtenBox(*page, "#link").height(), 40) << "the link is not made a block of the nested rule";
  EXPECT_EQ(writtenBox(*page, "#x").width(), 40);
  EXPECT_EQ(writtenBox(*page, "#box").width(), 200);
  EXPECT_EQ(writtenBox(*page, "#inner").width(), 50);
  EXPECT_EQ(writtenBox(*page, "#wide").width(), 250);
  EXPECT_EQ(writtenBox(*page, "#p").minX(), 30);
  EXPECT_EQ(writtenBox(*page, "#plain").minX(), 0) << "only the box's own paragraphs";
  EXPECT_EQ(writtenBox(*page, "#wide").height(), 20);
  EXPECT_NE(writtenBox(*page, "#plain").width(), 250);
}

// The page's sheets, linked ones too, apply whatever the page's media queries answer, and after the
// page is laid out at another width.
TEST(PageStyledAsWrittenTest, LinkedSheetsApplyAsMediaQueriesChange) {
  const std::string html =
      "<link rel=stylesheet href='/css/main.css'><style>:root { --pad: 4px } .main { padding: var(--pad) 0 0 }"
      "@media (max-width: 900px) { .side { width: 100px } }"
      "@media (max-width: 800px) { .side { width: 90px } }"
      "@media (max-width: 700px) { .side { width: 80px } }"
      "@media (max-width: 400px) { .side { width: 60px } }</style>"
      "<body style='margin:0'><div class=side id=side>side</div><div class=main id=main>main</div></body>";
  auto page = writtenPage(html, {{"http://127.0.0.1/css/main.css", ".main { margin-left: 50px } .side { float: right }"}},
                          600);
  for (int width : {600, 320, 750}) {
    SCOPED_TRACE(width);
    page->layOut(width, 480);
    EXPECT_EQ(writtenBox(*page, "#main").minX(), 50);
    EXPECT_EQ(writtenBox(*page, "#side").maxX(), width) << "floated right";
    EXPECT_EQ(writtenBox(*page, "#side").width(), width > 700 ? 90 : width > 400 ? 80 : 60);
  }
}

// A positioned box given a width (or height) and both its sides takes its width, as browsers read
// the over-constrained box: a closed off-canvas menu of zero width paints nothing over the text.
TEST(PageStyledAsWrittenTest, APositionedBoxKeepsItsWidthBetweenBothSides) {
  auto page = writtenPage(
      "<style>body { margin: 0 } #nav { position: fixed; top: 0; left: 0; right: 0; bottom: 0; width: 0;"
      " background: rgba(0, 0, 0, 0.9) } #t:checked ~ #nav { width: 250px }"
      "#bar { position: absolute; top: 0; bottom: 0; left: 10px; right: 10px; height: 5px; width: 30px }"
      "</style><input type=checkbox id=t><div id=nav></div><div id=bar></div><p>The text of the page.</p>");
  const pf::Rect nav = writtenBox(*page, "#nav");
  EXPECT_EQ(nav.width(), 0);
  const pf::Rect bar = writtenBox(*page, "#bar");
  EXPECT_EQ(bar.minX(), 10);
  EXPECT_EQ(bar.width(), 30);
  EXPECT_EQ(bar.minY(), 0);
  EXPECT_EQ(bar.height(), 5);
  const auto drawn = writtenDrawing(*page, 320, 200);
  EXPECT_EQ(drawn->pixel(300, 150).alpha, 0) << "nothing is painted where the text is not";
}

// :checked matches the check boxes and radio buttons the markup checks, and no other input: a
// CSS-only menu closed by a checked box hides its dark overlay, and one opened by an unchecked box
// keeps its drawer hidden.
TEST(PageStyledAsWrittenTest, CheckedMatchesCheckedBoxesAndButtonsOnly) {
  const struct {
    const char* input;
    bool checked;
  } cases[] = {
      {"<input type=checkbox checked>", true},
      {"<input type=radio checked=checked>", true},
      {"<input type=CheckBox checked>", true},
      {"<input type=checkbox>", false},
      {"<input type=radio>", false},
      {"<input type=text checked>", false},
      {"<input checked>", false},
      {"<span checked>x</span>", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    auto page = writtenPage(
        std::string("<style>body { margin: 0 } .on, .off { height: 10px } :checked ~ .off { display: none }"
                    " :not(:checked) ~ .on { display: none }</style>") +
        c.input + "<div class=on id=on></div><div class=off id=off></div>");
    EXPECT_EQ(writtenBox(*page, "#on").height(), c.checked ? 10 : 0);
    EXPECT_EQ(writtenBox(*page, "#off").height(), c.checked ? 0 : 10);
  }
}

// <center> centres the table, but the table's text stays at its start as browsers keep it; the
// text of the rest of <center> is centred.
TEST(PageStyledAsWrittenTest, ATableInACenterKeepsItsTextAtItsStart) {
  auto page = writtenPage(
      "<body style='margin:0'><center><p><span id=above>above</span></p>"
      "<table width=75% id=table cellpadding=0 cellspacing=0><tr><td id=cell><p><span id=in>In the cell</span></p>"
      "</td></tr></table></center></body>");
  const pf::Rect table = writtenBox(*page, "#table");
  EXPECT_EQ(table.width(), 240);
  EXPECT_NEAR(table.minX(), 40, 1) << "the table is centred";
  EXPECT_NEAR(writtenBox(*page, "#in").minX(), writtenBox(*page, "#cell").minX(), 1);
  const pf::Rect above = writtenBox(*page, "#above");
  EXPECT_NEAR(above.minX() + above.width() / 2, 160, 2) << "text outside the table is centred";
}

// A table's cellpadding pads its own cells on every side, under what the page's sheets and the cell's
// style say; a table inside one of its cells keeps its own. The box #b is 40 px wide.
TEST(PageStyledAsWrittenTest, ATablesCellPaddingPadsItsOwnCellsUnderThePagesStyles) {
  const char* const box = "<span id=b style='display:inline-block;width:40px;height:10px'></span>";
  const struct {
    const char* what;
    std::string html;
    double padding;
  } cases[] = {
      {"none", "<table cellspacing=0 cellpadding=0><tr><td id=c>" + std::string(box) + "</td></tr></table>", 0},
      {"three", "<table cellspacing=0 cellpadding=3><tr><th id=c>" + std::string(box) + "</th></tr></table>", 3},
      {"thirty", "<table cellspacing=0 cellpadding=30><tbody><tr><td id=c>" + std::string(box) + "</td></tr></table>",
       30},
      {"not a number: the default", "<table cellspacing=0 cellpadding=x><tr><td id=c>" + std::string(box) + "</td></tr></table>",
       1},
      {"the page's sheet over it", "<style>td{padding:5px}</style><table cellspacing=0 cellpadding=3><tr><td id=c>" +
       std::string(box) + "</td></tr></table>", 5},
      {"the cell's style over it", "<table cellspacing=0 cellpadding=3><tr><td id=c style='padding:7px'>" +
       std::string(box) + "</td></tr></table>", 7},
      {"a table in a cell keeps its own", "<table cellspacing=0 cellpadding=9><tr><td><table cellspacing=0><tr><td id=c>" +
       std::string(box) + "</td></tr></table></td></tr></table>", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto page = writtenPage("<body style='margin:0'>" + c.html + "</body>");
    const pf::Rect cell = writtenBox(*page, "#c");
    EXPECT_NEAR(cell.width(), 40 + 2 * c.padding, 0.5);
    EXPECT_NEAR(writtenBox(*page, "#b").minX() - cell.minX(), c.padding, 0.5);
  }
}

}  // namespace

namespace page_styled_attr_test {

// Generated content shows an id or class as the page writes it, whatever its characters: not the
// names the selectors are matched by.
TEST(PageStyledAsWrittenTest, GeneratedContentShowsAttributesAsWritten) {
  const struct {
    const char* attribute;
    const char* value;
  } cases[] = {{"class", "md:hidden w-1/2 a.b"}, {"id", "part:1/2"}, {"id", "a b"}, {"class", "[x]#y"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    auto page = writtenPage(std::string("<style>p::before{content:'<' attr(") + c.attribute + ") '>'}</style><p " +
                            c.attribute + "='" + c.value + "'>x</p>");
    EXPECT_NE(page->text().find(std::string("<") + c.value + ">x"), std::string::npos) << page->text();
  }
  // The names still match their selectors.
  auto page = writtenPage("<style>.md\\:hidden::after{content:attr(class)}</style><p class='md:hidden'>y</p>");
  EXPECT_NE(page->text().find("ymd:hidden"), std::string::npos) << page->text();
}

}  // namespace page_styled_attr_test
