// Pages whose style kept the layout engine busy for ever, or for minutes before the first screen: each
// must end. They are read in a child process of their own, each page within a bound on its CPU time
// (PageBudgetWatch), so a page that never ends fails the test within seconds rather than holding it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/web/PageDocument.h"
#include "platform/web/PageLayoutBudget.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/PageBudgetWatch.h"

namespace page_hostile_style_test {

constexpr char kChildRole[] = "PAGE_HOSTILE_STYLE_CHILD";
constexpr char kBaseUrl[] = "http://127.0.0.1/lecture/page.html";

// A page that never ended before: read whole, every rule after the hostile text applied (as in a
// browser), nothing cut.
struct EndingPage {
  const char* what;
  std::string html;
  std::map<std::string, std::string> sheets;
  // Elements by selector, and their left edge once the rules after the hostile text apply.
  std::vector<std::pair<const char*, double>> placed;
};

std::string repeated(const std::string& text, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

// Seventeen var() each the fallback of the one before, the innermost naming the first property
// after a carriage return; the one at `level`, if any, names `name` instead of a custom property.
std::string nestedFallbacks(int mangled = -1, const std::string& name = "") {
  std::string value = "var(\r--a)";
  for (int level = 0; level < 16; ++level)
    value = "var(" + (level == mangled ? name : "--f" + std::to_string(level)) + "," + value + ")";
  return "<style>:root{--a:" + value + "} p{margin:var(--a)} #end{margin-left:33px}</style>";
}

// Custom properties in place, each naming the one before.
std::string chainedInMedia(int count) {
  std::string css = "@media screen{:root{--v0:1px;";
  for (int i = 1; i < count; ++i) css += "--v" + std::to_string(i) + ":var(--v" + std::to_string(i - 1) + ");";
  return css + "}} #end{margin-left:33px}";
}

std::string nestedFloats() {
  return "<div style='float:left'>9<div style='float:left'>t 0 <div style='float:left'>x</div></div></div>";
}

std::string styleAttributes(int count) {
  std::string html = "<style>#end{margin-left:33px}</style>";
  for (int i = 0; i < count; ++i) html += "<b style='--x:var(--y)'>" + std::to_string(i) + "</b>";
  return html;
}

// `count` selectors of `compounds` compounds each, each followed by `after`.
std::string selectorList(int count, int compounds, const std::string& after) {
  std::string list;
  for (int i = 0; i < count; ++i) list += "p" + std::to_string(i) + repeated(" b", compounds - 1) + after;
  return list;
}

// A selector the engine takes seconds to read: thousands of compounds.
std::string manyCompounds() {
  return "p" + repeated(" b", 5000);
}

std::vector<EndingPage> endingPages() {
  const std::string end = "<p id=end>Lesson one</p>";
  return {
      {"an escaped slash and a star, the whole sheet",
       "<html><head><style>\\/*</style><style>#end{margin-left:33px}</style></head><body>" + end + "</body></html>",
       {},
       {{"#end", 41}}},
      {"a slash, a comment and a star", "<style>x//**/*</style><style>#end{margin-left:33px}</style>" + end, {},
       {{"#end", 41}}},
      {"an escaped slash before a star amid rules",
       "<style>.a\\/*b{color:blue} #end{margin-left:33px}</style>" + end, {}, {{"#end", 41}}},
      {"in a string", "<style>.a{content:\"\\/*\"} #end{margin-left:33px}</style>" + end, {}, {{"#end", 41}}},
      {"in an address", "<style>.a{background:url(x\\/*)} #end{margin-left:33px}</style>" + end, {},
       {{"#end", 41}}},
      {"in @media", "<style>@media screen{.a\\/*b{color:red} #end{margin-left:33px}}</style>" + end, {},
       {{"#end", 41}}},
      {"in a custom property, before another",
       "<style>.a{--x:\\/*} :root{--m:33px} #end{margin-left:var(--m)}</style>" + end, {}, {{"#end", 41}}},
      {"in a style attribute", "<p id=end style='color:red;\\/*;margin-left:33px'>Lesson one</p>", {},
       {{"#end", 41}}},
      {"a linked sheet and the sheet it imports",
       "<link rel=stylesheet href='/css/a.css'>" + end + "<p id=imported>two</p>",
       {{"http://127.0.0.1/css/a.css", "@import 'b.css'; .a\\/*b{color:red} #end{margin-left:33px}"},
        {"http://127.0.0.1/css/b.css", ".b\\/*c{color:red} #imported{margin-left:34px}"}},
       {{"#end", 41}, {"#imported", 42}}},
      {"a fallback naming its own property", "<style>p{margin: var(--x, var(--x))} #end{margin-left:33px}</style>" + end,
       {}, {{"#end", 41}}},
      {"two fallbacks naming each other",
       "<style>p{margin: var(--a, var(--b)); padding: var(--b, var(--a))} #end{margin-left:33px}</style>" + end, {},
       {{"#end", 41}}},
      {"a property naming itself on every element",
       "<style>:root{--v0:blue} *{--v1:var(--v1);} #end{margin-left:33px}</style>" + end, {}, {{"#end", 41}}},
      {"a value naming a property after dashes not in a var(), in @media",
       "<style>@media screen{:root{--a:var(--b);--b:--var(--a)} p{margin:var(--a)}} #end{margin-left:33px}</style>" +
           end,
       {}, {{"#end", 41}}},
      {"a style attribute naming its own property",
       "<div style='--a:var(--a)'><p id=end style='margin:var(--a)'>Lesson one</p></div>", {}, {{"#end", 8}}},
      {"a slash, a comment and a star amid rules", "<style>x//**/* {color:red} #end{margin-left:33px}</style>" + end,
       {}, {{"#end", 41}}},
      {"a slash, a comment and a star before a nested rule",
       "<style>x//**/* {color:red} body{ #end{margin-left:33px} }</style>" + end, {}, {{"#end", 41}}},
      {"generated content of a name without a value",
       "<style>p::before{content:var(--nothing)} #end{margin-left:33px}</style>" + end, {}, {{"#end", 41}}},
      {"generated content of an empty fallback",
       "<style>p::before{content:var(--icon,)} #end{margin-left:33px}</style>" + end, {}, {{"#end", 41}}},
      {"generated content of a name another element's style attribute sets",
       "<style>p::before{content:var(--x)} #end{margin-left:33px}</style><div style='--x:\"A\"'>B</div>" + end,
       {}, {{"#end", 41}}},
      {"generated content of a cycle",
       "<style>:root{--a:var(--b);--b:var(--a)} p::before{content:var(--a)} #end{margin-left:33px}</style>" + end,
       {}, {{"#end", 41}}},
      {"an icon without its glyph's class",
       "<style>.icon::before{content:var(--glyph)} .icon-home{--glyph:\"H\"} #end{margin-left:33px}</style>"
       "<i class=icon></i><i class='icon icon-home'></i>" + end,
       {}, {{"#end", 41}}},
      {"seventeen nested fallbacks, a carriage return before the innermost name", nestedFallbacks() + end, {},
       {{"#end", 41}}},
      {"seventeen nested fallbacks, one of a name with a word before its dashes",
       nestedFallbacks(13, "DFKaiShu--f13") + end, {}, {{"#end", 41}}},
      {"seventeen nested fallbacks, one of a name of a single dash", nestedFallbacks(0, "%-f0") + end, {},
       {{"#end", 41}}},
      {"a var() of no property's name in a plain property, a shorthand and generated content",
       "<style>:root{--m:var(x, 9px)} p{margin-left:var(--m, var(m));padding:var(-m);color:var(  )}"
       " p::before{content:var(%a, \"A\")} #end{margin-left:33px}</style>" + end,
       {}, {{"#end", 41}}},
      {"2,000 custom properties chained in @media", "<style>" + chainedInMedia(2000) + "</style>" + end, {},
       {{"#end", 41}}},
      {"8,000 custom properties chained in @media", "<style>" + chainedInMedia(8000) + "</style>" + end, {},
       {{"#end", 41}}},
      {"5,000 style attributes naming another property", styleAttributes(5000) + end, {}, {{"#end", 41}}},
      // The engine holds lengths in ints: a longer one wrapped round as lines and boxes were added up.
      {"a line height of nine digits over nested floats",
       "<style>body{line-height:444444444} #end{margin-left:33px}</style>" + nestedFloats() + end, {},
       {{"#end", 41}}},
      {"a line height of a million times a font of a million pixels, over nested floats",
       "<style>body{font-size:999999px;line-height:999999} #end{margin-left:33px;font-size:16px}</style>" +
           nestedFloats() + end,
       {}, {{"#end", 41}}},
      {"a selector of 2,500 child combinators",
       "<style>p" + repeated(" > b", 2500) + "{color:red} #end{margin-left:33px}</style>" + end, {}, {{"#end", 41}}},
      // The engine takes every brace for a block's edge: text after a stray one is read as a selector.
      {"a close brace in brackets in a declaration",
       "<style>.a{color:red; x:f(( } " + manyCompounds() + " {color:blue} )} #end{margin-left:33px}</style>" + end,
       {}, {{"#end", 41}}},
      {"a close brace in an unquoted address",
       "<style>.a{background:url(}" + manyCompounds() + "{color:blue})} #end{margin-left:33px}</style>" + end, {},
       {{"#end", 41}}},
      {"a bracket left open in a nested rule's declaration, over the page's text",
       "<link rel=stylesheet href=s.css><style>#end{margin-left:33px}</style>" + end,
       {{"http://127.0.0.1/lecture/s.css", ".card{ .menu{ x:var(- ; a{b} " + manyCompounds() + " {color:blue} }}"}},
       {{"#end", 41}}},
      // Nor does it step over brackets: a semicolon inside one ends its declaration there.
      {"a bracket left open over a custom property naming itself, in @media",
       "<style>@media screen{:root{(;--x:var(--x);y:var(--x)</style><style>#end{margin-left:33px}</style>" + end,
       {}, {{"#end", 41}}},
      {"a bracket over a custom property naming itself, in a style attribute",
       "<p style='(;--x:var(--x))'>x</p><style>#end{margin-left:33px}</style>" + end, {}, {{"#end", 41}}},
      {"text of many compounds before a semicolon",
       "<style>" + manyCompounds() + "; p{color:red} #end{margin-left:33px}</style>" + end, {}, {{"#end", 41}}},
      {":not() nested 20,000 deep",
       "<style>p" + repeated(":not(", 20000) + "a" + std::string(20000, ')') + "{color:red} #end{margin-left:33px}</style>" +
           end,
       {}, {{"#end", 41}}},
      {"5,000 rules of three compounds, as a large sheet has",
       "<style>" + selectorList(5000, 3, " {color:red} ") + " #end{margin-left:33px}</style>" + end, {},
       {{"#end", 41}}},
  };
}

// A page that took seconds to minutes of matching or generated content before its first screen, read
// within a short budget: it shows what came first and ends with the note.
struct CutPage {
  const char* what;
  std::string html;
  const char* first;
  // Text the page would show had it not been cut; empty when none is meant.
  const char* leftOut;
};

std::string paragraphs(int count) {
  std::string html;
  for (int i = 0; i < count; ++i) html += "<p>Lesson " + std::to_string(i) + "</p>";
  return html;
}


// Paragraphs whose titles are `words` words of eight bytes each.
std::string titled(int count, int words) {
  const std::string title = repeated("lecture ", words);
  std::string html;
  for (int i = 0; i < count; ++i) html += "<p title='" + title + "'>Lesson " + std::to_string(i) + "</p>";
  return html;
}

// --a of ten var(--b), --b of ten var(--c), and so on, the last a string.
std::string tenfold() {
  std::string css = ":root{";
  const std::string names = "abcdef";
  for (std::size_t level = 0; level + 1 < names.size(); ++level)
    css += std::string("--") + names[level] + ":" + repeated(std::string("var(--") + names[level + 1] + ") ", 10) + ";";
  return css + "--f:\"ab cd \"}";
}

std::vector<CutPage> cutPages() {
  std::string doubling = ":root{--v0:\"ab cd \";";
  for (int level = 1; level <= 15; ++level)
    doubling += "--v" + std::to_string(level) + ":var(--v" + std::to_string(level - 1) + ") var(--v" +
                std::to_string(level - 1) + ");";
  std::string longContent;
  while (longContent.size() < 100'000) longContent += "word ";
  std::string nested = "<style>.nothere div div div div div div div div{color:red}</style><p>Lesson one</p>";
  for (int i = 0; i < 62; ++i) nested += "<div>";
  nested += "deep";
  std::string nthRules;
  for (int rule = 0; rule < 300; ++rule)
    nthRules += "p:nth-child(" + std::to_string(rule % 7 + 2) + "n+" + std::to_string(rule) + ") ~ p{margin-left:" +
                std::to_string(rule % 5) + "px}";
  return {
      {"content doubling a string 15 times", "<style>" + doubling + "} p::before{content:var(--v15)}</style>" +
                                                 paragraphs(64),
       "Lesson 0", "ab cd"},
      // The engine puts in place every "var(" that follows no letter or digit, in strings too.
      {"content doubling after a dash", "<style>" + doubling + "} p::before{content:-var(--v15)}</style>" +
                                            paragraphs(64),
       "Lesson 0", "ab cd"},
      {"content doubling in a string", "<style>" + doubling + "} p::before{content:\"a var(--v15)\"}</style>" +
                                           paragraphs(64),
       "Lesson 0", "ab cd"},
      {"content doubling after a control byte and a NUL",
       "<style>" + doubling + "} p::before{content:" + std::string("\x05\0", 2) + "var(--v15)}</style>" +
           paragraphs(64),
       "Lesson 0", "ab cd"},
      {"a 100 KB content string", "<style>p::before{content:\"" + longContent + "\"}</style>" + paragraphs(128),
       "Lesson 0", "word"},
      {"descendants over deep nesting", nested, "Lesson one", nullptr},
      {"a chain of siblings", "<style>h1~p~p~p~p~p{color:red}</style>" + paragraphs(5000), "Lesson 0", nullptr},
      {"300 rules of siblings after nth-child", "<style>" + nthRules + "</style>" + paragraphs(3000), "Lesson 0",
       nullptr},
      {"a hundred attr() of 16 KB titles over 8 paragraphs",
       "<style>p::before{content:" + repeated("attr(title) ", 100) + "}</style>" + titled(8, 2000), "Lesson 0",
       nullptr},
      {"a hundred attr() of 16 KB titles over 64 paragraphs",
       "<style>p::before{content:" + repeated("attr(title) ", 100) + "}</style>" + titled(64, 2000), "Lesson 0",
       nullptr},
      {"a thousand attr() of one 16 KB word", "<style>p::before{content:" + repeated("attr(x) ", 1000) +
                                                  "}</style><p x='" + std::string(16000, 'w') + "'>Lesson one</p>",
       "Lesson one", "www"},
      {"a selector of many compounds in at-rules nested past the depth read",
       "<style>" + repeated("@media screen{", 18) + manyCompounds() + "{color:blue}" + std::string(18, '}') +
           "</style><p>Lesson one</p>",
       "Lesson one", nullptr},
      {"500 selectors of 60 compounds in one list",
       "<style>" + selectorList(500, 60, ",") + "p{color:red}</style>" + paragraphs(8), "Lesson 0", nullptr},
      {"5,000 rules of 12 compounds",
       "<style>" + selectorList(5000, 12, "{color:red}") + "</style>" + paragraphs(8), "Lesson 0", nullptr},
      {"ten var() at each level, declared before the names they use",
       "<style>" + tenfold() + " p::before{content:var(--a)}</style>" + paragraphs(64), "Lesson 0", "ab cd"},
      // A value still naming others once its own var() are in place was handed to the engine, which
      // put those in place a name at a time, each over the whole value grown so far.
      {"ten var() at each level, declared before the names they use, in a plain property",
       "<style>" + tenfold() + " p{margin-left:var(--a)}</style>" + paragraphs(64), "Lesson 0", nullptr},
      {"ten var() at each level, declared before the names they use, in generated content's unknown property",
       "<style>" + tenfold() + " p::before{ntent:var(--a)}</style>" + paragraphs(64), "Lesson 0", "ab cd"},
  };
}

TEST(PageHostileStyleTest, EveryHostilePageEndsAndShowsWhatItHas) {
  pf_test::ChildProcess child("PageHostileStyleChild.ReadsEveryHostilePage", {{kChildRole, "1"}});
  ASSERT_TRUE(child.started());
  // Each page is bound in the child by its CPU time: this wait only catches a child stalled outright.
  EXPECT_EQ(child.waitExit(600), 0) << "a page did not end, or was not read as it should be";
}

// A page read and laid out within a bound on its CPU time: past it the child ends, naming the page.
std::unique_ptr<pf::PageDocument> readWithin(const char* what, const std::string& html,
                                             std::map<std::string, std::string> sheets, const pf::PageLimits& limits) {
  pf_test::PageBudgetWatch watch(what, pf_test::PageBudgetWatch::allowance(limits.layoutSeconds, 1));
  auto document =
      std::make_unique<pf::PageDocument>(pf::PageSource::read(html, limits), kBaseUrl, std::move(sheets), limits);
  document->layOut(320, 480);
  return document;
}

TEST(PageHostileStyleChild, ReadsEveryHostilePage) {
  if (!std::getenv(kChildRole)) GTEST_SKIP() << "runs only as the child of EveryHostilePageEndsAndShowsWhatItHas";
  for (const auto& page : endingPages()) {
    SCOPED_TRACE(page.what);
    // Within work linear in the page's size: a pass that does more for each byte (a cycle check going
    // over every declaration for each) runs out of it and cuts the page.
    pf::PageLimits limits;
    limits.maxWork = 64 * page.html.size() + 4'000'000;
    const auto document = readWithin(page.what, page.html, page.sheets, limits);
    EXPECT_FALSE(document->cutShort());
    EXPECT_NE(document->text().find("Lesson one"), std::string::npos) << document->text().substr(0, 200);
    for (const auto& [selector, x] : page.placed) {
      const auto boxes = document->boxesOf(selector);
      ASSERT_EQ(boxes.size(), 1u) << selector;
      EXPECT_EQ(boxes[0].minX(), x) << selector << ": the rules after the hostile text apply";
    }
  }
  pf::PageLimits limits;
  // What the reading may make: the text shown is within it. The cut comes from that bound, not from
  // the time, which a loaded machine spends sooner.
  limits.maxReadingBytes = 1 << 20;
  const std::string note = pf::PageDocument::kCutShortNote;
  for (const auto& page : cutPages()) {
    SCOPED_TRACE(page.what);
    const auto document = readWithin(page.what, page.html, {}, limits);
    EXPECT_TRUE(document->cutShort());
    const std::string text = document->text();
    EXPECT_EQ(text.rfind(page.first, 0), 0u) << text.substr(0, 200);
    EXPECT_TRUE(text.size() > note.size() && text.compare(text.size() - note.size(), note.size(), note) == 0);
    EXPECT_LT(text.size(), page.html.size() + limits.maxReadingBytes);
    if (page.leftOut) EXPECT_EQ(text.find(page.leftOut), std::string::npos);
    // What was left out takes no room: the note follows what is shown.
    const auto lines = static_cast<double>(std::count(text.begin(), text.end(), '\n') + 1);
    EXPECT_GT(document->size().height, 0);
    EXPECT_LT(document->size().height, 100 * lines) << lines << " lines shown";
  }
}

}  // namespace page_hostile_style_test

namespace page_hostile_style_test {

std::size_t wordCount(const std::string& text, const std::string& word) {
  std::size_t count = 0;
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size())) ++count;
  return count;
}

// Generated content is counted only until it is past what an element may take: a 196 KB value on
// each of 64 paragraphs costs the reading a part of it, not all of it, and every paragraph is read.
// Bound by work, not time, so a loaded machine reads it the same.
TEST(PageHostileStyleTest, GeneratedContentIsCountedNoFurtherThanItsBound) {
  std::string css = ":root{--v0:\"ab cd \";";
  for (int level = 1; level <= 15; ++level)
    css += "--v" + std::to_string(level) + ":var(--v" + std::to_string(level - 1) + ") var(--v" +
           std::to_string(level - 1) + ");";
  const std::string html = "<style>" + css + "} p::before{content:var(--v15)}</style>" + paragraphs(64);
  pf::PageLimits limits;
  limits.layoutSeconds = 600;
  limits.maxWork = 3'500'000;
  pf::PageDocument document(pf::PageSource::read(html, limits), kBaseUrl, {}, limits);
  document.layOut(320, 480);
  const std::string text = document.text();
  EXPECT_TRUE(document.cutShort());
  EXPECT_EQ(text.find("ab cd"), std::string::npos);
  EXPECT_NE(text.find("Lesson 63"), std::string::npos) << text.substr(0, 300);
}

// The page's generated words are one total, counted down by every element that makes some: past
// it, the rules making more do not apply and the page is cut short.
TEST(PageHostileStyleTest, GeneratedWordsAreBoundedForTheWholePage) {
  pf::PageLimits limits;
  limits.maxWords = 2000;
  std::string html = "<style>p::before{content:\"gen gen gen gen gen gen gen gen gen gen \"}</style>";
  for (int i = 0; i < 500; ++i) html += "<p>x</p>";
  pf::PageDocument document(pf::PageSource::read(html, limits), kBaseUrl, {}, limits);
  document.layOut(320, 480);
  const std::string text = document.text();
  EXPECT_TRUE(document.cutShort());
  EXPECT_LE(wordCount(text, "gen"), limits.maxWords);
  EXPECT_GT(wordCount(text, "gen"), limits.maxWords / 2) << "generated content within the bound is made";
  EXPECT_EQ(wordCount(text, "x"), 500u);
}

// Matching an element's rules stops as soon as the reading's work is spent, not when the element
// is done: the element the budget ran out in is left out. Its rules (descendants over deep nesting)
// would match far past the budget. Counted in work the test sets, not in time.
TEST(PageHostileStyleTest, MatchingStopsWithinTheElementThatSpendsTheBudget) {
  pf::PageLimits limits;
  limits.layoutSeconds = 1000;
  limits.maxWork = 200'000;
  std::string css;
  for (int rule = 0; rule < 40; ++rule) css += ".nothere" + std::to_string(rule) + " div div div div p{color:red}";
  std::string html = "<style>" + css + "</style><p>Lesson one</p>";
  for (int i = 0; i < 30; ++i) html += "<div>";
  html += "<p>deep</p>";
  pf::PageDocument document(pf::PageSource::read(html, limits), kBaseUrl, {}, limits);
  document.layOut(320, 480);
  const std::string text = document.text();
  EXPECT_TRUE(document.cutShort());
  EXPECT_EQ(text.rfind("Lesson one", 0), 0u) << text;
  EXPECT_EQ(text.find("deep"), std::string::npos) << text;
}

}  // namespace page_hostile_style_test

