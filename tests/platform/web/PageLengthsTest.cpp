#include <gtest/gtest.h>

#include <memory>

#include "platform/web/PageDocument.h"

namespace {

std::unique_ptr<pf::PageDocument> lengthsPage(const std::string& html, int width = 500) {
  auto page = std::make_unique<pf::PageDocument>(pf::PageSource::read(html), "http://127.0.0.1/lecture/page.html");
  page->layOut(width, 480);
  return page;
}

pf::Rect lengthsBox(const pf::PageDocument& page, const std::string& selector) {
  const auto boxes = page.boxesOf(selector);
  EXPECT_EQ(boxes.size(), 1u) << selector;
  return boxes.empty() ? pf::Rect() : boxes[0];
}

// Lengths the layout engine could not read come out as browsers lay them out: "ch" is the advance of
// the element's own "0" and "ex" its x-height (not a pixel each), calc(), min(), max() and clamp()
// are worked out (a percentage in a sum against the containing block), in shorthands too, and a
// border-box height holds the padding and border.
TEST(PageLengthsTest, LengthsBrowsersReadAreLaidOutAsThey) {
  const std::string zeros(40, '0');
  auto page = lengthsPage(
      "<body style='margin:10px;font:16px sans-serif'>"
      "<div id=ch style='width:40ch;height:1px'></div><span id=zeros>" + zeros + "</span>"
      "<div id=mch style='font-family:monospace;width:40ch;height:1px'></div>"
      "<span id=mzeros style='font-family:monospace'>" + zeros + "</span>"
      "<div id=ex style='width:20ex;height:1px'></div>"
      "<div id=calc style='width:calc(100% - 2 * 40px);margin-left:calc(1em + 4px);height:1px'></div>"
      "<div id=px style='width:calc((10px + 2em) * 2);height:calc(3pt * 4)'></div>"
      "<div id=min style='width:min(600px, 50%);height:1px'></div>"
      "<div id=max style='width:max(50%, 300px);height:1px'></div>"
      "<div id=clamp style='width:clamp(100px, 10%, 200px);height:1px'></div>"
      "<div id=vw style='width:calc(50vw - 10px);height:1px'></div>"
      "<div id=pad style='padding:calc(2px * 3) 0;height:10px'></div>"
      "<div id=sized style='box-sizing:border-box;height:60px;width:200px;padding:10px;border:5px solid'></div>"
      "<div id=bad style='width:calc(10px + );height:1px'></div>"
      "<div id=var style='--w: calc(50% - 10px);width:var(--w);height:1px'></div>"
      "<div id=border style='border:1ch solid;border-top:0;border-bottom:0;width:100px;height:1px'></div>"
      "</body>");
  const double zeroWidth = lengthsBox(*page, "#zeros").width();
  EXPECT_NEAR(lengthsBox(*page, "#ch").width(), zeroWidth, 2);
  EXPECT_NEAR(lengthsBox(*page, "#mch").width(), lengthsBox(*page, "#mzeros").width(), 2);
  EXPECT_NE(lengthsBox(*page, "#ch").width(), lengthsBox(*page, "#mch").width()) << "each its own font's";
  EXPECT_NEAR(lengthsBox(*page, "#border").width(), 100 + 2 * zeroWidth / 40, 1) << "in a border shorthand";
  EXPECT_GT(lengthsBox(*page, "#ex").width(), 20 * 16 * 0.4);
  EXPECT_LT(lengthsBox(*page, "#ex").width(), 20 * 16 * 0.6);
  const struct {
    const char* id;
    double x, width, height;
  } cases[] = {
      {"#calc", 30, 400, 1},  {"#px", 10, 84, 16},     {"#min", 10, 240, 1},    {"#max", 10, 300, 1},
      {"#clamp", 10, 100, 1}, {"#vw", 10, 240, 1},     {"#pad", 10, 480, 22},   {"#sized", 10, 200, 60},
      {"#bad", 10, 480, 1},   {"#var", 10, 230, 1},
  };
  for (const auto& c : cases) {
    const pf::Rect box = lengthsBox(*page, c.id);
    EXPECT_NEAR(box.minX(), c.x, 0.5) << c.id;
    EXPECT_NEAR(box.width(), c.width, 0.5) << c.id;
    EXPECT_NEAR(box.height(), c.height, 0.5) << c.id;
  }
  // Long and deep expressions cost no more than their length: deeper than the bound is not read.
  std::string sum = "calc(0px", deep = "calc(";
  for (int i = 0; i < 20000; ++i) sum += " + 0.01px";
  for (int i = 0; i < 2000; ++i) deep += "(";
  auto hostile = lengthsPage("<style>#sum { width: " + sum + ") } #deep { width: " + deep +
                             "1px }</style><body style='margin:0'><div id=sum style='height:1px'></div>"
                             "<div id=deep style='height:1px'></div>");
  EXPECT_NEAR(lengthsBox(*hostile, "#sum").width(), 200, 0.5);
  EXPECT_EQ(lengthsBox(*hostile, "#deep").width(), 500);
  // Laid out again at another width, the percentages follow it.
  page->layOut(300, 480);
  EXPECT_NEAR(lengthsBox(*page, "#calc").width(), 200, 0.5);
  EXPECT_NEAR(lengthsBox(*page, "#max").width(), 300, 0.5);
  EXPECT_NEAR(lengthsBox(*page, "#min").width(), 140, 0.5);
  EXPECT_NEAR(lengthsBox(*page, "#vw").width(), 140, 0.5);
}

// Code takes 13 pixels where the page keeps the default 16, as in browsers, and so what is inside it;
// text that leaves the monospace family inside code takes 16 again, and a size the page set holds.
TEST(PageLengthsTest, MonospaceTakesTheSizeBrowsersGiveIt) {
  const std::string code = "0000000000";
  const struct {
    const char* style;
    const char* open;
    const char* close;
    const char* family;
    int px;
  } cases[] = {
      {"", "<code id=t>", "</code>", "monospace", 13},
      {"", "<pre><span id=t>", "</span></pre>", "monospace", 13},
      {"", "<pre><span id=t style='font-size:2em'>", "</span></pre>", "monospace", 26},
      {"", "<pre><span id=t style='font-family:serif'>", "</span></pre>", "serif", 16},
      {"", "<span id=t style='font-family:monospace, monospace'>", "</span>", "monospace", 16},
      {"", "<span id=t style='font-family:Courier, monospace'>", "</span>", "Courier, monospace", 16},
      {"", "<span id=t style='font-family:monospace;font-size:14px'>", "</span>", "monospace", 14},
      {"body { font-size: 16px }", "<code id=t>", "</code>", "monospace", 16},
      {"body { font-size: 20px }", "<pre><span id=t>", "</span></pre>", "monospace", 20},
      {"body { font-size: large }", "<code id=t>", "</code>", "monospace", 16},
      {"body { font-size: x-large }", "<pre><span id=t>", "</span></pre>", "monospace", 20},
      {"body { font-size: 150% }", "<code id=t>", "</code>", "monospace", 20},
      {"", "<pre><span id=t style='font-size:large'>", "</span></pre>", "monospace", 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.open);
    auto page = lengthsPage(std::string("<style>") + c.style + "</style><div>" + c.open + code + c.close +
                            "</div><div><span id=r style='font-size:" + std::to_string(c.px) +
                            "px;font-family:" + c.family + "'>" + code + "</span></div>");
    EXPECT_NEAR(lengthsBox(*page, "#t").width(), lengthsBox(*page, "#r").width(), 1);
    EXPECT_NEAR(lengthsBox(*page, "#t").height(), lengthsBox(*page, "#r").height(), 1);
  }
}

}  // namespace
