#include "platform/web/PageDocument.h"

#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"

namespace {

std::unique_ptr<pf::PageDocument> pageOf(const std::string& html, int width = 320,
                                         std::map<std::string, std::string> sheets = {}) {
  auto page = std::make_unique<pf::PageDocument>(pf::PageSource::read(html), "http://127.0.0.1/lecture/page.html",
                                                 std::move(sheets));
  page->layOut(width, 480);
  return page;
}

std::shared_ptr<pf::Bitmap> pageDrawn(const pf::PageDocument& page, int width, int height, double scale = 1) {
  auto bitmap = pf::Bitmap::create(static_cast<int>(width * scale), static_cast<int>(height * scale));
  pf::GraphicsContext context(bitmap, scale);
  page.draw(context, pf::Rect(0, 0, width, height));
  return bitmap;
}

pf::Rect pageOnly(const pf::PageDocument& page, const std::string& selector) {
  const auto boxes = page.boxesOf(selector);
  EXPECT_EQ(boxes.size(), 1u) << selector;
  return boxes.empty() ? pf::Rect() : boxes[0];
}

std::shared_ptr<const pf::Image> pagePicture(int width, int height) {
  auto bitmap = pf::Bitmap::create(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) bitmap->setPixel(x, y, {0, 128, 0, 255});
  return pf::Image::withBitmap(bitmap);
}

// Style sheets of every kind reach the layout: our defaults, <style>, inline styles, linked sheets
// and their imports (a sheet importing itself, or two importing each other, end there).
TEST(PageDocumentTest, StyleSheetsOfEveryKindApply) {
  auto page = pageOf(
      "<link rel=stylesheet href='/css/a.css'><style>.s { margin-left: 30px }</style>"
      "<p class=s id=s>style</p><p style='margin-left: 40px' id=i>inline</p><p class=a id=a>linked</p>"
      "<p class=b id=b>imported</p><h1 id=h>default</h1>",
      320,
      {{"http://127.0.0.1/css/a.css", "@import 'b.css'; @import url(a.css); .a { margin-left: 50px }"},
       {"http://127.0.0.1/css/b.css", "@import '/css/a.css'; .b { margin-left: 60px }"}});
  const struct {
    const char* id;
    double x;
  } cases[] = {{"#s", 38}, {"#i", 48}, {"#a", 58}, {"#b", 68}, {"#h", 8}};
  for (const auto& c : cases) EXPECT_EQ(pageOnly(*page, c.id).minX(), c.x) << c.id;
  EXPECT_NEAR(pageOnly(*page, "#h").height(), 37, 3) << "h1 is 2em";
}

// Adjoining margins of blocks one under the other collapse into the larger, whether or not the upper
// one has padding or a border at its bottom, and a child's top margin joins them; laid out again at
// another width, they stay collapsed.
TEST(PageDocumentTest, AdjoiningBlockMarginsCollapseIntoTheLarger) {
  auto page = pageOf(
      "<body style='margin:0;font-size:10px;line-height:10px'>"
      "<div id=a style='padding:10px;margin-bottom:16px'>a</div>"
      "<p id=b style='margin:20px 0'>b</p>"
      "<h2 id=c style='margin:30px 0 12px;border-bottom:2px solid;font-size:10px'>c</h2>"
      "<!-- between --> <p id=d style='margin:5px 0'>d</p>"
      "<div id=e style='padding-bottom:4px;margin-bottom:8px'>e</div>"
      "<div id=f style='margin-top:2px'><p id=g style='margin-top:20px'>g</p></div>"
      "<div id=h style='border-bottom:1px solid;margin-bottom:6px'>h</div><p id=i style='margin:-2px 0 "
      "0'>i</p>"
      "</body>",
      300);
  const struct {
    const char* id;
    double y;
  } cases[] = {{"#a", 0},   {"#b", 50},  {"#c", 90},  {"#d", 114}, {"#e", 129},
               {"#f", 163}, {"#g", 163}, {"#h", 183}, {"#i", 198}};
  for (int width : {300, 500}) {
    page->layOut(width, 480);
    for (const auto& c : cases) EXPECT_EQ(pageOnly(*page, c.id).minY(), c.y) << c.id << " at " << width;
  }
}

// A media query that changes a collapsed margin counts at each width the page is laid out at.
TEST(PageDocumentTest, CollapsedMarginsFollowMediaQueries) {
  auto page = pageOf(
      "<style>h2 { margin: 0 0 10px; border-bottom: 1px solid; font-size: 10px; line-height: 10px }"
      "@media (max-width: 400px) { h2 { margin-bottom: 30px } }</style>"
      "<body style='margin:0;font-size:10px;line-height:10px'><h2>c</h2><p id=d style='margin:5px 0'>d</p>",
      300);
  const struct {
    int width;
    double y;
  } cases[] = {{300, 41}, {500, 21}, {300, 41}};
  for (const auto& c : cases) {
    page->layOut(c.width, 480);
    EXPECT_EQ(pageOnly(*page, "#d").minY(), c.y) << c.width;
  }
}

// A line break that starts a line (after a block, after another break, first in a block) leaves an
// empty line as in browsers; one after text ends that line only, and one at the end of a block's text
// adds no line.
TEST(PageDocumentTest, LineBreaksThatStartALineLeaveAnEmptyLine) {
  const struct {
    const char* body;
    double y;
  } cases[] = {{"<div>a</div><br><div id=t>b</div>", 40},
               {"<div>a</div></br><div id=t>b</div>", 40},
               {"x<br><br><div id=t>y</div>", 40},
               {"<div><br></div><div id=t>c</div>", 20},
               {"<div><br>d</div><div id=t>e</div>", 40},
               {"x<br>y<div id=t>z</div>", 40},
               {"x <br> y<div id=t>z</div>", 40},
               {"x<br><div id=t>y</div>", 20}};
  for (const auto& c : cases) {
    auto page = pageOf(std::string("<body style='margin:0;font-size:14px;line-height:20px'>") + c.body);
    EXPECT_EQ(pageOnly(*page, "#t").minY(), c.y) << c.body;
    EXPECT_EQ(page->text().find("\u200B"), std::string::npos) << c.body;
  }
}

// Text wraps within the width: Latin at spaces, Chinese between characters and after its commas, and
// closing punctuation stays with the character before it.
TEST(PageDocumentTest, TextWrapsWithinTheWidthInEveryScript) {
  const std::string chinese =
      "<p id=c style='font-size:16px'>学习是一个持续的过程，我们需要在每一天都保持好奇心。课程的内容分为三个部分，"
      "每个部分都有练习和测验。</p>";
  const std::string latin =
      "<p id=l style='font-size:16px'>Learning is a continuous process and every unit of this course ends with "
      "a short exercise.</p>";
  // Latin words joined by ideographic commas break after each comma.
  const std::string joined =
      "<p id=j style='font-size:16px'>preinst、postinst、prerm、postrm、config、triggers、templates、shlibs</p>";
  for (const auto& html : {chinese, latin, joined}) {
    auto page = pageOf(html, 200);
    const auto box = page->boxesOf("p").at(0);
    EXPECT_EQ(box.width(), 184);
    EXPECT_GE(box.height(), 3 * 16) << "wrapped over several lines: " << html;
    EXPECT_LE(page->size().width, 200);
  }
  auto page = pageOf(chinese, 200);
  EXPECT_NE(page->text().find("过程，我们"), std::string::npos);
  EXPECT_NE(pageOf(joined, 200)->text().find("preinst、postinst、prerm"), std::string::npos);
}

// A numbered item's number stands on its text's baseline: digits and "one" have no descenders, so the
// lowest inked rows of the two agree, whatever the size and the line's height.
TEST(PageDocumentTest, ListNumbersStandOnTheirItemsBaseline) {
  for (const char* style : {"font-size:16px", "font-size:12px", "font-size:24px", "font-size:16px;line-height:2",
                            "font-size:13px;line-height:1.7", "font-size:20px;line-height:31px"}) {
    SCOPED_TRACE(style);
    auto page = pageOf(std::string("<style>body{margin:0} ol{margin:0;padding-left:40px;") + style +
                       "}</style><ol><li>one</li></ol>");
    auto bitmap = pageDrawn(*page, 320, 100, 2);
    const pf::Rect item = pageOnly(*page, "li");
    auto lowestInk = [&](double fromX, double toX) {
      int lowest = -1;
      for (int y = static_cast<int>(item.minY() * 2); y < static_cast<int>(item.maxY() * 2); ++y)
        for (int x = static_cast<int>(fromX * 2); x < static_cast<int>(toX * 2); ++x)
          if (bitmap->pixel(x, y).alpha > 128) lowest = y;
      return lowest;
    };
    const int number = lowestInk(0, item.minX());
    const int text = lowestInk(item.minX(), item.maxX());
    ASSERT_GE(number, 0) << "the number is drawn";
    ASSERT_GE(text, 0) << "the text is drawn";
    EXPECT_NEAR(number, text, 1) << "in device pixels at scale 2";
  }
}

// Backgrounds with radii, borders and list markers are pageDrawn where the layout puts them.
TEST(PageDocumentTest, BackgroundsBordersAndMarkersAreDrawn) {
  auto page = pageOf(
      "<style>body{margin:0} #r{margin:10px;width:100px;height:60px;background:#ff0000;border-radius:20px}"
      "#t{border-collapse:collapse;margin:10px} #t td{border:2px solid #0000ff;width:50px;height:20px}"
      "ol{margin:10px 0 0 0;padding-left:40px;color:#000}</style>"
      "<div id=r></div><table id=t><tr><td></td><td></td></tr></table><ol><li>one</li><li>two</li></ol>"
      "<p><a href='#x' id=a style='font-size:20px'>link</a></p>");
  auto bitmap = pageDrawn(*page, 320, 300, 2);
  auto at = [&](double x, double y) { return bitmap->pixel(static_cast<int>(x * 2), static_cast<int>(y * 2)); };
  EXPECT_EQ(at(60, 40).red, 255) << "the middle of the rounded box";
  EXPECT_EQ(at(11, 11).alpha, 0) << "outside its rounded corner";
  const pf::Rect table = pageOnly(*page, "#t");
  EXPECT_EQ(at(table.minX() + 1, table.midY()).blue, 255) << "the table's left border";
  EXPECT_EQ(at(table.minX() + 10, table.midY()).alpha, 0) << "inside a cell";
  const pf::Rect item = page->boxesOf("li").at(0);
  bool marker = false;
  for (double x = item.minX() - 30; x < item.minX(); x += 0.5)
    for (double y = item.minY(); y < item.maxY(); y += 0.5) marker = marker || at(x, y).alpha > 128;
  EXPECT_TRUE(marker) << "the list's number is pageDrawn left of its item";
  // The link's words are glyphs apart; its underline is one unbroken run of its colour.
  ASSERT_FALSE(page->boxesOf("p").empty());
  const double top = page->boxesOf("p").back().minY();
  int longestRun = 0;
  for (double y = top; y < top + 30; y += 0.5) {
    int run = 0;
    for (double x = 0; x < 100; x += 0.5) {
      run = at(x, y).blue > 200 && at(x, y).red < 50 && at(x, y).alpha > 200 ? run + 1 : 0;
      longestRun = std::max(longestRun, run);
    }
  }
  EXPECT_GT(longestRun, 2 * 25) << "a link is underlined along its width";
}

// A list's or an item's type attribute names its bullet as browsers read it (any case for a <ul>,
// only numbers for an <ol>), and a page's sheet still decides over it.
TEST(PageDocumentTest, ListTypesNameTheirBullets) {
  const struct {
    const char* list;
    const char* bullet;
  } cases[] = {
      {"<ul type=square><li>a</ul>", "square"}, {"<ul type=SQUARE><li>a</ul>", "square"},
      {"<ul type=circle><li>a</ul>", "circle"}, {"<ul type=disc><li>a</ul>", "disc"},
      {"<ul type=none><li>a</ul>", "none"},     {"<ul><li>a</ul>", "disc"},
      {"<ul type=a><li>a</ul>", "disc"},        {"<ul type=square><li type=Circle>a</ul>", "circle"},
      {"<ul><li type=square>a</ul>", "square"}, {"<ol type=square><li>a</ol>", "other"},  // its number
      {"<style>ul{list-style-type:circle}</style><ul type=square><li>a</ul>", "circle"},
  };
  for (const auto& c : cases) {
    auto page = pageOf(std::string("<body style='margin:0;font:20px/20px sans-serif;color:#000'>") + c.list);
    const pf::Rect item = pageOnly(*page, "li");
    constexpr double kScale = 4;
    auto bitmap = pageDrawn(*page, 320, 100, kScale);
    // The inked pixels left of the item, and how much of their bounding box is ink.
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    auto inked = [&](int x, int y) { return bitmap->pixel(x, y).alpha > 128; };
    for (int y = static_cast<int>(item.minY() * kScale); y < static_cast<int>(item.maxY() * kScale); ++y)
      for (int x = 0; x < static_cast<int>(item.minX() * kScale); ++x)
        if (inked(x, y)) {
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
    // A bullet's ink is the same turned half round; a number's is not.
    int ink = 0, unturned = 0;
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) {
        ink += inked(x, y);
        unturned += inked(x, y) != inked(right - (x - left), bottom - (y - top));
      }
    std::string bullet = "none";
    if (right >= 0) {
      const int midX = (left + right) / 2, midY = (top + bottom) / 2;
      const bool corners = inked(left, top) && inked(right, bottom);
      if (unturned > ink / 10 || std::abs((right - left) - (bottom - top)) > 1) bullet = "other";
      else if (corners) bullet = "square";
      else bullet = inked(midX, midY) ? "disc" : "circle";
    }
    EXPECT_EQ(bullet, c.bullet) << c.list << ": ink at " << left << "," << top << " to " << right << "," << bottom;
  }
}

// Pictures are listed once for the caller to fetch; the page lays out again at the picture's size, a
// failed one keeps the size the page gives it or shows its alternative text, and past the bound
// pictures are not fetched.
TEST(PageDocumentTest, PicturesAreWantedOnceAndSizeTheirBoxes) {
  std::string html =
      "<img id=a src='diagram.png'><img id=b src='/missing.png' alt='[the diagram]'>"
      "<img id=c src='gone.png' width=120 height=40><div id=d style=\"background:url('bg.png');height:30px\"></div>"
      "<img id=f src='file:///etc/passwd' alt=local>";
  for (int i = 0; i < 70; ++i) html += "<img src='many" + std::to_string(i) + ".png'>";
  auto page = pageOf(html);
  auto wanted = page->takeWantedPictures();
  ASSERT_EQ(wanted.size(), pf::PageLimits().maxPictures - 1) << "a local file from a network page is never wanted";
  EXPECT_EQ(wanted[0], "http://127.0.0.1/lecture/bg.png");
  EXPECT_TRUE(page->takeWantedPictures().empty());
  EXPECT_TRUE(page->awaitsPictures());
  page->setPicture("http://127.0.0.1/lecture/diagram.png", pagePicture(200, 100));
  page->setPicture("http://127.0.0.1/missing.png", nullptr);
  page->setPicture("http://127.0.0.1/lecture/gone.png", nullptr);
  page->setPicture("http://127.0.0.1/lecture/bg.png", pagePicture(10, 10));
  page->layOut(320, 480);
  EXPECT_EQ(pageOnly(*page, "#a").size, (pf::Size{200, 100}));
  EXPECT_GT(pageOnly(*page, "#b").width(), 50) << "the alternative text keeps a box";
  EXPECT_EQ(pageOnly(*page, "#c").size, (pf::Size{120, 40}));
  EXPECT_GT(pageOnly(*page, "#f").width(), 10);
  auto bitmap = pageDrawn(*page, 320, 400);
  const pf::Rect a = pageOnly(*page, "#a");
  EXPECT_EQ(bitmap->pixel(static_cast<int>(a.midX()), static_cast<int>(a.midY())).green, 128);
  const pf::Rect d = pageOnly(*page, "#d");
  EXPECT_EQ(bitmap->pixel(static_cast<int>(d.maxX() - 3), static_cast<int>(d.midY())).green, 128)
      << "the background picture repeats across its box";
}

TEST(PageDocumentTest, LinksAndFragmentsAreFoundWhereTheyAreLaidOut) {
  auto page = pageOf("<p><a href='next.html#part'><b>Next</b> page</a></p><div style='height:900px'></div>"
                     "<h2 id=part>Part</h2><a name=old></a>");
  const pf::Rect link = page->boxesOf("a").at(0);
  EXPECT_EQ(page->linkAt({link.minX() + 2, link.midY()}), "next.html#part");
  EXPECT_EQ(page->linkAt({link.minX() + 2, link.maxY() + 30}), std::nullopt);
  EXPECT_EQ(page->fragmentTop("part"), pageOnly(*page, "#part").minY());
  EXPECT_GT(*page->fragmentTop("part"), 900);
  EXPECT_TRUE(page->fragmentTop("old").has_value());
  EXPECT_FALSE(page->fragmentTop("nowhere").has_value());
}

// The CPU time this thread has used.
double pageThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Bad pages still lay out and draw, in bounded time.
TEST(PageDocumentTest, BadPagesLayOutAndDraw) {
  std::string deep;
  for (int i = 0; i < 3000; ++i) deep += "<div style='padding-left:1px'><span>";
  std::string many;
  for (int i = 0; i < 3000; ++i) many += "<span>w" + std::to_string(i) + "</span> ";
  std::string selectors = "<style>";
  for (int i = 0; selectors.size() < pf::PageLimits().maxStyleBytes; ++i) selectors += ".c" + std::to_string(i) + " p{}";
  std::string cells = "<table border=1>";
  for (int i = 0; i < 50; ++i) cells += "<tr><td colspan=100000 rowspan=100000>x</td></tr>";
  const std::string cases[] = {
      deep,
      many,
      selectors + "</style>" + many.substr(0, 6000),
      cells + "</table>",
      "<p style='font-size:99999999px;width:-5px;margin:1e30px'>huge</p>",
      "<div style='border-radius:999999px;border:3px dashed red;height:20px'>x</div>",
      "<p style='" + std::string(100000, ';') + "'>x</p><style>" + std::string(50000, '{') + "</style>",
      "\xff\xfe\x00<p>\xc3\x28\xa0\xa1</p>",
      "<ol start=-5><li value=999999999999>a</li></ol><ul style='list-style-image:url(x.png)'><li>b</li></ul>",
      // Pictures, drawn and not, where lines' height has run them to the end of the engine's range.
      "<style>body{line-height:44444444</style>p<svg></svg>><div><img alt=missing src=none.png><svg",
  };
  for (const auto& html : cases) {
    // This thread's CPU time, which other programs on a loaded machine do not stretch.
    const double started = pageThreadSeconds();
    auto page = pageOf(html);
    pageDrawn(*page, 320, 480);
    // And its last screen.
    auto bitmap = pf::Bitmap::create(320, 480);
    pf::GraphicsContext context(bitmap, 1);
    page->draw(context, pf::Rect(0, std::max<double>(0, page->size().height - 480), 320, 480));
    page->boxesOf("svg");
    EXPECT_LT(pageThreadSeconds() - started, 60) << html.substr(0, 60);
  }
}

std::string pageNestedTables(int levels) {
  std::string html;
  for (int i = 0; i < levels; ++i) html += "<table><tr><td>cell " + std::to_string(i);
  for (int i = 0; i < levels; ++i) html += "</td></tr></table>";
  return html;
}

std::string pageFloats(int count) {
  std::string html = "<p id=first>floats</p>";
  for (int i = 0; i < count; ++i)
    html += "<div style='float:left;width:" + std::to_string(20 + i % 37) + "px;height:" + std::to_string(10 + i % 23) +
            "px'>" + std::to_string(i) + "</div>";
  return html;
}

// One element of many words (the most one may hold), inside tables nested `levels` deep: each level
// lays its cells out again, at no width and at their widest, so the words are placed thousands of times.
std::string pageWordsInNestedTables(int levels) {
  std::string words;
  for (int i = 0; i < 8000; ++i) words += "w ";
  std::string html = "<p id=first>words</p>";
  for (int i = 0; i < levels; ++i) html += "<table><tr><td>";
  html += "<div>" + words + "</div>";
  for (int i = 0; i < levels; ++i) html += "</td></tr></table>";
  return html + "<p>after the tables</p>";
}

// A budget no page here spends, on any machine however loaded: the cases that check other bounds
// than time are no race with it.
constexpr double kPageAmpleSeconds = 600;

// The CPU seconds of this thread reading and laying the page out whole take: what a case sets its
// budget against, so that it holds on a machine of any speed, however loaded.
double pageWholeSeconds(const std::string& html) {
  pf::PageLimits ample;
  ample.layoutSeconds = kPageAmpleSeconds;
  const double before = pageThreadSeconds();
  pf::PageDocument page(pf::PageSource::read(html, ample), "http://127.0.0.1/lecture/page.html", {}, ample);
  page.layOut(320, 480);
  EXPECT_FALSE(page.cutShort()) << "whole within the ample budget";
  return pageThreadSeconds() - before;
}

// The layout engine cannot be stopped: a page whose layout takes longer than its budget (nested
// tables triple it with each level, floats place in quadratic time) leaves out what came after, shows
// what was laid out and says so at its end. A page within the budget, or one whose every element
// was laid out before the budget ran out, is whole, without the note. Each budget is a share of what
// a page takes here and now, so neither a fast machine nor a loaded one changes what is cut.
TEST(PageDocumentTest, ALayoutPastItsTimeEndsWithWhatWasLaidOutAndSaysSo) {
  // Floats place in quadratic time: 3000 take tens of times what 500 take laid out whole. The first
  // pass over 15 levels of tables takes far less than 6 levels laid out whole, and the whole of 15
  // about 3^9 times more.
  const double floats = pageWholeSeconds(pageFloats(500));
  const double tables = 4 * pageWholeSeconds(pageNestedTables(6));
  // Placing one element's words counts against the budget as they are placed: the layout runs past
  // it by about the one element under way, not by the many layouts of it before the clock is read.
  const double words = pageWholeSeconds(pageWordsInNestedTables(0));
  const struct {
    const char* what;
    std::string html;
    double seconds;
    bool cut;
    const char* first;
    const char* last;  // the last element's text, when the budget ends before it
    double within = 10;  // times the budget the layout may take, at most
  } cases[] = {
      // Each level is laid out at least once before the passes over them run out of time: nothing is
      // left out, so nothing is said.
      {"nested tables", pageNestedTables(15), tables, false, "cell 0", "cell 14"},
      {"floats", pageFloats(3000), floats, true, "floats", "2999"},
      {"words in nested tables", pageWordsInNestedTables(8), words, true, "words", "after the tables", 3},
      {"a short page", "<p id=first>short</p><p>page end</p>", kPageAmpleSeconds, false, "short", "page end"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pf::PageLimits limits;
    limits.layoutSeconds = c.seconds;
    pf::PageDocument page(pf::PageSource::read(c.html, limits), "http://127.0.0.1/lecture/page.html", {}, limits);
    const double before = pageThreadSeconds();
    page.layOut(320, 480);
    // Many times the budget still tells a layout cut when it was spent from one that ran on.
    if (c.seconds < kPageAmpleSeconds) EXPECT_LT(pageThreadSeconds() - before, c.within * c.seconds);
    EXPECT_EQ(page.cutShort(), c.cut);
    const std::string text = page.text();
    const std::string note = pf::PageDocument::kCutShortNote;
    EXPECT_EQ(text.size() >= note.size() && text.compare(text.size() - note.size(), note.size(), note) == 0, c.cut)
        << text.substr(0, 200);
    EXPECT_NE(text.find(c.first), std::string::npos) << "what came first is laid out";
    if (c.last) EXPECT_EQ(text.find(c.last) == std::string::npos, c.cut) << "what is left out is not read either";
    const pf::Size size = page.size();
    if (!c.cut) continue;
    // The note is drawn in grey under the laid-out part.
    const int noteTop = std::max(0, static_cast<int>(size.height) - 56);
    auto bitmap = pf::Bitmap::create(320, 56);
    pf::GraphicsContext context(bitmap, 1);
    context.translate(0, -noteTop);
    page.draw(context, pf::Rect(0, noteTop, 320, 56));
    bool grey = false;
    for (int y = 0; y < 56; ++y)
      for (int x = 8; x < 200 && !grey; ++x) grey = bitmap->pixel(x, y).red == bitmap->pixel(x, y).blue && bitmap->pixel(x, y).red < 200 && bitmap->pixel(x, y).alpha > 0;
    EXPECT_TRUE(grey) << "the note is drawn at the page's end";
  }
}

// The bounds keep a page to what lays out in time and memory: a page of more elements than the
// bound of earlier days (10,000) is whole; one past the bound ends with the note. Time is not what
// this checks: both have a budget no machine, however loaded, spends on them.
TEST(PageDocumentTest, ALongPageIsWholeAndOnePastTheBoundSaysItIsCut) {
  pf::PageLimits ample;
  ample.layoutSeconds = kPageAmpleSeconds;
  pf::PageLimits few = ample;
  few.maxElements = 500;
  const struct {
    std::size_t paragraphs;
    pf::PageLimits limits;
    bool cut;
  } cases[] = {{12000, ample, false}, {few.maxElements + 100, few, true}};
  for (const auto& c : cases) {
    const pf::PageLimits& limits = c.limits;
    std::string html;
    for (std::size_t i = 0; i < c.paragraphs; ++i) html += "<p>" + std::to_string(i) + "</p>";
    pf::PageDocument page(pf::PageSource::read(html, limits), "http://127.0.0.1/lecture/page.html", {}, limits);
    page.layOut(320, 480);
    const std::string text = page.text();
    EXPECT_EQ(page.cutShort(), c.cut) << c.paragraphs;
    EXPECT_EQ(text.find(std::to_string(c.paragraphs - 1)) != std::string::npos, !c.cut) << c.paragraphs;
    EXPECT_EQ(text.find(pf::PageDocument::kCutShortNote) != std::string::npos, c.cut) << c.paragraphs;
  }
}

}  // namespace

namespace {

// A closed <details> shows its summary only (a default one when it has none) behind a closed
// triangle, an open one everything behind an open triangle; what follows moves up to the summary.
TEST(PageDocumentTest, AClosedDetailsShowsOnlyItsSummary) {
  const struct {
    const char* html;
    const char* text;
  } cases[] = {
      {"<details>\n <summary>More</summary><p>Hidden</p> words</details>", "\u25B8\u00A0More\nAfter"},
      {"<details><p>Hidden</p></details>", "\u25B8\u00A0Details\nAfter"},
      {"<details open><summary>More</summary><p>Shown</p></details>", "\u25BE\u00A0More\nShown\nAfter"},
  };
  for (const auto& c : cases) {
    auto page = pageOf(std::string("<body style='margin:0;font:10px/10px sans-serif'>") + c.html +
                       "<p id=after style='margin:0'>After</p>");
    EXPECT_EQ(page->text(), c.text) << c.html;
    const bool open = std::string(c.html).find("open") != std::string::npos;
    EXPECT_EQ(pageOnly(*page, "#after").minY(), open ? 40 : 10) << c.html;
  }
}

}  // namespace

namespace {

// The page's text is what it shows: text under visibility:hidden (a heading's link kept hidden until
// the heading is pointed at) is left out, as it is not drawn; a visible child of a hidden element
// shows.
TEST(PageDocumentTest, TextLeavesOutHiddenText) {
  const struct {
    const char* html;
    const char* text;
  } cases[] = {
      {"<p>Words<span style='visibility:hidden'> gone</span></p><p>After</p>", "Words\nAfter"},
      {"<p style='visibility:collapse'>Gone</p><p>After</p>", "After"},
      {"<div style='visibility:hidden'>Gone<p style='visibility:visible'>Shown</p></div>", "Shown"},
      {"<style><!--\na.anchor { visibility: hidden }\nspan:hover a.anchor { visibility: visible }\n--></style>"
       "<dl><dt><span><b>int</b> f(x)<a class=anchor href='#f'> \u00B6</a></span></dt></dl><p>After</p>",
       "int f(x)\nAfter"},
  };
  for (const auto& c : cases) {
    auto page = pageOf(std::string("<body style='margin:0;font:10px/10px sans-serif'>") + c.html);
    EXPECT_EQ(page->text(), c.text) << c.html;
  }
}

}  // namespace

namespace {

// An inline <svg> is a picture of its own size, drawn as SVG draws it (its view box scaled to the
// size, names SVG spells in camel case read as such), and its text is no part of the page's.
TEST(PageDocumentTest, InlineSvgIsDrawnAsAPicture) {
  auto page = pageOf(
      "<body style='margin:0;font:10px/10px sans-serif'>"
      "<p style='margin:0'>A <svg id=s width=100 height=40 viewBox='0 0 10 4'>"
      "<linearGradient id=g><stop offset=0 stop-color='#0c0'/><stop offset=1 stop-color='#0c0'/></linearGradient>"
      "<rect width=10 height=4 fill='url(#g)'/><text x=1 y=3>label</text></svg> b</p>"
      "<svg id=plain><rect width=10 height=10 /></svg><p id=after style='margin:0'>after</p>");
  EXPECT_EQ(page->text(), "A b\nafter");
  const pf::Rect box = pageOnly(*page, "#s");
  EXPECT_EQ(box.width(), 100);
  EXPECT_EQ(box.height(), 40);
  EXPECT_EQ(pageOnly(*page, "#plain").width(), 300) << "browsers' size of an svg that names none";
  EXPECT_GE(pageOnly(*page, "#after").minY(), 40 + 150);
  const auto drawn = pageDrawn(*page, 320, 240, 2);
  for (const pf::Point at : {pf::Point{box.minX() + 2, box.minY() + 2}, pf::Point{box.maxX() - 2, box.maxY() - 2}}) {
    const auto pixel = drawn->pixel(static_cast<int>(at.x * 2), static_cast<int>(at.y * 2));
    EXPECT_TRUE(pixel.green > 150 && pixel.red < 60 && pixel.alpha == 255)
        << at.x << "," << at.y << " is " << int(pixel.red) << "," << int(pixel.green) << "," << int(pixel.blue);
  }
  // Large pictures are drawn at the page's pixels, and only as many as the page's budget holds: the
  // rest keep their boxes empty.
  std::string large = "<body style='margin:0'>";
  for (int i = 0; i < 5; ++i)
    large += "<svg id=l" + std::to_string(i) + " style='display:block' width=2000 height=2000>"
             "<rect width=2000 height=2000 fill='#0c0'/></svg>";
  auto big = pageOf(large);
  for (int i = 0; i < 5; ++i) {
    const pf::Rect at = pageOnly(*big, "#l" + std::to_string(i));
    auto bitmap = pf::Bitmap::create(4, 4);
    pf::GraphicsContext context(bitmap, 1);
    context.translate(-at.minX() - 100, -at.minY() - 100);
    big->draw(context, pf::Rect(at.minX() + 100, at.minY() + 100, 4, 4));
    EXPECT_EQ(bitmap->pixel(1, 1).green > 150, i < 4) << i;
  }
}

// An inline <svg> is sized as browsers size it: what its width and height leave out follows its view
// box's proportions, and with only a view box (or a width in percent) it takes its container's width,
// as a syntax diagram does; without one it is 300 by 150. An icon sized in em is the size of its text.
TEST(PageDocumentTest, InlineSvgIsSizedFromItsViewBox) {
  const struct {
    const char* attributes;
    double width;
    double height;
  } cases[] = {
      {"width=100 height=40 viewBox='0 0 10 4'", 100, 40},
      {"", 300, 150},
      {"viewBox='0 0 100 50'", 200, 100},
      {"viewBox='0,0,100,50'", 200, 100},
      {"viewBox=' 0 0  40 10 '", 200, 50},
      {"width=120 viewBox='0 0 40 10'", 120, 30},
      {"height=30 viewBox='0 0 40 10'", 120, 30},
      {"width=120 height=auto viewBox='0 0 40 10'", 120, 30},
      {"width=120", 120, 150},
      {"height=30", 300, 30},
      {"width='50%' viewBox='0 0 100 50'", 100, 50},
      {"width='100%' height='100%' viewBox='0 0 100 50'", 200, 100},
      {"viewBox='0 0 100 50' style='width:50px'", 50, 25},
      {"viewBox='0 0 0 10'", 300, 150},
      {"viewBox='0 0 -4 10'", 300, 150},
      {"viewBox='0 0 100'", 300, 150},
      // Lengths in the units CSS has, the font's against the element's (20 px) and the root's (16 px).
      {"width=1em height=1em viewBox='0 0 24 24'", 20, 20},
      {"width=' 1em ' height='1EM'", 20, 20},
      {"width=1.5em viewBox='0 0 24 12'", 30, 15},
      {"height=1em viewBox='0 0 40 10'", 80, 20},
      {"width=1em", 20, 150},
      {"width=2rem height=1rem", 32, 16},
      {"height=2ex viewBox='0 0 2 1'", 40, 20},  // ex as half an em
      {"width=12pt height=9pt viewBox='0 0 4 3'", 16, 12},
      {"width=1pc height=1in", 16, 96},
      {"width=1cm height=10mm", 38, 38},
      // A length it cannot read counts as none.
      {"width=abc viewBox='0 0 100 50'", 200, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attributes);
    auto page = pageOf(std::string("<body style='margin:0'><div style='width:200px;font-size:20px'><svg id=s ") + c.attributes +
                       "><rect width=10 height=10 /></svg></div>");
    const pf::Rect box = pageOnly(*page, "#s");
    EXPECT_EQ(box.width(), c.width);
    EXPECT_EQ(box.height(), c.height);
  }
  // One past the page's bound of pictures keeps its box, unfilled.
  pf::PageLimits limits;
  limits.maxPictures = 1;
  pf::PageDocument page(pf::PageSource::read("<body style='margin:0'><div style='width:200px'>"
                                             "<svg id=a viewBox='0 0 100 50'></svg><svg id=b viewBox='0 0 100 50'>"
                                             "</svg></div>",
                                             limits),
                        "http://127.0.0.1/lecture/page.html", {}, limits);
  page.layOut(320, 480);
  EXPECT_EQ(pageOnly(page, "#b").width(), 200);
  EXPECT_EQ(pageOnly(page, "#b").height(), 100);
}

// The width of the ink drawn in a box of the page: from its leftmost dark pixel to its rightmost.
int pageInkWidth(const pf::Bitmap& drawn, const pf::Rect& box) {
  int left = INT_MAX, right = -1;
  for (int y = std::max(0, int(box.minY())); y < std::min(drawn.height(), int(box.maxY())); ++y)
    for (int x = std::max(0, int(box.minX())); x < std::min(drawn.width(), int(box.maxX())); ++x)
      if (const auto pixel = drawn.pixel(x, y); pixel.alpha > 128 && pixel.red < 128) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  return right < left ? 0 : right - left + 1;
}

// Text in an inline <svg> takes the font it inherits from its place in the page, unless the drawing
// names its own: its ink is as wide as the same text in the font it should have.
TEST(PageDocumentTest, InlineSvgTextInheritsThePagesFont) {
  const struct {
    const char* sheet;
    const char* svg;
    const char* expectedFont;
  } cases[] = {
      {"body{font:24px monospace}", "<svg id=s width=300 height=40><text x=0 y=30>iiiiiiii</text></svg>",
       "24px monospace"},
      {".d{font-size:12px} .d span{font-family:monospace}",
       "<svg id=s width=300 height=40><text x=0 y=30>iiiiiiii</text></svg>", "12px monospace"},
      {"body{font:24px monospace}",
       "<svg id=s width=300 height=40 font-family=serif><text x=0 y=30>iiiiiiii</text></svg>", "24px serif"},
      {"body{font:24px monospace}",
       "<svg id=s width=300 height=40 font-size=12><text x=0 y=30>iiiiiiii</text></svg>", "12px monospace"},
      {"body{font:24px monospace}",
       "<svg id=s width=300 height=40 style='font-family:serif'><text x=0 y=30>iiiiiiii</text></svg>",
       "24px serif"},
      {"body{font:24px monospace}",
       "<svg id=s width=300 height=40><text x=0 y=30 font-size=12>iiiiiiii</text></svg>", "12px monospace"},
      {"body{font:24px monospace}",
       "<svg id=s width=300 height=40><style>text{font-size:12px}</style><text x=0 "
       "y=30>iiiiiiii</text></svg>",
       "12px monospace"},
      // A view box scales the inherited size with the drawing, as browsers do.
      {"body{font:12px monospace}",
       "<svg id=s width=300 height=40 viewBox='0 0 150 20'><text x=0 y=15>iiiiiiii</text></svg>",
       "24px monospace"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.sheet) + " " + c.svg);
    auto page = pageOf(
        std::string("<style>") + c.sheet + "</style><body style='margin:0'><div class=d><span>" + c.svg +
        "</span></div><p id=ref style='margin:0;font:" + c.expectedFont + "'><span>iiiiiiii</span></p>");
    const auto drawn = pageDrawn(*page, 320, 200);
    const int expected = pageInkWidth(*drawn, pageOnly(*page, "#ref"));
    ASSERT_GT(expected, 10);
    EXPECT_NEAR(pageInkWidth(*drawn, pageOnly(*page, "#s")), expected, expected * 0.15);
  }
}

// All the ink drawn in a box of the page: a bold face draws more of it, a light one less.
double pageInk(const pf::Bitmap& drawn, const pf::Rect& box) {
  double ink = 0;
  for (int y = std::max(0, int(box.minY())); y < std::min(drawn.height(), int(box.maxY())); ++y)
    for (int x = std::max(0, int(box.minX())); x < std::min(drawn.width(), int(box.maxX())); ++x)
      ink += drawn.pixel(x, y).alpha;
  return ink;
}

// Each weight is drawn in the face Chromium draws it in: 100-300 light, 400-500 regular, 600-1000
// bold (the nearest face of a family with regular and bold ones), bolder and lighter against the
// parent's weight as CSS's table says, <b> bolder than its parent, ::before as any element. Chinese
// from a fallback face is bold from 600 up, as Chromium makes it.
TEST(PageDocumentTest, FontWeightsAreDrawnInTheNearestFace) {
  enum Face { kLight, kRegular, kBold };
  const struct {
    const char* parent;
    const char* markup;
    Face face;
  } cases[] = {
      {"", "<span style='font-weight:100'>", kLight},     {"", "<span style='font-weight:200'>", kLight},
      {"", "<span style='font-weight:300'>", kLight},     {"", "<span style='font-weight:400'>", kRegular},
      {"", "<span style='font-weight:500'>", kRegular},   {"", "<span style='font-weight:600'>", kBold},
      {"", "<span style='font-weight:700'>", kBold},      {"", "<span style='font-weight:800'>", kBold},
      {"", "<span style='font-weight:900'>", kBold},      {"", "<span style='font-weight:bold'>", kBold},
      {"", "<span style='font-weight:1000'>", kBold},     {"", "<span style='font-weight:0'>", kRegular},
      {"", "<span style='font:600 20px sans-serif'>", kBold},
      {"", "<strong style='font-weight:700'>", kBold},    {"", "<strong>", kBold},
      {"font-weight:600", "<span>", kBold},               {"font-weight:400", "<span style='font-weight:bolder'>", kBold},
      {"font-weight:300", "<span style='font-weight:bolder'>", kRegular},
      {"font-weight:300", "<b>", kRegular},               {"font-weight:300", "<b><b>", kBold},
      {"font-weight:700", "<span style='font-weight:lighter'>", kRegular},
      {"font-weight:400", "<span style='font-weight:lighter'>", kLight},
      {"font-weight:900", "<span style='font-weight:lighter'>", kBold},
      {"font-weight:300", "<b><span style='font-weight:lighter'>", kLight},
      {"font-weight:bold", "<span style='font-weight:inherit'>", kBold},
  };
  std::string body;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    std::string closing;
    for (std::string_view markup = cases[i].markup; markup.find("</") == std::string_view::npos;) {
      const auto open = markup.find('<');
      if (open == std::string_view::npos) break;
      const auto end = markup.find_first_of(" >", open);
      closing = "</" + std::string(markup.substr(open + 1, end - open - 1)) + ">" + closing;
      markup.remove_prefix(markup.find('>', open) + 1);
    }
    body += "<div style='" + std::string(cases[i].parent) + "'>" + cases[i].markup + "<i id=c" + std::to_string(i) +
            ">Mmwa Bold</i>" + closing + "</div>";
  }
  auto page = pageOf(
      "<style>body{margin:0;font:20px/24px sans-serif} i{font-style:normal}"
      ".before-600::before{content:\"Mmwa Bold\";font-weight:600}"
      ".before-lighter::before{content:\"Mmwa Bold\";font-weight:lighter}</style>"
      "<div><i id=light style='font-weight:100'>Mmwa Bold</i></div><div><i id=regular>Mmwa Bold</i></div>"
      "<div><i id=bold style='font-weight:700'>Mmwa Bold</i></div>" + body +
      "<div><i id=before-600 class=before-600></i></div>"
      "<div style='font-weight:700'><i id=before-lighter class=before-lighter></i></div>", 320);
  const auto drawn = pageDrawn(*page, 320, static_cast<int>(page->size().height));
  const double references[] = {pageInk(*drawn, pageOnly(*page, "#light")), pageInk(*drawn, pageOnly(*page, "#regular")),
                               pageInk(*drawn, pageOnly(*page, "#bold"))};
  ASSERT_LT(references[kLight] * 1.1, references[kRegular]);
  ASSERT_LT(references[kRegular] * 1.2, references[kBold]);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const double ink = pageInk(*drawn, pageOnly(*page, "#c" + std::to_string(i)));
    const auto nearest = std::min_element(std::begin(references), std::end(references), [&](double a, double b) {
      return std::abs(a - ink) < std::abs(b - ink);
    });
    EXPECT_EQ(nearest - std::begin(references), cases[i].face) << cases[i].parent << " " << cases[i].markup;
  }
  // Generated text as any element: 600 bold, lighter than 700 regular.
  EXPECT_NEAR(pageInk(*drawn, pageOnly(*page, "#before-600")), references[kBold], references[kBold] * 0.05);
  EXPECT_NEAR(pageInk(*drawn, pageOnly(*page, "#before-lighter")), references[kRegular], references[kRegular] * 0.05);
}

