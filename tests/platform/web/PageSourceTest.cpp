#include "platform/web/PageSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "platform/foundation/Utf8.h"

namespace {

std::string pageNested(int depth) {
  std::string html;
  for (int i = 0; i < depth; ++i) html += "<div>";
  html += "deep";
  for (int i = 0; i < depth; ++i) html += "</div>";
  return html;
}

std::string pageRepeated(const std::string& text, std::size_t times) {
  std::string all;
  for (std::size_t i = 0; i < times; ++i) all += text;
  return all;
}

std::size_t pageCountOf(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// The title and the body's markup come from the page as written; script never reaches the layout.
TEST(PageSourceTest, TitleBodyAndLinksAreReadAndScriptIsDropped) {
  const auto source = pf::PageSource::read(
      "<html><head><title>第一章</title><link rel='stylesheet' href='a.css'><link rel=icon href=i.png>"
      "<meta name='viewport' content='width=640, initial-scale=1'><style>@import 'b.css';</style>"
      "<script>alert(1)</script></head><body onload='x()'><p onclick='y()'>Hi</p><script>z()</script></body></html>");
  EXPECT_EQ(source.title, "第一章");
  EXPECT_EQ(source.bodyHtml, "<p onclick=\"y()\">Hi</p><script>z()</script>");
  EXPECT_EQ(source.styleSheetLinks, std::vector<std::string>{"a.css"});
  EXPECT_EQ(source.styleSheetTexts, std::vector<std::string>{"@import 'b.css';"});
  EXPECT_EQ(source.viewportWidth, 640);
  EXPECT_EQ(source.html.find("script"), std::string::npos) << source.html;
  EXPECT_EQ(source.html.find("onclick"), std::string::npos);
  EXPECT_EQ(source.html.find("onload"), std::string::npos);
  EXPECT_FALSE(source.bounded);
}

// As browsers read them: an end tag of a line break is a line break, in any spelling.
TEST(PageSourceTest, BreakEndTagsAreBreaks) {
  const struct {
    const char* body;
    const char* read;
  } cases[] = {{"<div>a</div></br><div>b</div>", "<div>a</div><br><div>b</div>"},
               {"a</BR >b</br/>c<br>d", "a<br>b<br>c<br>d"},
               {"a</bra>b</b>c", "abc"},
               {"<p title='x'>a</p></br", "<p title=\"x\">a</p>"}};
  for (const auto& c : cases)
    EXPECT_EQ(pf::PageSource::read(std::string("<body>") + c.body + "</body>").bodyHtml, c.read) << c.body;
}

TEST(PageSourceTest, ViewportWidths) {
  const struct {
    std::string content;
    int width;
  } cases[] = {{"width=device-width, initial-scale=1", -1}, {"initial-scale=1", 0}, {"width = 500", 500},
               {"width=99999999999", 0}, {"width=10", 200}, {"width=20000", 10000}, {"", 0}};
  for (const auto& c : cases) {
    const auto source = pf::PageSource::read("<meta name=viewport content='" + c.content + "'><p>x</p>");
    EXPECT_EQ(source.viewportWidth, c.width) << c.content;
  }
}

// Whatever the bytes, the layout engine gets a bounded document of valid UTF-8.
TEST(PageSourceTest, BadInputIsCutToTheBounds) {
  pf::PageLimits limits;
  std::string manyElements;
  for (std::size_t i = 0; i < limits.maxElements + 5000; ++i) manyElements += "<p>x</p>";
  std::string longParagraph = "<p>";
  for (std::size_t i = 0; i < limits.maxWordsPerElement; ++i) longParagraph += "ab 字字 ";
  longParagraph += "</p><p>after</p>";
  // The same paragraph's words in many text nodes, between line breaks.
  std::string brokenParagraph = "<p>";
  for (std::size_t i = 0; i < limits.maxWordsPerElement; ++i) brokenParagraph += "ab 字字<br>";
  brokenParagraph += "</p><p>after</p>";
  std::string manyWords;
  for (std::size_t i = 0; i < limits.maxWords / 300 + 10; ++i) manyWords += "<p>" + pageRepeated("ab 字字 ", 100) + "</p>";
  manyWords += "<p>after</p>";
  std::string manySheets;
  for (std::size_t i = 0; i < limits.maxStyleSheets; ++i) manySheets += "<style>p{}</style><link rel=stylesheet href=s" + std::to_string(i) + ".css>";
  const struct {
    const char* what;
    std::string html;
    std::function<void(const pf::PageSource&)> check;
  } cases[] = {
      {"deep nesting", pageNested(5000),
       [&](const pf::PageSource& s) {
         EXPECT_TRUE(s.bounded);
         EXPECT_LE(pageCountOf(s.html, "<div>"), static_cast<std::size_t>(limits.maxDepth));
       }},
      {"thousands of elements", manyElements,
       [&](const pf::PageSource& s) {
         EXPECT_TRUE(s.bounded);
         EXPECT_TRUE(s.cutShort);
         EXPECT_LE(pageCountOf(s.html, "<p>"), limits.maxElements);
         EXPECT_GT(pageCountOf(s.html, "<p>"), limits.maxElements - 10);
       }},
      // Each CJK character is a word of its own; the text is cut at a word. An element's own words are
      // bounded (the rest of the page stays), and the page's (the rest of the page goes).
      {"a paragraph of too many words", longParagraph,
       [&](const pf::PageSource& s) {
         EXPECT_TRUE(s.cutShort);
         EXPECT_EQ(pageCountOf(s.html, "ab "), (limits.maxWordsPerElement + 2) / 3);
         EXPECT_EQ(pageCountOf(s.html, "after"), 1u);
         EXPECT_TRUE(pf::utf8::isValid(s.html));
       }},
      {"a paragraph of too many words between breaks", brokenParagraph,
       [&](const pf::PageSource& s) {
         EXPECT_TRUE(s.cutShort);
         EXPECT_EQ(pageCountOf(s.html, "ab "), (limits.maxWordsPerElement + 2) / 3);
         EXPECT_EQ(pageCountOf(s.html, "after"), 1u);
       }},
      {"a page of too many words", manyWords,
       [&](const pf::PageSource& s) {
         EXPECT_TRUE(s.cutShort);
         EXPECT_EQ(pageCountOf(s.html, "ab "), limits.maxWords / 3);
         EXPECT_EQ(pageCountOf(s.html, "after"), 0u);
       }},
      {"huge attribute", "<p title='" + std::string(1 << 20, 'a') + "' class=k>x</p>",
       [](const pf::PageSource& s) {
         EXPECT_TRUE(s.bounded);
         EXPECT_FALSE(s.cutShort) << "no content is lost";
         EXPECT_LT(s.html.size(), 1000u);
         EXPECT_NE(s.html.find("class=\"k\""), std::string::npos);
       }},
      {"huge spans", "<table><tr><td colspan=999999999999>a</td><td rowspan=100000>b</td><td colspan=-3>c</td></tr></table>",
       [&](const pf::PageSource& s) {
         EXPECT_TRUE(s.bounded);
         EXPECT_NE(s.html.find("colspan=\"" + std::to_string(limits.maxSpan) + "\""), std::string::npos) << s.html;
         EXPECT_NE(s.html.find("rowspan=\"" + std::to_string(limits.maxSpan) + "\""), std::string::npos);
         EXPECT_NE(s.html.find("colspan=\"1\""), std::string::npos);
       }},
      // A sheet left out changes what the page shows, so the page says it is cut.
      {"too many style sheets", manySheets,
       [&](const pf::PageSource& s) {
         EXPECT_TRUE(s.bounded);
         EXPECT_TRUE(s.cutShort);
         EXPECT_EQ(s.styleSheetLinks.size() + s.styleSheetTexts.size(), limits.maxStyleSheets);
       }},
      {"too many linked sheets", pageRepeated("<link rel=stylesheet href=s.css>", limits.maxStyleSheets + 4),
       [&](const pf::PageSource& s) {
         EXPECT_TRUE(s.cutShort);
         EXPECT_EQ(s.styleSheetLinks.size(), limits.maxStyleSheets);
       }},
      {"as many sheets as the bound", pageRepeated("<style>p{}</style>", limits.maxStyleSheets),
       [&](const pf::PageSource& s) {
         EXPECT_FALSE(s.cutShort);
         EXPECT_EQ(s.styleSheetTexts.size(), limits.maxStyleSheets);
       }},
      {"a sheet after one of all the bytes",
       "<style>p{}" + std::string(limits.maxStyleBytes - 3, ' ') + "</style><style>p{}</style>",
       [&](const pf::PageSource& s) {
         EXPECT_TRUE(s.cutShort);
         EXPECT_EQ(s.styleSheetTexts.size(), 1u);
       }},
      {"invalid UTF-8", "<title>\xff\xfe</title><p>a\xc3z \xed\xa0\x80 \xf4\x90\x80\x80</p>",
       [](const pf::PageSource& s) {
         EXPECT_TRUE(pf::utf8::isValid(s.html)) << s.html;
         EXPECT_TRUE(pf::utf8::isValid(s.title));
       }},
      {"broken markup", "<table><p><li></td><b><i></b></i><</>>&#xFFFFFFFF;&bogus;<img src=",
       [](const pf::PageSource& s) { EXPECT_FALSE(s.html.empty()); }},
      {"NUL bytes", std::string("<p>a\0b</p>\0\0", 12), [](const pf::PageSource& s) { EXPECT_TRUE(pf::utf8::isValid(s.html)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.check(pf::PageSource::read(c.html, limits));
  }
}

// Browsers read a span as the number it starts with and any other (empty, blank, not a number, below
// one) as 1; the layout engine reads those as 0, laying a cell 2 px wide and reading its grid out of
// bounds. Each reaches the engine as the number browsers read.
TEST(PageSourceTest, SpansReachTheEngineAsTheNumberBrowsersRead) {
  const struct {
    const char* written;
    const char* read;
  } cases[] = {{"", "1"},   {" ", "1"},    {"abc", "1"}, {"0", "1"},    {"-2", "1"},   {"+2", "2"},
               {" 3 ", "3"}, {"2x", "2"}, {"\n4", "4"}, {"1", "1"},    {"05", "5"},   {"2.7", "2"}};
  for (const auto& c : cases) {
    for (const char* name : {"colspan", "rowspan"}) {
      SCOPED_TRACE(std::string(name) + "='" + c.written + "'");
      const auto source =
          pf::PageSource::read(std::string("<table><tr><td ") + name + "='" + c.written + "'>a</td></tr></table>");
      EXPECT_NE(source.html.find(std::string(name) + "=\"" + c.read + "\""), std::string::npos) << source.html;
      EXPECT_FALSE(source.bounded) << "nothing was cut";
    }
  }
}

// A large page's first part ends before the character its byte count falls in, whichever byte of a
// two-, three- or four-byte character that is: its text holds whole characters, none replaced.
TEST(PageSourceTest, TheFirstPartEndsBetweenCharacters) {
  const std::string text = pageRepeated("\u00e9\u4e2d\U0001F600a", 4);
  const std::string page = "<title>t</title><body><p>" + text + "</p></body>";
  const std::string opening = "<body><p>";
  for (std::size_t cut = 0; cut <= 10; ++cut) {
    SCOPED_TRACE(cut);
    const pf::PageSource part = pf::PageSource::readFirstPart(page, opening.size() + cut);
    EXPECT_EQ(part.bodyHtml.find("\uFFFD"), std::string::npos);
    std::size_t whole = 0;
    for (std::size_t end : {2, 5, 9, 10}) whole = end <= cut ? end : whole;
    EXPECT_EQ(part.bodyHtml, "<p>" + text.substr(0, whole) + "</p>");
    EXPECT_FALSE(part.cutShort);
  }
}

}  // namespace

namespace page_source_attributes_test {

double attributesThreadCpu() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The least CPU time of two readings, so a loaded machine weighs on each alike.
double readingCpu(const std::string& html) {
  double least = 1e9;
  for (int run = 0; run < 2; ++run) {
    const double before = attributesThreadCpu();
    pf::PageSource::read(html);
    least = std::min(least, attributesThreadCpu() - before);
  }
  return least;
}

std::string manyAttributes(std::size_t count, const std::string& value = "") {
  std::string attributes;
  for (std::size_t i = 0; i < count; ++i) attributes += " a" + std::to_string(i) + value;
  return attributes;
}

// An element's attributes past the bound are left out before the markup is parsed, whose cost grows
// with their square: one <p> of 100,000 took half a minute. Those within it, and the text, stay; what
// only looks like a tag (in a comment, a script, a quoted value) is read as the parser reads it.
TEST(PageSourceTest, AttributesPastTheBoundAreLeftOutOfTheirElement) {
  const pf::PageLimits limits;
  const std::size_t most = limits.maxAttributes;
  const struct {
    const char* what;
    std::string html;
    bool bounded;
    std::vector<std::string> kept;
    std::vector<std::string> leftOut;
  } cases[] = {
      {"as many as the bound", "<p id=k" + manyAttributes(most - 1, "=1") + ">Lesson one</p>", false,
       {"id=\"k\"", "a" + std::to_string(most - 2) + "=", "Lesson one"}, {}},
      {"one past the bound", "<p id=k" + manyAttributes(most, "=1") + ">Lesson one</p><p>two</p>", true,
       {"id=\"k\"", "a" + std::to_string(most - 2) + "=", "Lesson one", "<p>two</p>"},
       {"a" + std::to_string(most - 1) + "="}},
      {"values quoted with '>' in them",
       "<p id=k" + manyAttributes(most * 2, "='x>y'") + ">Lesson one</p><p>two</p>", true,
       {"id=\"k\"", "Lesson one", "<p>two</p>"}, {"a" + std::to_string(most) + "="}},
      {"a self-closing picture", "<p>Lesson one<img" + manyAttributes(most * 2, "=1") + "/>two</p>", true,
       {"Lesson one", "two"}, {"a" + std::to_string(most) + "="}},
      {"a tag that never ends", "<p>Lesson one</p><p" + manyAttributes(most * 2, "=1"), true, {"Lesson one"},
       {"a" + std::to_string(most) + "="}},
      {"a comment", "<!-- <p" + manyAttributes(most * 2) + " ' --><p id=k>Lesson one</p>", false,
       {"id=\"k\"", "Lesson one"}, {}},
      {"a script and a sheet",
       "<script>if (a <b" + manyAttributes(most * 2) + " ') {}</script><style>p{}</style><p id=k>Lesson one</p>", false,
       {"id=\"k\"", "Lesson one"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto source = pf::PageSource::read(c.html, limits);
    EXPECT_EQ(source.bounded, c.bounded);
    EXPECT_FALSE(source.cutShort) << "no content is lost";
    for (const auto& text : c.kept) EXPECT_NE(source.html.find(text), std::string::npos) << text << " in " << source.html.substr(0, 300);
    for (const auto& text : c.leftOut) EXPECT_EQ(source.html.find(text), std::string::npos) << text;
  }
  // Reading them takes time linear in the page: compared with text of the same bytes, read in turn.
  const std::string attributes = "<p" + manyAttributes(20'000) + ">Lesson one</p>";
  const double attributesCpu = readingCpu(attributes);
  const double textCpu = readingCpu("<p>" + std::string(attributes.size(), 'a') + "</p>");
  EXPECT_LT(attributesCpu, 4 * textCpu + 0.1)
      << "20,000 attributes took " << attributesCpu << " s of CPU to read, as many bytes of text " << textCpu << " s";
}

}  // namespace page_source_attributes_test

namespace page_source_words_test {

std::string repeated(const std::string& text, std::size_t times) {
  std::string all;
  for (std::size_t i = 0; i < times; ++i) all += text;
  return all;
}

// A word longer than the bound is cut there, at a character, and the page says it is cut: the layout
// engine measures a word whole, a 7.5 MB one in 612 MB. Words within it, CJK text (a word each
// character) and the text after a long word stay. Long words within the bound are held to the page's
// bytes of text.
TEST(PageSourceTest, AWordPastTheBoundIsCutThere) {
  pf::PageLimits limits;
  limits.maxWordBytes = 1024;
  limits.maxTextBytes = 8 * limits.maxWordBytes + 100;
  const std::size_t most = limits.maxWordBytes;
  const struct {
    const char* what;
    std::string html;
    bool cut;
    std::string kept;
    std::string leftOut;
  } cases[] = {
      {"as long as the bound", "<p>" + std::string(most, 'a') + " after</p>", false, std::string(most, 'a') + " after",
       ""},
      {"past the bound", "<p>Lesson one " + std::string(most * 3, 'a') + " after</p>", true,
       "Lesson one " + std::string(most, 'a') + " after", std::string(most + 1, 'a')},
      {"two-byte characters", "<p>" + repeated("é", most) + "</p>", true, repeated("é", most / 2),
       repeated("é", most / 2 + 1)},
      {"a preformatted line", "<pre>Lesson one\n" + std::string(most * 3, 'x') + "</pre>", true,
       "Lesson one\n" + std::string(most, 'x'), std::string(most + 1, 'x')},
      {"words and spaces", "<pre>" + repeated(std::string(most / 2, 'x') + " ", 8) + "</pre>", false,
       repeated(std::string(most / 2, 'x') + " ", 8), ""},
      {"Chinese, a word each character", "<p>" + repeated("字", most) + "</p>", false, repeated("字", most), ""},
      {"long words past the page's text",
       "<p>Lesson one " + repeated(std::string(most, 'a') + " ", limits.maxTextBytes / most + 1) + "</p><p>after</p>",
       true, "Lesson one " + std::string(most, 'a'), "after"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto source = pf::PageSource::read(c.html, limits);
    EXPECT_EQ(source.cutShort, c.cut);
    EXPECT_TRUE(pf::utf8::isValid(source.html));
    EXPECT_NE(source.html.find(c.kept), std::string::npos) << source.html.substr(0, 200);
    if (!c.leftOut.empty()) EXPECT_EQ(source.html.find(c.leftOut), std::string::npos);
  }
}

}  // namespace page_source_words_test

namespace page_source_character_references_test {

// A numeric reference to a code point from 0x80 to 0x9F names windows-1252's character there, as
// browsers read it; the five that table leaves undefined stay controls, which are drawn as nothing.
// Only references: a C1 control written as itself is still left out.
TEST(PageSourceTest, ReferencesToC1CodePointsReadAsWindows1252) {
  const struct {
    const char* written;
    const char* read;
  } cases[] = {{"&#x80;", "€"}, {"&#x85;", "…"},  {"&#150;", "–"},  {"&#146;", "’"},     {"&#X8a;", "Š"},
               {"&#x9F;", "Ÿ"}, {"&#0145;", "‘"}, {"&#x81;", ""},   {"&#x8D;", ""},      {"&#x8F;", ""},
               {"&#x90;", ""},  {"&#157;", ""},   {"\xC2\x85", ""}, {"&#xA0;", "\u00A0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    const std::string written(c.written), read(c.read);
    const auto source = pf::PageSource::read("<meta charset=utf-8><title>t" + written +
                                             "t</title><p title='a" + written + "b'>x" + written + "y</p>");
    EXPECT_EQ(source.title, "t" + read + "t");
    EXPECT_NE(source.html.find("x" + read + "y"), std::string::npos) << source.html;
    EXPECT_NE(source.html.find("title=\"a" + read + "b\""), std::string::npos) << source.html;
    EXPECT_NE(source.bodyHtml.find("x" + read + "y"), std::string::npos) << source.bodyHtml;
  }
}

}  // namespace page_source_character_references_test