namespace page_hostile_style_test {

constexpr char kPassRole[] = "PAGE_HOSTILE_STYLE_PASS";

// A pass over the page's text as a new one might be written: every pair of its bytes, which on a
// page of a few hundred KB never ends. Asking the budget (when given one) at every step, it ends with it.
std::size_t passOverPairs(const std::string& text, pf::PageLayoutBudget* budget) {
  std::size_t same = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
    for (std::size_t j = i + 1; j < text.size(); ++j) {
      if (budget && !budget->spend(1)) return same;
      same += text[i] == text[j];
    }
  return same;
}

// A pass that never asks the budget, fed a page that makes it work, is caught within seconds of CPU
// by the bound every hostile page is read within; the same pass asking the budget ends within it.
TEST(PageHostileStyleTest, APassThatIgnoresTheBudgetIsCaught) {
  for (const char* asks : {"0", "1"}) {
    SCOPED_TRACE(asks);
    pf_test::ChildProcess child("PageHostileStyleChild.RunsANewPass", {{kPassRole, asks}});
    ASSERT_TRUE(child.started());
    const int expected = std::string(asks) == "1" ? 0 : pf_test::PageBudgetWatch::kPassedBudget;
    EXPECT_EQ(child.waitExit(600), expected);
  }
}

TEST(PageHostileStyleChild, RunsANewPass) {
  const char* asks = std::getenv(kPassRole);
  if (!asks) GTEST_SKIP() << "runs only as the child of APassThatIgnoresTheBudgetIsCaught";
  pf::PageLimits limits;
  limits.layoutSeconds = 0.25;
  const std::string html = "<style>p{color:red}</style>" + paragraphs(20000);
  pf_test::PageBudgetWatch watch("a pass over every pair of the page's bytes",
                                 pf_test::PageBudgetWatch::allowance(limits.layoutSeconds, 1));
  pf::PageDocument document(pf::PageSource::read(html, limits), kBaseUrl, {}, limits);
  document.layOut(320, 480);
  pf::PageLayoutBudget budget;
  budget.startReading(limits.layoutSeconds, limits.maxWords, limits.maxWordsPerElement);
  passOverPairs(html, std::string(asks) == "1" ? &budget : nullptr);
}

}  // namespace page_hostile_style_test