// Chinese that the page's families do not have is drawn in the app's Chinese face, made bold from a
// weight of 600 up as Chromium makes its fallback face bold.
TEST(PageDocumentTest, ChineseFromTheFallbackFaceIsBoldFrom600) {
  auto page = pageOf(
      "<body style='margin:0;font:20px/24px sans-serif'>"
      "<div><span id=w400>课程学习</span></div><div><span id=w600 style='font-weight:600'>课程学习</span></div>"
      "<div><span id=w700 style='font-weight:700'>课程学习</span></div>"
      "<div style='font-family:Arial,Helvetica,sans-serif'><span id=h600 style='font-weight:600'>课程学习</span></div>"
      "<div style='font-family:none'><span id=d500 style='font-weight:500'>课程学习</span></div>",
      320);
  const auto drawn = pageDrawn(*page, 320, 200);
  const auto ink = [&](const char* id) { return pageInk(*drawn, pageOnly(*page, id)); };
  ASSERT_LT(ink("#w400") * 1.2, ink("#w700"));
  EXPECT_NEAR(ink("#w600"), ink("#w700"), ink("#w700") * 0.05);
  EXPECT_NEAR(ink("#h600"), ink("#w700"), ink("#w700") * 0.05);
  EXPECT_NEAR(ink("#d500"), ink("#w400"), ink("#w400") * 0.05);
}

