#include "platform/web/PageStyleText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/web/PageDocument.h"
#include "platform/web/PageResources.h"
#include "platform/web/PageSelectorNames.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/ThreadCpuTime.h"

namespace {

struct StyledPage {
  std::unique_ptr<pf::PageDocument> page;
  std::shared_ptr<pf::Bitmap> drawn;
};

StyledPage styledPage(const std::string& html, std::map<std::string, std::string> sheets = {}) {
  StyledPage styled;
  styled.page = std::make_unique<pf::PageDocument>(pf::PageSource::read(html),
                                                   "http://127.0.0.1/lecture/page.html", std::move(sheets));
  styled.page->layOut(320, 480);
  styled.drawn = pf::Bitmap::create(320, 480);
  pf::GraphicsContext context(styled.drawn, 1);
  styled.page->draw(context, pf::Rect(0, 0, 320, 480));
  return styled;
}

// How many pixels of the element's first 80 pixels of text are red, and how many dark.
std::pair<int, int> styledInk(const StyledPage& styled, const std::string& selector) {
  const auto boxes = styled.page->boxesOf(selector);
  EXPECT_EQ(boxes.size(), 1u) << selector;
  if (boxes.empty()) return {0, 0};
  int red = 0, dark = 0;
  for (int y = static_cast<int>(boxes[0].minY()); y < boxes[0].maxY(); ++y) {
    for (int x = static_cast<int>(boxes[0].minX()); x < boxes[0].minX() + 80; ++x) {
      const auto pixel = styled.drawn->pixel(x, y);
      if (pixel.alpha < 200) continue;
      if (pixel.red > 150 && pixel.green < 80 && pixel.blue < 80)
        ++red;
      else if (pixel.red < 80 && pixel.green < 80 && pixel.blue < 80)
        ++dark;
    }
  }
  return {red, dark};
}

// The app is light and held in the hand: a page's dark-scheme rules do not apply (they painted the
// page black), its light ones do, and so on for the features the layout engine does not know, which
// it took as all true. A media attribute of a <style> now counts too.
TEST(PageStyleTextTest, MediaFeaturesAreAnsweredAsALightTouchScreen) {
  const struct {
    std::string html;
    bool applies;
  } cases[] = {
      {"<style>@media (prefers-color-scheme: dark) { html { background: #000 } }</style>", false},
      {"<style>@media screen and (PREFERS-COLOR-SCHEME:dark) { html { background: #000 } }</style>", false},
      {"<style>@media (prefers-color-scheme: light) { html { background: #000 } }</style>", true},
      {"<style>@media (prefers-color-scheme) { html { background: #000 } }</style>", true},
      {"<style>@media (prefers-reduced-motion: reduce) { html { background: #000 } }</style>", false},
      {"<style>@media (hover: hover), (pointer: fine) { html { background: #000 } }</style>", false},
      {"<style>@media (pointer: coarse) { html { background: #000 } }</style>", true},
      {"<style>@media (no-such-feature: 1) { html { background: #000 } }</style>", false},
      {"<style>@media (min-width: 100px) and (max-width: 400px) { html { background: #000 } }</style>", true},
      {"<style media='(prefers-color-scheme: dark)'>html { background: #000 }</style>", false},
      {"<style media=print>html { background: #000 }</style>", false},
      {"<style media='screen and (prefers-color-scheme: light)'>html { background: #000 }</style>", true},
      {"<link rel=stylesheet href=dark.css media='(prefers-color-scheme: dark)'>", false},
      {"<link rel=stylesheet href=dark.css media='(prefers-color-scheme: light)'>", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.html);
    const auto styled = styledPage(c.html + "<p id=p>Some words</p>",
                                   {{"http://127.0.0.1/lecture/dark.css", "html { background: #000 }"}});
    const auto corner = styled.drawn->pixel(300, 460);
    EXPECT_EQ(corner.alpha == 255 && corner.red < 20, c.applies)
        << "the sampled pixel is " << int(corner.red) << "," << int(corner.alpha);
  }
}

// Text coloured through custom properties shows in its colour: inherited from the root, declared
// on the same element by a rule of higher specificity or a later one, through a
// var()'s fallback (the layout engine knows none), whatever the case of the name, declared after its
// use in the same block, in a style attribute or a linked sheet. Quoted and commented braces do not
// upset the rules after them.
TEST(PageStyleTextTest, CustomPropertiesColourTheText) {
  const std::string pages[] = {
      "<style>html { --fg: #c00 } body { color: var(--fg) }</style>",
      "<style>:root { --fg: #c00 } html { color: var(--fg) }</style>",
      "<style>body { color: var(--fg) } body { --fg: #c00 }</style>",
      "<style>@media (max-width: 400px) { :root { --fg: #c00 } } @media (min-width: 401px) { :root { --fg: "
      "#00c } } body { color: var(--fg) }</style>",
      "<style>:root { --fg: #c00 } @media (prefers-color-scheme: dark) { :root { --fg: #000 } } body { "
      "color: var(--fg) }</style>",
      "<style>html { --fg: #c00 } body { color: var(--fg, blue) }</style>",
      "<style>body { color: var(--undeclared, #c00) }</style>",
      "<style>body { color: var(--a, var(--b, #c00)) }</style>",
      "<style>html { --Main-Fg: #c00 } body { color: var(--Main-Fg) }</style>",
      "<style>body { color: var(--fg); --fg: #c00 }</style>",
      "<style>p { font-family: \"a}{;b\" /* } */ } html { --fg: #c00 } body { color: var(--fg) }</style>",
      "<body style='color: var(--fg, #c00)'>",
      "<link rel=stylesheet href=vars.css>",
  };
  for (const auto& html : pages) {
    SCOPED_TRACE(html);
    const auto styled =
        styledPage(html + "<p id=p>XXXXXXXXXX</p>",
                   {{"http://127.0.0.1/lecture/vars.css", "body { color: VAR(--Fg, #c00) }"}});
    const auto [red, dark] = styledInk(styled, "#p");
    EXPECT_GT(red, 100);
    EXPECT_EQ(dark, 0);
  }
  // A custom property under a media query follows the width the page is laid out at.
  const auto styled = styledPage(
      "<style>@media (min-width: 500px) { :root { --fg: #c00 } } body { color: var(--fg, #000) }</style><p "
      "id=p>XXXXXXXXXX</p>");
  EXPECT_EQ(styledInk(styled, "#p").first, 0);
  styled.page->layOut(600, 480);
  pf::GraphicsContext context(styled.drawn, 1);
  styled.page->draw(context, pf::Rect(0, 0, 320, 480));
  EXPECT_GT(styledInk(styled, "#p").first, 100);
}

// A var() takes what the element holds once all its rules apply: a custom property declared under
// @media by a rule of higher specificity than the one using it, or only in the element's style
// attribute, over what the root declares; each var() its own fallback; a name declared nowhere and
// without a fallback leaves the inherited colour (not black) and no background.
TEST(PageStyleTextTest, CustomPropertiesTakeWhatTheElementHoldsOnceAllRulesApply) {
  const struct {
    const char* what;
    std::string html;
  } cases[] = {
      {"under @media, more specific",
       "<style>:root { --fg: #000 } @media (min-width: 100px) { p.x { --fg: #c00 } } p { color: var(--fg) "
       "}</style>"
       "<p id=p class=x>XXXXXXXXXX</p>"},
      {"in the style attribute only",
       "<style>:root { --fg: #000 } p { color: var(--fg) }</style><p id=p style='--fg: #c00'>XXXXXXXXXX</p>"},
      {"declared nowhere",
       "<style>p { color: var(--nope); background-color: var(--nope) }</style>"
       "<div style='color: #c00'><p id=p>XXXXXXXXXX</p></div>"},
      {"fallbacks of one name",
       "<style>.other { color: var(--theme, #000) } p { color: var(--theme, #c00) }</style>"
       "<div class=other>o</div><p id=p>XXXXXXXXXX</p>"},
      {"declared elsewhere, a fallback here",
       "<style>.other { --theme: #000 } p { color: var(--theme, #c00) }</style>"
       "<div class=other>o</div><p id=p>XXXXXXXXXX</p>"},
      {"a fallback in a shorthand",
       "<style>p { border-left: 40px solid var(--edge, #c00); color: #c00 }</style><p id=p>XXXXXXXXXX</p>"},
      // A custom property's var() take what is there where it is declared, not where it is read.
      {"declared before the name it uses, which a parent sets again",
       "<style>:root { --fg: var(--base); --base: #c00 } div { --base: #000 } p { color: var(--fg) }</style>"
       "<div><p id=p>XXXXXXXXXX</p></div>"},
      {"declared before the name it uses, which is declared nowhere",
       "<style>:root { --fg: var(--none) } p { color: var(--fg) }</style>"
       "<div style='color: #c00'><p id=p>XXXXXXXXXX</p></div>"},
      {"in a style attribute, naming one declared after it",
       "<style>p { color: var(--fg) }</style>"
       "<div style='--fg: var(--base); --base: #c00'><p id=p style='--base: #000'>XXXXXXXXXX</p></div>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto styled = styledPage(c.html);
    const auto [red, dark] = styledInk(styled, "#p");
    EXPECT_GT(red, 100);
    EXPECT_EQ(dark, 0);
  }
}

// The process's resident memory at its highest since the last reset, in kilobytes.
long sheetsPeakKilobytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

// ":root{--v0:red; --v1:var(--v0) var(--v0); ...}": each level's value is twice the one before.
std::string sheetsDoubledVariables(int levels, const std::string& first) {
  std::string css = ":root{--v0:" + first + ";";
  for (int i = 1; i <= levels; ++i) {
    const std::string before = "var(--v" + std::to_string(i - 1) + ")";
    css += "--v" + std::to_string(i) + ":" + before + " " + before + ";";
  }
  return css + "}";
}

// A value that doubles at every level is cut off where it would pass what a browser lets a value
// grow to: the variable is then invalid, so a var() of it takes its fallback, or the property is
// inherited; the page is laid out within its budget and little memory, whatever property reads the
// variable. Values that only name each other, however deeply, are whole.
TEST(PageStyleTextTest, CustomPropertiesThatDoubleAtEveryLevelAreCutOff) {
  std::string chain = ":root{--c0:#c00;";
  for (int i = 1; i <= 40; ++i)
    chain += "--c" + std::to_string(i) + ":var(--c" + std::to_string(i - 1) + ");";
  chain += "}";
  const struct {
    const char* what;
    std::string css;
  } cases[] = {
      {"a fallback taken", sheetsDoubledVariables(22, "#000") + "p{color:var(--v22, #c00)}"},
      {"inherited", sheetsDoubledVariables(22, "#000") + "p{color:var(--v22)}"},
      {"in a font family", sheetsDoubledVariables(22, "serif") + "p{font-family:var(--v22);color:#c00}"},
      {"in a shorthand",
       sheetsDoubledVariables(22, "#000") + "p{border-left:40px solid var(--v22);color:#c00}"},
      {"in generated content",
       sheetsDoubledVariables(22, "'ab'") + "p::before{content:var(--v22)}p{color:#c00}"},
      {"forty levels naming the one before", chain + "p{color:var(--c40)}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string html =
        "<style>" + c.css + "</style><div style='color:#c00'><p id=p>XXXXXXXXXX</p></div>";
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = sheetsPeakKilobytes();
    const auto styled = styledPage(html);
    const long megabytes = (sheetsPeakKilobytes() - before) / 1024;
    const auto [red, dark] = styledInk(styled, "#p");
    EXPECT_GT(red, 100);
    EXPECT_EQ(dark, 0);
    EXPECT_FALSE(styled.page->cutShort());
    EXPECT_LT(megabytes, 100);
  }
}

// "--a0:var(--v16);--a1:var(--v16);...": `count` values of about 330 KB each once put in place.
std::string sheetsManyLargeValues(int count) {
  std::string css;
  for (int i = 0; i < count; ++i) css += "--a" + std::to_string(i) + ":var(--v16);";
  return css;
}

// Values each within what one may grow to are bounded together too: past the sum the rest are
// invalid, wherever they are declared, and the page is made within little memory. (Without the sum,
// 600 values of about 330 KB are put in place on every element that declares them.)
TEST(PageStyleTextTest, CustomPropertiesAreBoundedTogether) {
  const std::string chain = sheetsDoubledVariables(16, "'ab'");
  const std::string many = sheetsManyLargeValues(600);
  const struct {
    const char* what;
    std::string css, markup;
  } cases[] = {
      {"in a rule", chain + ":root{" + many + "}", "<div style='color:#c00'>"},
      {"in @media", chain + "@media (min-width: 1px) { :root{" + many + "} }", "<div style='color:#c00'>"},
      {"in a style attribute", chain, "<div style='color:#c00;" + many + "'>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string html = "<style>" + c.css + " p{color:var(--a599, #c00)}</style>" + c.markup +
                             "<p id=p>XXXXXXXXXX</p></div>";
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = sheetsPeakKilobytes();
    const auto styled = styledPage(html);
    const long megabytes = (sheetsPeakKilobytes() - before) / 1024;
    const auto [red, dark] = styledInk(styled, "#p");
    EXPECT_GT(red, 100);
    EXPECT_LT(megabytes, 100);
  }
}

// A lecture read from a folder of its own as the web view reads it, its linked and imported sheets
// fetched from beside it, laid out at 500 px: the text a learner sees.
std::string sheetsShownText(const std::map<std::string, std::string>& files, const std::string& html,
                            const pf::PageLimits& limits) {
  const pf_test::TemporaryFolder scratch;
  const std::filesystem::path folder = scratch.path();
  for (const auto& [name, text] : files) std::ofstream(folder / name) << text;
  const std::string url = "file://" + (folder / "page.html").string();
  const auto source = pf::PageSource::read(html, limits);
  bool leftOut = false;
  auto sheets = pf::PageResources::fetchStyleSheets(url, source.styleSheetLinks, source.styleSheetTexts,
                                                    limits, "UTF-8", &leftOut);
  // As the web view marks it.
  pf::PageSource shown = source;
  shown.cutShort = shown.cutShort || leftOut;
  pf::PageDocument page(shown, url, std::move(sheets), limits);
  page.layOut(500, 900);
  return page.text();
}

// "p{&&&&&&&&{&&&&&&&&{...}}}": each level's selector is eight of the one above.
std::string sheetsDoubledAmpersands(int levels) {
  std::string css = "p{";
  for (int i = 1; i < levels; ++i) css += "&&&&&&&&{";
  return css + "color:red" + std::string(static_cast<std::size_t>(levels), '}');
}

// "a,b{a,b{...}}": each level's list is twice the one above.
std::string sheetsNestedLists(int levels) {
  std::string css;
  for (int i = 0; i < levels; ++i) css += "a,b{";
  return css + "color:red" + std::string(static_cast<std::size_t>(levels), '}');
}

// A sheet of about that many bytes whose rules change nothing.
std::string sheetsPadding(std::size_t bytes) {
  std::string css;
  while (css.size() < bytes) css += ".pad { margin: 0 }\n";
  return css;
}

// A page linking `count` plugin sheets and its theme last, which hides ".desk".
std::pair<std::map<std::string, std::string>, std::string> sheetsPluginsAndTheme(std::size_t count) {
  std::map<std::string, std::string> files{{"theme.css", ".desk { display: none }"}};
  std::string links;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string name = "plugin" + std::to_string(i);
    files[name + ".css"] = "." + name + " { color: red }";
    links += "<link rel=stylesheet href=" + name + ".css>";
  }
  return {files, links + "<link rel=stylesheet href=theme.css>"};
}

// Each page's sheets hide some of its words and show others at 500 px, as a browser does: a comment
// is white space wherever it stands, a nested @media applies as its query says, nesting that would
// unfold past the bounds is left out with the page saying it is cut short, the rules after it kept,
// and a linked sheet or a style element past the bound of bytes is left out, the others kept, with the
// page saying it is cut short.
TEST(PageStyleTextTest, SheetsHideAndShowWhatTheySayAt500Px) {
  const std::size_t bound = pf::PageLimits().maxStyleBytes;
  const std::size_t count = pf::PageLimits().maxStyleSheets;
  const auto [nineteenFiles, nineteenLinks] = sheetsPluginsAndTheme(19);
  const auto [fortyFiles, fortyLinks] = sheetsPluginsAndTheme(39);
  const auto [pastFiles, pastLinks] = sheetsPluginsAndTheme(count);
  std::string emptyStyles;
  for (std::size_t i = 0; i <= count; ++i) emptyStyles += "<style>\n</style>";
  const struct {
    const char* what;
    std::map<std::string, std::string> files;
    std::string css;
    std::vector<std::string> shown, hidden;
    bool cut = false;
    // Markup before the <style>: the sheets the page links.
    std::string links = "";
  } cases[] = {
      {"a comment before @media",
       {},
       ".phone { display: none } /* phones */ @media screen and (max-width: 600px) { .desk { display: none } "
       ".phone { display: block } }",
       {"PHONE"},
       {"DESK"}},
      {"comments inside the prelude",
       {},
       "@media /* small */ screen and/**/(max-width: 600px) /* ! */ { .desk { display: none } }",
       {"PHONE"},
       {"DESK"}},
      {"a comment before a nested @media",
       {},
       ".desk { color: red; /* phones */ @media (max-width: 600px) { display: none } }",
       {"PHONE"},
       {"DESK"}},
      {"a comment before a nested rule",
       {},
       "body { /* the menu */ & .desk { display: none } }",
       {"PHONE"},
       {"DESK"}},
      {"a comment between rules",
       {},
       ".x { color: red } /* desk */ .desk { display: none }",
       {"PHONE"},
       {"DESK"}},
      {"a comment before @import",
       {{"hide.css", ".desk { display: none }"}},
       "/* base */ @import 'hide.css';",
       {"PHONE"},
       {"DESK"}},
      {"a comment inside a compound selector",
       {},
       "p/* x */.desk, .x/**/.y { display: none }",
       {"PHONE"},
       {"DESK"}},
      {"\"/*\" in an unquoted address",
       {},
       ".x { background: url(img/*x*/a.png) } .y { background: url(a/*b.png) } .desk { display: none }",
       {"PHONE"},
       {"DESK"}},
      {"\"/*\" in a string",
       {},
       "p::before { content: \"/*\" } .desk { display: none }",
       {"/*PHONE"},
       {"DESK"}},
      {"@import in a comment",
       {{"big.css", sheetsPadding(bound * 3 / 4)},
        {"theme.css", sheetsPadding(bound / 2) + ".desk { display: none }"}},
       "/* @import 'big.css'; */ @import 'theme.css';",
       {"PHONE"},
       {"DESK"}},
      {"an escaped space ending a selector",
       {},
       ".desk\\ { display: none } .note\\ , .phone { display: none }",
       {"DESK", "NOTE"},
       {"PHONE"}},
      {"an escaped space ending a value",
       {},
       ":root { --font: x\\ ; --hide: none } .desk { display: var(--hide) }",
       {"PHONE"},
       {"DESK"}},
      {"a name glued to \"&\"",
       {},
       ".ph { &one { display: none } } body { & .desk { display: none } }",
       {"PHONE"},
       {"DESK"}},
      {"a backslash outside a string",
       {},
       "p { font-family: a\\'b }\n@media (prefers-color-scheme: light) { .desk { display: none } }",
       {"PHONE"},
       {"DESK"}},
      {"\"&\" doubled at every level",
       {},
       sheetsDoubledAmpersands(9) + " .desk { display: none }",
       {"PHONE"},
       {"DESK"},
       true},
      {"selector lists nested",
       {},
       sheetsNestedLists(17) + " .desk { display: none }",
       {"PHONE"},
       {"DESK"},
       true},
      {"a nested @media whose query never matches",
       {},
       ".desk { @media (prefers-color-scheme: dark) { display: none } } "
       ".phone { @media (max-width: 600px) { display: none } }",
       {"DESK"},
       {"PHONE"}},
      {"a framework past the bound before the theme",
       {{"framework.css", sheetsPadding(bound + 1) + ".phone { display: none }"},
        {"theme.css", ".desk { display: none }"}},
       "",
       {"PHONE"},
       {"DESK"},
       true,
       "<link rel=stylesheet href=framework.css><link rel=stylesheet href=theme.css>"},
      {"a sheet past what the first leaves",
       {{"a.css", sheetsPadding(bound * 3 / 4) + ".note { display: none }"},
        {"b.css", sheetsPadding(bound / 2) + ".phone { display: none }"},
        {"c.css", ".desk { display: none }"}},
       "",
       {"PHONE"},
       {"DESK", "NOTE"},
       true,
       "<link rel=stylesheet href=a.css><link rel=stylesheet href=b.css><link rel=stylesheet href=c.css>"},
      {"a comment inside @import's prelude",
       {{"theme.css", ".desk { display: none }"}},
       "@import /* theme */ url(theme.css);",
       {"PHONE"},
       {"DESK"}},
      {"a comment glued to @import",
       {{"theme.css", ".desk { display: none }"}},
       "@import/**/\"theme.css\";",
       {"PHONE"},
       {"DESK"}},
      {"comments around an imported string",
       {{"theme.css", ".desk { display: none }"}},
       "@import /* a */ 'theme.css' /* b */;",
       {"PHONE"},
       {"DESK"}},
      {"nineteen plugin sheets and the theme last", nineteenFiles, "", {"PHONE"}, {"DESK"}, false, nineteenLinks},
      {"thirty-nine plugin sheets and the theme last", fortyFiles, "", {"PHONE"}, {"DESK"}, false, fortyLinks},
      {"sheets past the count, the theme last", pastFiles, "", {"PHONE", "DESK"}, {}, true, pastLinks},
      {"more empty style elements than the count", {}, ".desk { display: none }", {"PHONE"}, {"DESK"}, false,
       emptyStyles},
      {"a style element past the bound before the theme's",
       {},
       "",
       {"PHONE"},
       {"DESK"},
       true,
       "<style>" + sheetsPadding(bound + 1) +
           ".phone { display: none }</style><style>.desk { display: none }</style>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string html = c.links + "<style>" + c.css +
                             "</style><p class=desk>DESK</p><p class=phone>PHONE</p><p class=note>NOTE</p>";
    const std::string text = sheetsShownText(c.files, html, pf::PageLimits());
    for (const auto& word : c.shown) EXPECT_NE(text.find(word), std::string::npos) << word << " in " << text;
    for (const auto& word : c.hidden) EXPECT_EQ(text.find(word), std::string::npos) << word << " in " << text;
    EXPECT_EQ(text.find(pf::PageDocument::kCutShortNote) != std::string::npos, c.cut) << text;
  }
}

// An escaped space ending a selector or a value is part of the name: the text handed on keeps it (in
// a selector as the space of a name, PageSelectorNames), or its backslash would escape the "{", ","
// or ";" after it.
TEST(PageStyleTextTest, AnEscapedSpaceEndingANameIsKept) {
  const std::string space = pf::PageSelectorNames::id(" ");
  const struct {
    std::string css, kept;
  } cases[] = {
      {".a\\ {color:red}", ".a" + space + "{"},
      {".a\\ , .b {color:red}", ".a" + space + ", .b{"},
      {".x { font-family: a\\ ; color: red }", "font-family: a\\ ;"},
      {".x { & .a\\  { color: red } }", ".x .a" + space + "{"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.css);
    pf::PageStyleText::CustomProperties custom;
    EXPECT_NE(pf::PageStyleText::sheet(c.css, custom).find(c.kept), std::string::npos);
  }
}

// A number past a million in a declaration is read as a million, as browsers clamp lengths: the layout
// engine holds lengths in ints, and a longer one wrapped round. Names, colours, strings, addresses and
// a stacking order are kept as written.
TEST(PageStyleTextTest, NumbersPastAMillionAreReadAsAMillion) {
  const struct {
    std::string css, kept;
  } cases[] = {
      {".x { line-height: " + std::string(100, '4') + " 20px }", "line-height: 1000000 20px"},
      {".x { margin: 0 -1e40px 2.5e7em 999999px }", "margin: 0 -1000000px 1000000em 999999px;"},
      {".x { width: 1e-400px; height: 12345678.9px }", "width: 1e-400px;height: 1000000px;"},
      {".x { color: #12345678; font-family: f12345678, \"F 12345678\" }",
       "color: #12345678;font-family: f12345678, \"F 12345678\";"},
      {".x { background: url(a/12345678.png) }", "url(a/12345678.png)"},
      {".x { z-index: 2147483647 }", "z-index: 2147483647"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.css);
    pf::PageStyleText::CustomProperties custom;
    const std::string sheet = pf::PageStyleText::sheet(c.css, custom);
    EXPECT_NE(sheet.find(c.kept), std::string::npos) << sheet;
  }
  pf::PageStyleText::CustomProperties custom;
  const std::string declared = pf::PageStyleText::declarations("--big: 1e9px; width: var(--big)", custom);
  EXPECT_NE(declared.find("--big: 1000000px;"), std::string::npos) << declared;
}

// Nesting unfolds within a small multiple of the sheet's size however it multiplies: "&" in "&",
// lists in lists, a long selector repeated into many nested @media or nested rules. The page holding
// the worst of them is laid out in well under a second and 100 MB (bounds generous for the sanitizers).
TEST(PageStyleTextTest, NestedSheetsUnfoldWithinASmallMultipleOfTheirSize) {
  std::string longList = "x0";
  for (int i = 1; i < 500; ++i) longList += ",x" + std::to_string(i);
  std::string manyMedia = longList + "{", manyNested = longList + "{";
  for (int i = 0; i < 500; ++i) manyMedia += "@media (min-width:1px){color:red}";
  for (int i = 0; i < 500; ++i) manyNested += "&{color:red}";
  const struct {
    const char* what;
    std::string css;
  } cases[] = {
      {"\"&\" doubled at every level", sheetsDoubledAmpersands(9)},
      {"selector lists nested", sheetsNestedLists(17)},
      {"a long list in many nested @media", manyMedia + "}"},
      {"a long list in many nested rules", manyNested + "}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pf::PageStyleText::CustomProperties custom;
    const std::string rules = pf::PageStyleText::sheet(c.css, custom);
    EXPECT_LE(rules.size(), 6 * c.css.size() + 1024);
    EXPECT_TRUE(custom.rulesLeftOut);
  }
  const std::string html =
      "<style>" + sheetsDoubledAmpersands(9) + "</style><p>Nine levels of ampersands</p>";
  std::ofstream("/proc/self/clear_refs") << "5";
  const long before = sheetsPeakKilobytes();
  const auto started = pf_test::threadCpuTime();
  pf::PageDocument page(pf::PageSource::read(html), "http://127.0.0.1/lecture/page.html");
  page.layOut(500, 900);
  const double seconds = std::chrono::duration<double>(pf_test::threadCpuTime() - started).count();
  const long megabytes = (sheetsPeakKilobytes() - before) / 1024;
  EXPECT_TRUE(page.cutShort());
  EXPECT_LT(seconds, 2);
  EXPECT_LT(megabytes, 200);
  std::printf("a %zu-byte page nested 9 deep: %.3f s of CPU, peak %ld MB above before\n", html.size(),
              seconds, megabytes);
}

// A name with characters escaped in the sheet is matched as a browser matches it: utility-class
// sheets write their responsive rules so. Each row hides its words and only them, as the reference
// browser draws the same page at 500 px.
TEST(PageStyleTextTest, EscapedNamesMatch) {
  const struct {
    std::string css;
    std::vector<std::string> hidden;
  } cases[] = {
      {"#a\\ b { display: none }", {"AB"}},
      {".md\\:hidden { display: none }", {"MD"}},
      {"@media (max-width: 600px) { .md\\:hidden { display: none } }", {"MD"}},
      {".w-1\\/2 { display: none }", {"HALF"}},
      {".x\\31 0 { display: none }", {"X10"}},
      {".\\31 0 { display: none }", {"TEN"}},
      {".\\4e2d\\6587 { display: none }", {"ZH"}},
      {".k.md\\:hidden, div > .w-1\\/2 { display: none }", {"MD", "HALF"}},
      {"div { & .md\\:hidden { display: none } }", {"MD"}},
      {"[id='a b'] { display: none }", {"AB"}},
      {"[id=\"a b\"] { display: none } .md\\:x { display: none }", {"AB"}},
      {"[class='md a'] { display: none }", {"PLAIN"}},
      {"[class=\"md a\"] { display: none }", {"PLAIN"}},
      {"p[class='md a'], [class='md:hidden k'] { display: none }", {"PLAIN", "MD"}},
      {"[CLASS='md a'], [class^='w-'] { display: none }", {"PLAIN", "HALF"}},
      {"[class] { display: none }", {"MD", "HALF", "X10", "TEN", "ZH", "PLAIN"}},
  };
  const std::vector<std::string> words = {"AB", "MD", "HALF", "X10", "TEN", "ZH", "PLAIN"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.css);
    const std::string html = "<style>" + c.css +
                             "</style><div><p id='a b'>AB</p><p class='md:hidden k'>MD</p><p class='w-1/2'>HALF</p>"
                             "<p class=x10>X10</p><p class=10>TEN</p><p class=中文>ZH</p><p class='md a'>PLAIN</p></div>";
    pf::PageDocument page(pf::PageSource::read(html), "http://127.0.0.1/lecture/page.html");
    page.layOut(500, 900);
    const std::string text = page.text();
    for (const auto& word : words) {
      const bool hidden = std::find(c.hidden.begin(), c.hidden.end(), word) != c.hidden.end();
      EXPECT_EQ(text.find(word) == std::string::npos, hidden) << word << " in " << text;
    }
  }
}

// A sheet's rules between "<!--" and "-->" apply, as in the reference browser: those marks are
// nothing where one of the sheet's own rules starts (a <style> with a media attribute or a linked
// sheet alike), and a rule after one inside a block still does not apply.
TEST(PageStyleTextTest, RulesWithinMarkupCommentMarksApply) {
  const struct {
    std::string head;
    std::vector<std::string> hidden;
  } cases[] = {
      {"<style><!--\n#a { display: none }\n--></style>", {"AAA"}},
      {"<style>--> <!-- #a { display: none } <!-- #b { display: none } --> --></style>", {"AAA", "BBB"}},
      {"<style>\n<!--\n#a { display: none }\n#b { display: none }\n-->\n</style>", {"AAA", "BBB"}},
      {"<style media=screen><!--\n#a { display: none }\n--></style>", {"AAA"}},
      {"<style>@media screen { <!-- #a { display: none } }</style>", {}},
      {"<style>@media screen { #a { display: none } <!-- #b { display: none } --> }</style>", {"AAA"}},
      {"<link rel=stylesheet href=marks.css>", {"AAA"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.head);
    pf::PageDocument page(pf::PageSource::read(c.head + "<p id=a>AAA</p><p id=b>BBB</p><p id=c>CCC</p>"),
                          "http://127.0.0.1/lecture/page.html",
                          {{"http://127.0.0.1/lecture/marks.css", "<!--\n#a { display: none }\n-->"}});
    page.layOut(320, 480);
    const std::string text = page.text();
    for (const std::string word : {"AAA", "BBB", "CCC"}) {
      const bool hidden = std::find(c.hidden.begin(), c.hidden.end(), word) != c.hidden.end();
      EXPECT_EQ(text.find(word) == std::string::npos, hidden) << word << " in " << text;
    }
  }
}

// Generated text is drawn as the reference browser draws it, whatever quotes, escapes, braces or
// comment marks its strings hold, and the rules after it still apply.
TEST(PageStyleTextTest, GeneratedTextIsDrawnAsWritten) {
  const struct {
    std::string content, drawn;
  } cases[] = {
      {"'*/'", "*/"},
      {"\"\\\"/*\"", "\"/*"},
      {"\"}\"", "}"},
      {"\"/*abc*/ \"", "/*abc*/ "},
      {"'a\"b'", "a\"b"},
      {"\"a\\\\b\"", "a\\b"},
      {"\"a\\x\"", "ax"},
      {"\"\\4e2d\\6587\"", "中文"},
      {"'{'", "{"},
      {"\"a\" \"}\" 'b'", "a}b"},
      {"\"a\\\nb\"", "ab"},
      {"\"\\2a abc\"", "*abc"},
      {"'it\\'s'", "it's"},
      {"\"\\7d\\7b\"", "}{"},
      {"'{ } a'", "{ } a"},
      {"\"C:\\\\\"", "C:\\"},
      {"'C:\\\\'", "C:\\"},
      {"\"a\\\\\\\\\"", "a\\\\"},
      {"\"\\\\\\\"\"", "\\\""},
      {"\"\\/*\"", "/*"},
      {"\"\\/\\*\"", "/*"},
      {"'a\\/*b'", "a/*b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    const std::string html = "<style>p.x::before { content: " + c.content +
                             " } .gone { display: none }</style><p class=x>X</p><p class=gone>GONE</p>";
    pf::PageDocument page(pf::PageSource::read(html), "http://127.0.0.1/lecture/page.html");
    page.layOut(500, 900);
    EXPECT_EQ(page.text(), c.drawn + "X");
  }
}

// A custom property whose value is a CSS-wide keyword: "initial" (given or inherited) leaves it
// without a value, so var() takes its fallback; "inherit", "unset" and "revert" take the parent's
// value, or none at the root. As the reference browser colours the same pages.
TEST(PageStyleTextTest, CustomPropertiesOfACssWideKeyword) {
  const struct {
    std::string css;
    bool fallback;
  } cases[] = {
      {"p { --x: inherit; color: var(--x, #c00) }", true},
      {"p { --x: initial; color: var(--x, #c00) }", true},
      {"p { --x: unset; color: var(--x, #c00) }", true},
      {"div { --x: #000 } p { --x: inherit; color: var(--x, #c00) }", false},
      {"div { --x: #000 } p { --x: initial; color: var(--x, #c00) }", true},
      {"div { --x: #000 } p { --x: unset; color: var(--x, #c00) }", false},
      {"div { --x: #000 } p { --x: revert; color: var(--x, #c00) }", false},
      {"div { --x: #000 } p { --x: INHERIT; color: var(--x, #c00) }", false},
      {"div { --x: #000 } p { --x: Initial ; color: var(--x, #c00) }", true},
      {":root { --x: #000 } div { --x: initial } p { color: var(--x, #c00) }", true},
      {":root { --x: #000 } div { --x: unset } p { color: var(--x, #c00) }", false},
      {"div { --x: #000 } @media (min-width: 1px) { p { --x: initial } } p { color: var(--x, #c00) }", true},
      {"div { --x: #000 }", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.css);
    const std::string html = "<style>" + c.css + "</style><div style='color:#c00'><p id=p>XXXXXXXXXX</p></div>";
    const auto [red, dark] = styledInk(styledPage(html), "#p");
    EXPECT_EQ(red > 100, c.fallback) << red;
    EXPECT_EQ(dark > 100, !c.fallback) << dark;
  }
}

}  // namespace