// Latin text whose page names no family, or only families that are not installed, is set in the face
// sans-serif gives Latin text, as Chromium sets it (the Chinese face's Latin letters run about 11%
// narrower); Chinese beside it still has the Chinese face.
TEST(PageDocumentTest, LatinTextWithoutAnInstalledFamilyTakesTheLatinSansFace) {
  const std::string latin = "The quick brown fox jumps over the lazy dog";
  const char* families[] = {"", "font-family:NoSuchFace", "font-family:Arial",
                            "font-family:'Courier New', Times", "font-family:none"};
  std::string body = "<p><span id=sans style='font-family:sans-serif'>" + latin + "</span></p>" +
                     "<p><span id=serif style='font-family:serif'>" + latin + "</span></p>" +
                     "<p><span id=chinese>课程学习</span></p>";
  for (std::size_t i = 0; i < std::size(families); ++i)
    body += "<p><span id=f" + std::to_string(i) + " style=\"" + families[i] + "\">" + latin + "</span></p>";
  auto page = pageOf("<body style='margin:0;font-size:16px'>" + body, 800);
  const double sans = pageOnly(*page, "#sans").width();
  ASSERT_GT(std::abs(pageOnly(*page, "#serif").width() - sans), 2);
  for (std::size_t i = 0; i < std::size(families); ++i)
    EXPECT_EQ(pageOnly(*page, "#f" + std::to_string(i)).width(), sans) << families[i];
  const auto drawn = pageDrawn(*page, 800, static_cast<int>(page->size().height));
  EXPECT_GT(pageInk(*drawn, pageOnly(*page, "#chinese")), 0);
}

// Text under a font size of zero (in pixels, ems or percent) takes no room and draws no ink, nor does
// a child whose size is relative to it; its siblings, and a child that sets a length of its own, are
// laid out and drawn as ever.
TEST(PageDocumentTest, TextOfFontSizeZeroTakesNoRoomAndDrawsNothing) {
  for (const char* size : {"0", "0px", "0em", "0%"}) {
    SCOPED_TRACE(size);
    const std::string zero = std::string("font-size:") + size;
    auto page = pageOf("<body style='margin:0;font:16px/20px sans-serif'>"
                       "<div id=line><span id=before>Mmwa</span><span id=zero style='" + zero +
                       "'>Hidden words <b id=inner style='font-size:2em'>also</b></span><span id=after>Mmwa</span></div>"
                       "<div style='" + zero + "'><span id=shown style='font-size:16px'>Mmwa</span></div>"
                       "<div><span id=ref>Mmwa</span></div>", 320);
    const auto drawn = pageDrawn(*page, 320, 200);
    const auto ink = [&](const char* id) { return pageInk(*drawn, pageOnly(*page, id)); };
    const pf::Rect ref = pageOnly(*page, "#ref");
    ASSERT_GT(ink("#ref"), 0);
    EXPECT_EQ(pageOnly(*page, "#zero").width(), 0);
    EXPECT_EQ(pageOnly(*page, "#inner").width(), 0);
    EXPECT_EQ(pageOnly(*page, "#after").minX(), pageOnly(*page, "#before").maxX());
    EXPECT_EQ(ink("#line"), ink("#before") + ink("#after"));
    for (const auto& box : page->laidOutBoxes()) EXPECT_NE(box.word, "Hidden") << "listed as laid out";
    for (const char* id : {"#before", "#after", "#shown"}) {
      EXPECT_EQ(pageOnly(*page, id).width(), ref.width()) << id;
      EXPECT_EQ(ink(id), ink("#ref")) << id;
    }
  }
}

// Under a font size of zero a line height in ems, percent or a bare number is zero too, as browsers
// compute it, where one in pixels keeps its height; one computed above the zero inherits as it was
// computed there, also by `inherit`. A row of inline blocks set in zero-size text (to close the gaps
// between them) was as tall as a line of the page's text.
TEST(PageDocumentTest, LineHeightUnderFontSizeZeroIsOfThatSize) {
  const struct {
    const char* body;
    const char* zero;
    int height;
  } cases[] = {{"line-height:1.5", "", 10},
               {"", "line-height:1.5", 10},
               {"", "line-height:1.5em", 10},
               {"", "line-height:150%", 10},
               {"", "line-height:normal", 10},
               {"line-height:2", "font-size:0em", 10},
               {"line-height:2", "line-height:40px", 40},
               {"line-height:40px", "", 40},
               {"line-height:150%", "", 30},
               {"line-height:1.5em", "", 30},
               {"line-height:150%", "line-height:inherit", 30},
               {"line-height:1.5em", "line-height:inherit", 30},
               {"line-height:1.5", "line-height:inherit", 10},
               {"", "line-height:1.5ex", 10},
               {"", "line-height:2rem", 32},
               {"", "font:0/1.5 sans-serif", 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.body) + " | " + c.zero);
    auto page =
        pageOf(std::string("<body style='margin:0;font:20px sans-serif;") + c.body +
               "'><div id=zero style='font-size:0;" + c.zero +
               "'>Hidden <span style='display:inline-block;width:30px;height:10px'></span> words</div>"
               "<div id=after>Shown</div>");
    EXPECT_EQ(pageOnly(*page, "#zero").height(), c.height);
    EXPECT_EQ(pageOnly(*page, "#after").minY(), c.height);
  }
  // A bare number inherits as the number: text that sets a size again inside has lines of it, also
  // once a media query turned and the styles were worked out again.
  for (const auto& [body, zero] : {std::pair{"line-height:1.5", ""}, std::pair{"", "line-height:1.5"}}) {
    SCOPED_TRACE(std::string(body) + " | " + zero);
    auto page =
        pageOf(std::string("<style>@media (max-width:400px) { p { color: red } }</style>") +
               "<body style='margin:0;font:20px sans-serif;" + body + "'><div id=zero style='font-size:0;" +
               zero + "'>Hidden <div id=shown style='font-size:20px'>Shown</div>words</div>");
    EXPECT_EQ(pageOnly(*page, "#shown").height(), 30);
    EXPECT_EQ(pageOnly(*page, "#zero").height(), 30);
    page->layOut(500, 480);
    EXPECT_EQ(pageOnly(*page, "#shown").height(), 30);
    EXPECT_EQ(pageOnly(*page, "#zero").height(), 30);
  }
}

}  // namespace


namespace page_font_sized_svg_test {

// An inline <svg> sized in em takes its box from the font it stands in, and is drawn at that box's
// own pixels: a shape filling it is solid to its edges and nothing spills past them, whatever the
// font makes of the em (a half pixel at 15 px, more at 13 px). Fault caught: the picture drawn at a
// size other than its box's whole pixels (16 px to the em, or the em's exact fraction) and scaled
// into it, so its edges blur.
TEST(PageDocumentTest, AnEmSizedInlineSvgIsDrawnAtItsBoxsWholePixels) {
  const struct {
    const char* font;
    const char* size;
  } cases[] = {{"15px", "1.5em"}, {"13px", "1.25em"}, {"20px", "1em"}, {"22px", "0.9em"}, {"12px", "2ex"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.size) + " in " + c.font);
    auto page = pageOf(std::string("<body style='margin:0'><div style='font-size:") + c.font + "'><svg id=s width=" +
                       c.size + " height=" + c.size + " viewBox='0 0 24 24'><rect width=24 height=24 fill='#000'/>" +
                       "</svg></div>");
    const pf::Rect box = pageOnly(*page, "#s");
    ASSERT_GT(box.width(), 0);
    constexpr double kScale = 2;
    const auto drawn = pageDrawn(*page, 320, 100, kScale);
    const int left = static_cast<int>(box.minX() * kScale), top = static_cast<int>(box.minY() * kScale);
    const int right = static_cast<int>(box.maxX() * kScale), bottom = static_cast<int>(box.maxY() * kScale);
    int soft = 0;
    for (int y = std::max(0, top - 1); y <= bottom; ++y)
      for (int x = std::max(0, left - 1); x <= right; ++x) {
        const bool inside = x >= left && x < right && y >= top && y < bottom;
        const auto alpha = drawn->pixel(x, y).alpha;
        if (inside ? alpha != 255 : alpha != 0) ++soft;
      }
    EXPECT_EQ(soft, 0) << "pixels not solid inside its " << box.width() << " by " << box.height() << " box, or ink past it";
  }
}

}  // namespace page_font_sized_svg_test

namespace page_document_spans_test {

// A cell whose span is empty, blank or not a number lays out as one without a span, as in browsers:
// not 2 px wide with its words one a line, nor its rows over each other.
TEST(PageDocumentTest, ACellWithAnEmptySpanIsLaidOutAsASpanOfOne) {
  const auto table = [](const std::string& spans) {
    return "<body style='margin:0;font:16px sans-serif'><table><tr><td id=a " + spans + ">第一个单元格里的文字</td>"
           "<td " + spans + ">第二个</td></tr><tr><td id=b " + spans + ">第三个单元格</td><td>第四个</td></tr>"
           "</table><p id=after>后面</p>";
  };
  auto plain = pageOf(table(""), 500);
  for (const char* spans : {"colspan='' rowspan=''", "colspan=' ' rowspan='x'", "colspan=0 rowspan=-1"}) {
    SCOPED_TRACE(spans);
    auto page = pageOf(table(spans), 500);
    for (const char* id : {"#a", "#b", "#after"}) {
      const pf::Rect box = pageOnly(*page, id), expected = pageOnly(*plain, id);
      EXPECT_EQ(box, expected) << id << " at " << box.minX() << "," << box.minY() << " " << box.width() << "x"
                               << box.height() << ", not " << expected.minX() << "," << expected.minY() << " "
                               << expected.width() << "x" << expected.height();
    }
    EXPECT_EQ(page->size().height, plain->size().height);
  }
}

}  // namespace page_document_spans_test

namespace page_document_inline_clip_test {

// Ink drawn in the box: pixels not left transparent.
int pageInkIn(const pf::Bitmap& bitmap, const pf::Rect& box) {
  int ink = 0;
  for (int y = static_cast<int>(box.minY()); y < static_cast<int>(box.maxY()); ++y)
    for (int x = static_cast<int>(box.minX()); x < static_cast<int>(box.maxX()); ++x)
      if (x >= 0 && y >= 0 && x < bitmap.width() && y < bitmap.height() && bitmap.pixel(x, y).alpha > 128) ++ink;
  return ink;
}

// Browsers clip no inline box by its overflow: a link styled so (a navigation bar's) is drawn. An
// inline block's overflow still clips what passes its box.
TEST(PageDocumentTest, AnInlineBoxIsNotClippedByItsOverflow) {
  for (const char* overflow : {"hidden", "auto", "scroll", "clip", "visible"}) {
    SCOPED_TRACE(overflow);
    auto page = pageOf(std::string("<body style='margin:0;font:20px sans-serif'><p>")
                       + "<a id=a href='prev.html' style='overflow:" + overflow + "'>上一页</a> "
                       + "<span id=s style='overflow:" + overflow + "'>下一页</span></p>");
    auto bitmap = pageDrawn(*page, 320, 100);
    EXPECT_GT(pageInkIn(*bitmap, pageOnly(*page, "#a")), 40);
    EXPECT_GT(pageInkIn(*bitmap, pageOnly(*page, "#s")), 40);
  }
  auto page = pageOf("<body style='margin:0;font:20px sans-serif'><p><span id=b style='display:inline-block;"
                     "overflow:hidden;height:4px'>Clipped</span></p>");
  auto bitmap = pageDrawn(*page, 320, 100);
  const pf::Rect box = pageOnly(*page, "#b");
  EXPECT_EQ(pageInkIn(*bitmap, pf::Rect(box.minX(), box.maxY(), box.width(), 30)), 0) << "below the inline block";
}

// A block whose overflow is not visible either way is clipped, as browsers clip it: an off-canvas menu
// (overflow-x hidden, overflow-y auto) keeps its long names in. One that scrolls sideways in browsers
// (overflow-x auto or scroll, or visible beside an overflow-y that is not) is clipped only top and
// bottom, and the page is as wide as what it holds: no box scrolls here, the page does, so that a code
// line longer than its box is not cut off unread (a reader saw no end of Node's or Python's examples).
TEST(PageDocumentTest, ABlockIsClippedAsItsOverflowSaysAndWhatScrollsSidewaysStaysReadable) {
  const struct {
    const char* style;
    bool clippedAcross;
    bool clippedBelow;
  } cases[] = {
      {"overflow-x:hidden;overflow-y:auto", true, true},
      {"overflow:hidden", true, true},
      {"overflow-x:hidden", true, true},
      {"overflow-y:auto", false, true},
      {"overflow-x:scroll", false, true},
      {"overflow:auto", false, true},
      {"overflow:scroll", false, true},
      {"overflow:auto;overflow-x:hidden", true, true},
      {"overflow-x:visible", false, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    auto page = pageOf(std::string("<body style='margin:0;font:20px sans-serif'><div id=box style='width:60px;"
                                   "height:40px;line-height:30px;") + c.style +
                       "'>Averyveryverylongname<br>Below<br>Below</div>");
    auto bitmap = pageDrawn(*page, 320, 120);
    const pf::Rect box = pageOnly(*page, "#box");
    ASSERT_GT(pageInkIn(*bitmap, box), 40);
    const int across = pageInkIn(*bitmap, pf::Rect(box.maxX(), 0, 320 - box.maxX(), 30));
    const int below = pageInkIn(*bitmap, pf::Rect(0, box.maxY(), 320, 120 - box.maxY()));
    if (c.clippedAcross) EXPECT_EQ(across, 0);
    else EXPECT_GT(across, 40);
    if (c.clippedBelow) EXPECT_EQ(below, 0);
    else EXPECT_GT(below, 40);
  }
  // A line past the screen in a box that scrolls sideways widens the page; content clipped below the
  // box does not lengthen it.
  for (const char* overflow : {"auto", "hidden"}) {
    SCOPED_TRACE(overflow);
    auto page = pageOf(std::string("<body style='margin:0;font:20px monospace'><pre style='margin:0;height:40px;"
                                   "overflow:") + overflow + "'>" + std::string(60, 'x') + "\n\n\n\n\n\nend</pre>");
    page->layOut(320, 480);
    EXPECT_EQ(page->size().height, 40);
    if (std::string_view(overflow) == "auto") EXPECT_GT(page->size().width, 500);
    else EXPECT_EQ(page->size().width, 320);
  }
}

}  // namespace page_document_inline_clip_test

namespace page_document_min_width_test {

// A block narrower than its min-width where it stands is laid out at its min-width, its text lines
// with it, as browsers lay it out (box-sizing included): a theme's body beside a sidebar's margin on
// a narrow screen had its text in a column 30 px wide. Sizes as Chromium gives them.
TEST(PageDocumentTest, ABlockIsLaidOutAtItsMinWidthWhereThereIsLessRoom) {
  const struct {
    const char* style;
    int parent;
    double width;
    double textWidth;
    double textHeight;
  } cases[] = {
      {"min-width:360px;padding:0 30px", 90, 420, 360, 40},
      {"min-width:300px;padding:0 30px;box-sizing:border-box", 90, 300, 240, 60},
      {"min-width:100px", 400, 400, 400, 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    auto page = pageOf(std::string("<body style='margin:0;font:16px sans-serif;line-height:20px'><div style='width:") +
                       std::to_string(c.parent) + "px'><div id=b style='" + c.style +
                       "'><p id=p style='margin:0'>Words of the body that fill a line of its own width and go on to "
                       "a second line</p></div></div>");
    EXPECT_NEAR(pageOnly(*page, "#b").width(), c.width, 1);
    EXPECT_NEAR(pageOnly(*page, "#p").width(), c.textWidth, 1);
    EXPECT_NEAR(pageOnly(*page, "#p").height(), c.textHeight, 1);
  }
}

// Laid out again at its min-width, a block's floats from the narrow layout are not in the way: text
// that clears floats stood below where the narrow layout had put a float further down (a manual's
// section opened a gap of 90,000 px).
TEST(PageDocumentTest, ABlockLaidOutAgainIsNotKeptBelowItsOwnEarlierFloats) {
  auto page = pageOf(
      "<body style='margin:0;font:16px sans-serif;line-height:20px'><div style='width:90px'>"
      "<div style='min-width:360px'><p id=p style='margin:0'>Words of the body that fill a line of its own "
      "width and go on to a second line</p><div id=c style='clear:both'>Cleared</div><p style='margin:0'>More "
      "words of the body after it</p><div style='float:right;width:10px;height:10px'></div></div></div>");
  EXPECT_NEAR(pageOnly(*page, "#c").minY(), pageOnly(*page, "#p").maxY(), 1);
}

}  // namespace page_document_min_width_test

namespace page_document_parent_margins_test {

// A first child's top margin collapses with its parents' (where no border, padding, text or a box
// that holds its floats comes between) into the largest of them, as in browsers: not added again at

// An empty block's top and bottom margins collapse into one, which collapses with the margins around
// it (gtk-doc closes each section with an empty <p/>): tops and heights as Chromium lays them out.
TEST(PageDocumentTest, AnEmptyBlocksMarginsCollapseThroughIt) {
  const struct {
    const char* inside;
    double height, nextY;
  } cases[] = {
      {"<p style='margin:16px 0'></p>", 20, 36},
      {"<p style='margin:16px 0 0'></p>", 20, 36},
      {"<p style='margin:10px 0'></p><p style='margin:20px 0'>z</p>", 60, 80},
      {"<p style='margin:10px 0'> <!-- --> <span></span></p><p style='margin:4px 0'>z</p>", 50, 54},
      {"<p style='margin:10px 0 -4px'></p><p style='margin:0'>z</p>", 46, 46},
      // With the bottom margin of the block before it.
      {"<pre style='margin:13px 0'>p</pre><p style='margin:16px 0'></p>", 53, 69},
      {"<p style='margin:0 0 30px'>y</p><p style='margin:16px 0'></p><p style='margin:0'>z</p>", 90, 90},
      {"<p style='margin:0 0 8px'>y</p><p style='margin:4px 0'></p><p style='margin:6px 0'></p>", 40, 48},
      // Not empty: a padding, a border or a height keeps its margins apart.
      {"<p style='margin:10px 0;padding-top:1px'></p><p style='margin:0'>z</p>", 61, 61},
      {"<p style='margin:10px 0;height:2px'></p><p style='margin:0'>z</p>", 62, 62},
      {"<p style='margin:10px 0;border-bottom:1px solid'></p><p style='margin:0'>z</p>", 61, 61},
  };
  for (const auto& c : cases) {
    auto page = pageOf(std::string("<body style='margin:0;font:16px/20px sans-serif'><div id=d><p style='margin:0'>x</p>") +
                       c.inside + "</div><div id=n>n</div>");
    EXPECT_EQ(pageOnly(*page, "#d").height(), c.height) << c.inside;
    EXPECT_EQ(pageOnly(*page, "#n").minY(), c.nextY) << c.inside;
  }
}

// A box that clips its overflow clips what is placed inside it, but not a fixed box (placed against
// the screen) nor an absolutely placed one whose containing block is outside it: an off-canvas
// menu's sidebar inside its closed, zero-wide overlay is drawn, as in Chromium. A fixed box stands
// at the screen's top left whatever holds it, and is reported there.
TEST(PageDocumentTest, OnlyBoxesPlacedInsideAClippingBoxAreClippedByIt) {
  const struct {
    const char* what;
    const char* clipper;
    const char* inner;
    bool drawn;
  } cases[] = {
      {"fixed in a fixed overlay", "position:fixed;top:0;left:0", "position:fixed;top:40px;left:0", true},
      {"fixed in a plain box", "", "position:fixed;top:40px;left:0", true},
      {"absolute, placed against the page", "", "position:absolute;top:40px;left:0", true},
      {"absolute in a positioned clipping box", "position:relative", "position:absolute;top:40px;left:0", false},
      {"absolute in a box inside a positioned one", "", "position:absolute;top:40px;left:0", true},
      {"in flow", "", "", false},
  };
  for (const auto& c : cases) {
    const bool outerPositioned = std::string_view(c.what) == "absolute in a box inside a positioned one";
    auto page = pageOf(std::string("<body style='margin:8px;font:16px/20px sans-serif'><div style='height:30px'></div>") +
                       (outerPositioned ? "<div style='position:relative'>" : "<div>") +
                       "<div style='width:0;height:100px;overflow:hidden;" + c.clipper +
                       "'><div id=inner style='width:100px;background:#000;" + c.inner + "'>Menu</div></div></div>");
    const pf::Rect box = pageOnly(*page, "#inner");
    const auto drawn = pageDrawn(*page, 320, 200);
    EXPECT_EQ(pageInk(*drawn, box) > 0, c.drawn) << c.what;
    if (std::string_view(c.inner).starts_with("position:fixed")) EXPECT_EQ(box.minX(), 0) << c.what;
    if (std::string_view(c.inner).starts_with("position:fixed")) EXPECT_EQ(box.minY(), 40) << c.what;
  }
}

// Margins do not apply to a table's cells, rows and row groups (a stability table's cells set
// "margin: 0 0 1rem" for its other uses): each table is as tall as without them, as Chromium lays
// them out. A caption keeps its margins.
TEST(PageDocumentTest, TablePartsHaveNoMargins) {
  const struct {
    const char* table;
    double height;
  } cases[] = {
      {"<table id=t style='border-spacing:0'><tr><td style='margin:0 0 16px;padding:0'>x</td><td "
       "style='padding:0'>y</td></tr></table>", 20},
      {"<table id=t style='border-spacing:0'><tr style='margin:20px'><td style='margin:30px;padding:0'>x</td></tr>"
       "</table>", 20},
      {"<table id=t style='border-spacing:0'><tbody style='margin:20px'><tr><td style='padding:0'>x</td></tr>"
       "</tbody></table>", 20},
      {"<div id=t style='display:table'><div style='display:table-cell;margin:25px'>x</div></div>", 20},
      {"<table id=t style='border-spacing:0'><caption style='margin:10px'>c</caption><tr><td "
       "style='padding:0'>x</td></tr></table>", 60},
  };
  for (const auto& c : cases) {
    auto page = pageOf(std::string("<body style='margin:0;font:16px/20px sans-serif'>") + c.table);
    EXPECT_EQ(pageOnly(*page, "#t").height(), c.height) << c.table;
  }
}
// each parent. Each case's heading and the line after it where Chromium draws them.
TEST(PageDocumentTest, AFirstChildsMarginCollapsesThroughItsParents) {
  const struct {
    const char* what;
    const char* body;
    double headingY;
    double afterY;
  } cases[] = {
      {"four plain divs", "<div><div><div><div><h2 id=h style='margin:30px 0'>T</h2></div></div></div></div>", 50, 100},
      {"parents' own margins", "<div style='margin-top:10px'><div style='margin-top:20px'><div style='margin-top:5px'>"
       "<h2 id=h style='margin:30px 0'>T</h2></div></div></div>", 50, 100},
      {"in em", "<div style='font-size:10px'><div><h2 id=h style='margin:3em 0;font-size:10px'>T</h2></div></div>", 50, 100},
      {"a hidden element and white space before it", "<div><span style='display:none'>x</span> <div>"
       "<h2 id=h style='margin:30px 0'>T</h2></div></div>", 50, 100},
      {"a list's item", "<ul style='margin:10px 0;padding-left:20px'><li><p id=h style='margin:25px 0'>T</p></li></ul>",
       45, 90},
      {"after a sibling's larger bottom margin", "<div style='margin-bottom:40px'>s</div><div><div>"
       "<h2 id=h style='margin:30px 0'>T</h2></div></div>", 80, 130},
      {"a negative parent margin", "<div style='margin-top:-10px'><div><h2 id=h style='margin:30px 0'>T</h2></div></div>",
       40, 90},
      {"padding between", "<div><div style='padding-top:1px'><div><h2 id=h style='margin:30px 0'>T</h2></div></div></div>",
       51, 101},
      {"a border between", "<div><div style='border-top:2px solid'><div><h2 id=h style='margin:30px 0'>T</h2></div></div>"
       "</div>", 52, 102},
      {"text before it", "<div>x<div><h2 id=h style='margin:30px 0'>T</h2></div></div>", 70, 120},
      // An office suite's help puts a named anchor before every heading: a line of nothing.
      {"empty anchors before it", "<div><a name=x></a> <a name=y><span></span></a><div>"
       "<h2 id=h style='margin:30px 0'><a name=z></a>T</h2></div></div>", 50, 100},
      {"an empty anchor before it, after a sibling's margin", "<div style='margin-bottom:20px'>s</div><div>"
       "<a name=x></a>\n<h2 id=h style='margin:30px 0'>T</h2></div>", 70, 120},
      {"inside a box that holds its floats", "<div style='overflow:hidden'><div><h2 id=h style='margin:30px 0'>T</h2>"
       "</div></div>", 50, 100},
      {"inside a table's cell", "<table style='border-spacing:0'><tr><td style='padding:0'><div>"
       "<h2 id=h style='margin:30px 0'>T</h2></div></td></tr></table>", 50, 100},
      {"a last child's bottom margin", "<div><div><div><div><h2 id=h style='margin:0 0 30px'>T</h2></div></div></div></div>",
       20, 70},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto page = pageOf(std::string("<style>body{margin:0;font:16px sans-serif;line-height:20px}h2{font-size:16px}</style>"
                                   "<p style='margin:0'>top</p>") + c.body + "<p id=after style='margin:0'>after</p>",
                       500);
    EXPECT_EQ(pageOnly(*page, "#h").minY(), c.headingY);
    EXPECT_EQ(pageOnly(*page, "#after").minY(), c.afterY);
  }
  // The body's own margin collapses with its first child's.
  auto page = pageOf("<style>body{margin:8px;font:16px sans-serif;line-height:20px}h2{font-size:16px}</style>"
                     "<div><h2 id=h style='margin:30px 0'>T</h2></div><p id=after style='margin:0'>after</p>", 500);
  EXPECT_EQ(pageOnly(*page, "#h").minY(), 30);
  EXPECT_EQ(pageOnly(*page, "#after").minY(), 80);
}

}  // namespace page_document_parent_margins_test

namespace page_document_deep_nesting_test {

std::string pageNestedIn(const std::string& open, const std::string& close, int depth) {
  std::string html = "<p>before</p>";
  for (int i = 0; i < depth; ++i) html += open;
  html += "deep";
  for (int i = 0; i < depth; ++i) html += close;
  return html + "<p>after</p>";
}

// What is nested too deep is cut, and what follows it stays: a deep part is no end of the page.
// Tables deeper than their bound are laid out as blocks, their words kept: each table lays its
// content out again, so a layout of nested tables takes twice as long at each one.
TEST(PageDocumentTest, WhatFollowsADeepNestingIsKept) {
  const struct {
    const char* what;
    std::string html;
    bool deepShown;
  } cases[] = {
      {"128 divs", pageNestedIn("<div>", "</div>", 128), false},
      {"300 divs", pageNestedIn("<div>", "</div>", 300), false},
      {"1500 spans", pageNestedIn("<span>", "</span>", 1500), false},
      {"12 tables", pageNestedIn("<table><tr><td>", "</td></tr></table>", 12), true},
      {"15 tables", pageNestedIn("<table><tr><td>", "</td></tr></table>", 15), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto page = pageOf(c.html);
    const std::string text = page->text();
    EXPECT_EQ(text.find("before"), 0u) << text;
    EXPECT_NE(text.find("after"), std::string::npos) << text;
    EXPECT_EQ(text.find("deep") != std::string::npos, c.deepShown) << text;
    EXPECT_EQ(page->cutShort(), !c.deepShown);
  }
}

}  // namespace page_document_deep_nesting_test

namespace page_document_hanging_spaces_test {

// Preserved spaces where a line wraps hang past its end, as in browsers: they neither widen the page
// nor move the words that follow them to another line.
TEST(PageDocumentTest, PreservedSpacesWhereALineWrapsDoNotWidenThePage) {
  std::string words;
  for (int i = 0; i < 40; ++i) words += "abcdefgh ";
  for (const char* space : {"pre-wrap", "break-spaces"}) {
    SCOPED_TRACE(space);
    auto page = pageOf(std::string("<body style='margin:0;font:16px monospace;line-height:20px'><div id=d style="
                                   "'white-space:") + space + "'>" + words + "x" + std::string(200, ' ') +
                       "tail</div>", 320);
    EXPECT_EQ(page->size().width, 320);
    EXPECT_NE(page->text().find("x"), std::string::npos);
  }
}

}  // namespace page_document_hanging_spaces_test

namespace page_document_hyphen_test {

// A line breaks after a hyphen inside a word, as in browsers: before letters and opening brackets (an
// address "debian-devel-{french,spanish}@lists" ran past the screen), before digits only after an
// ASCII letter or digit, never before what closes or after a hyphen that starts a word. The word stays
// one word to a reader: its text is whole, its further pieces are its parts.
TEST(PageDocumentTest, ALineBreaksAfterAHyphenBetweenLetters) {
  const struct {
    const char* text;
    const char* word;
    // Where its first piece stands, and its last.
    double firstY;
    double lastY;
  } cases[] = {
      {"aaaa bbbbbbbb-cccccccc", "bbbbbbbb-cccccccc", 0, 20},
      {"aaaa bbbbbbbb-12345678", "bbbbbbbb-12345678", 0, 20},
      {"aaaa 12345678-12345678", "12345678-12345678", 0, 20},
      {"aaaa bbbbbbbb-{cc,dd}@ee", "bbbbbbbb-{cc,dd}@ee", 0, 20},
      {"aaaa bbbbbbbb-(cccccc)", "bbbbbbbb-(cccccc)", 0, 20},
      {"aaaa --bbbbbbbbbbbbbbb", "--bbbbbbbbbbbbbbb", 0, 20},
      {"aaaa bbbbbbé-12345678", "bbbbbbé-12345678", 20, 20},
      {"aaaa bbbbbbbb-.cccccc", "bbbbbbbb-.cccccc", 20, 20},
      {"aaaa bbbbbbbb-$123456", "bbbbbbbb-$123456", 20, 20},
      {"aaaa bbbbbbbb-)cccccc", "bbbbbbbb-)cccccc", 20, 20},
      {"aaaa -bbbbbbbbbbbbbbbb", "-bbbbbbbbbbbbbbbb", 20, 20},
      {"a-b-c-d-e-f-g-h-i-j-k-l-m-n-o-p", "a-b-c-d-e-f-g-h-i-j-k-l-m-n-o-p", 0, 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto page = pageOf(std::string("<body style='margin:0;font:16px monospace;line-height:20px'><div style='width:150px'>")
                       + c.text + "</div>");
    EXPECT_NE(page->text().find(c.text), std::string::npos) << page->text();
    std::vector<pf::PageDocument::LaidOutBox> pieces;
    for (const auto& box : page->laidOutBoxes())
      if (box.word == c.word) pieces.push_back(box);
    ASSERT_FALSE(pieces.empty());
    EXPECT_NEAR(pieces.front().box.minY(), c.firstY, 2);
    EXPECT_NEAR(pieces.back().box.minY(), c.lastY, 2);
    EXPECT_FALSE(pieces.front().part);
    for (std::size_t i = 1; i < pieces.size(); ++i) EXPECT_TRUE(pieces[i].part);
    EXPECT_LE(page->size().width, 320);
  }
}

// A word too long for its line is broken inside as well (overflow-wrap), before or after its hyphen:
// it is still one word, each piece listing it whole (a long address read "configure- index.gz").
TEST(PageDocumentTest, AWordBrokenInsideAndAfterAHyphenIsOneWord) {
  const struct {
    const char* text;
    std::vector<std::string> words;
  } cases[] = {
      {"aaaa /usr/share/doc/apt/examples/configure-index.gz bbb",
       {"aaaa", "/usr/share/doc/apt/examples/configure-index.gz", "bbb"}},
      {"aaaa bbbbbbbbbbbbbbbbbbbbbbbb-cccccccccccccccccccccccc dd",
       {"aaaa", "bbbbbbbbbbbbbbbbbbbbbbbb-cccccccccccccccccccccccc", "dd"}},
      {"aaaa bb-cc-dd-eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee-ff gg", {"aaaa", "bb-cc-dd-eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee-ff", "gg"}},
  };
  for (const char* wrap : {"overflow-wrap:break-word", "word-break:break-all"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(wrap) + ": " + c.text);
      auto page = pageOf(std::string("<body style='margin:0;font:16px monospace;line-height:20px'><div style='width:150px;") +
                         wrap + "'><code>" + c.text + "</code></div>");
      std::vector<std::string> words;
      std::vector<std::string> listed;
      for (const auto& box : page->laidOutBoxes()) {
        if (box.word.empty()) continue;
        listed.push_back(box.word + (box.part ? " (part)" : ""));
        if (!box.part) words.push_back(box.word);
        else EXPECT_EQ(box.word, words.back());
      }
      EXPECT_EQ(words, c.words) << ::testing::PrintToString(listed);
      EXPECT_NE(page->text().find(c.text), std::string::npos) << page->text();
    }
  }
}

}  // namespace page_document_hyphen_test

namespace page_document_generated_picture_test {

// The size of the green a page draws, from its first green pixel to its last.
pf::Size pageGreenSize(const pf::Bitmap& bitmap) {
  int left = bitmap.width(), top = bitmap.height(), right = -1, bottom = -1;
  for (int y = 0; y < bitmap.height(); ++y)
    for (int x = 0; x < bitmap.width(); ++x) {
      const auto pixel = bitmap.pixel(x, y);
      if (pixel.green < 100 || pixel.red > 60 || pixel.alpha < 200) continue;
      left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
    }
  return right < 0 ? pf::Size{} : pf::Size{double(right - left + 1), double(bottom - top + 1)};
}

// A picture with only proportions of its own (an SVG file naming no width or height) takes its
// containing block's width, as browsers size it: a picture a rule's content makes is within the
// generated box, so a menu's caret in a 15 px box is 15 px (it was drawn at 150, over the text below).
// A picture with a size of its own keeps it, and a size the page gives an element is kept.
TEST(PageDocumentTest, APictureWithOnlyProportionsTakesItsContainersWidth) {
  const struct {
    const char* style;
    const char* markup;
    bool ownSize;
    pf::Size drawn;
  } cases[] = {
      {"position:absolute;top:7px;right:0;width:15px;height:15px", "", false, {15, 15}},
      {"display:inline-block;width:30px;height:20px", "", false, {30, 30}},
      {"display:block;width:40px", "", false, {40, 40}},
      {"width:24px;height:12px", "", false, {100, 100}},
      {"", "", false, {100, 100}},
      {"position:absolute;top:7px;right:0;width:15px;height:15px", "", true, {60, 60}},
      {"", "", true, {60, 60}},
      {"content:none", "<img src=caret.png>", false, {100, 100}},
      {"content:none", "<img src=caret.png style='height:20px'>", false, {20, 20}},
      {"content:none", "<img src=caret.png width=30>", false, {30, 30}},
      {"content:none", "<img src=caret.png>", true, {60, 60}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.style) + " " + c.markup + (c.ownSize ? " (own size)" : ""));
    auto page = pageOf(std::string("<style>#s::after{content:url(caret.png);") + c.style + "}</style>"
                       "<body style='margin:0;font:10px/10px sans-serif'><div id=s style='position:relative;"
                       "width:100px;height:30px'>" + c.markup + "</div><p>words below</p>");
    ASSERT_EQ(page->takeWantedPictures(), std::vector<std::string>{"http://127.0.0.1/lecture/caret.png"});
    page->setPicture("http://127.0.0.1/lecture/caret.png", pagePicture(60, 60), c.ownSize);
    page->layOut(320, 480);
    const pf::Size drawn = pageGreenSize(*pageDrawn(*page, 320, 200));
    EXPECT_EQ(drawn, c.drawn) << drawn.width << "x" << drawn.height;
  }
}

}  // namespace page_document_generated_picture_test

namespace page_document_nested_lists_test {

// A list inside a list has no margin above or below it, whichever kinds they are, as in browsers: a
// contents page of definition lists in definition lists had a blank line around every nested level.
TEST(PageDocumentTest, AListInAListHasNoMarginAboveOrBelow) {
  for (const char* outer : {"ul", "ol", "dl", "menu", "dir"})
    for (const char* inner : {"ul", "ol", "dl", "menu", "dir"}) {
      SCOPED_TRACE(std::string(outer) + " " + inner);
      const std::string o(outer), i(inner);
      auto page = pageOf("<body style='margin:0;font:10px/10px sans-serif'><" + o + " style='margin:0'><" +
                         (o == "dl" ? "dd style='margin:0'" : "li") + ">a<" + i + " id=n><li>b</" + i +
                         "><p id=after style='margin:0'>c</p></" + o + ">");
      EXPECT_EQ(pageOnly(*page, "#n").minY(), 10);
      EXPECT_EQ(pageOnly(*page, "#after").minY(), 20);
    }
}

}  // namespace page_document_nested_lists_test

namespace page_document_control_characters_test {

// Control characters, C0 and C1 alike, are drawn as nothing and take no room: text that was encoded
// twice carries C1 controls between its letters, which were drawn as boxes.
TEST(PageDocumentTest, ControlCharactersAreDrawnAsNothing) {
  const struct {
    const char* name;
    const char* utf8;
  } cases[] = {{"U+0001", "\x01"},     {"U+001B", "\x1B"},     {"U+007F", "\x7F"},    {"U+0080", "\xC2\x80"},
               {"U+0085", "\xC2\x85"}, {"U+0094", "\xC2\x94"}, {"U+009F", "\xC2\x9F"}};
  const std::string body = "<meta charset=utf-8><body style='margin:0;font:20px/20px sans-serif'>";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string control(c.utf8);
    auto words = pageOf(body + "<p style='margin:0'><span id=between>a" + control + "b</span></p>" +
                        "<p style='margin:0'><span id=plain>ab</span></p>");
    EXPECT_EQ(pageOnly(*words, "#between").width(), pageOnly(*words, "#plain").width());
    auto alone = pageOf(body + "<p>" + control + control + " " + control + "</p><pre>" + control + "</pre>");
    auto bitmap = pageDrawn(*alone, 100, 100);
    int ink = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) ink += bitmap->pixel(x, y).alpha > 0;
    EXPECT_EQ(ink, 0) << "a page of control characters alone";
  }
}

}  // namespace page_document_control_characters_test
