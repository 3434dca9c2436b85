// Pages whose markup, long words or pictures held the reader for seconds to minutes, in gigabytes, or
// crashed it: each must end with its text shown, and say it is cut where it is. They are read in a
// child process of their own that must end within a bound, so a page that never ends fails the test
// rather than holding it, and one that crashes fails it rather than ending the test program.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/web/PageDocument.h"
#include "platform/web/PageSvg.h"
#include "tests/support/ChildProcess.h"

namespace page_hostile_markup_test {

constexpr char kChildRole[] = "PAGE_HOSTILE_MARKUP_CHILD";
constexpr char kBaseUrl[] = "http://127.0.0.1/lecture/page.html";

struct HostilePage {
  const char* what;
  std::string html;
  // SVG files the page shows, by address.
  std::map<std::string, std::string> pictures;
  // Whether the page ends with the cut note.
  bool cut;
  // Text the page shows last (before the note).
  const char* last = "Lesson one";
  double layoutSeconds = 3;
};

std::string repeated(const std::string& text, std::size_t times) {
  std::string all;
  all.reserve(text.size() * times);
  for (std::size_t i = 0; i < times; ++i) all += text;
  return all;
}

std::string svgFile(const std::string& root, const std::string& content) {
  return "<svg xmlns='http://www.w3.org/2000/svg' " + root + ">" + content + "</svg>";
}

std::string nested(int levels, const std::string& open, const std::string& close) {
  std::string html = "<p>Lesson one</p>";
  for (int i = 0; i < levels; ++i) html += open;
  html += "inner";
  for (int i = 0; i < levels; ++i) html += close;
  return html;
}

std::vector<HostilePage> hostilePages() {
  const std::string lesson = "<p>Lesson one</p>";
  const std::string picture = "<img src='/img/p.svg' alt='a picture'>";
  const std::string oneMegabyteText = "<text x='1' y='20'>" + repeated("word ", 200'000) + "</text>";
  const std::string turbulence =
      "<filter id='f'><feTurbulence baseFrequency='0.05' numOctaves='1e9'/></filter>"
      "<rect width='300' height='300' filter='url(#f)'/>";
  std::string attributes;
  for (int i = 0; i < 100'000; ++i) attributes += " a" + std::to_string(i) + "=x";
  return {
      {"an SVG file whose root width is a long run of blanks", lesson + picture,
       {{"http://127.0.0.1/img/p.svg", svgFile("width='" + std::string(100'000, ' ') + "1rem' height='10'", "")}},
       false},
      {"an SVG file whose root width is a long run of digits", lesson + picture,
       {{"http://127.0.0.1/img/p.svg", svgFile("width='" + std::string(100'000, '7') + "' height='10'", "")}},
       false},
      {"an SVG file of a megabyte of text", lesson + picture,
       {{"http://127.0.0.1/img/p.svg", svgFile("width='200' height='100'", oneMegabyteText)}}, false},
      {"an inline SVG of a megabyte of text",
       lesson + "<svg width='200' height='100'>" + oneMegabyteText + "</svg><p>Lesson two</p>", {}, false,
       "Lesson two"},
      {"an SVG file of a billion octaves", lesson + picture,
       {{"http://127.0.0.1/img/p.svg", svgFile("width='300' height='300'", turbulence)}}, false},
      {"an inline SVG of a billion octaves",
       lesson + "<svg width='300' height='300'>" + turbulence + "</svg><p>Lesson two</p>", {}, false, "Lesson two"},
      {"a paragraph of 100,000 attributes", "<p" + attributes + ">Lesson one</p>", {}, false},
      {"a word of 7.5 MB", lesson + "<p>" + std::string(7'500'000, 'a') + "</p>", {}, true, "aaaa"},
      {"a preformatted line of 7 MB", lesson + "<pre>" + std::string(7'000'000, 'x') + "</pre>", {}, true, "xxxx"},
      {"a word of 200,000 letters broken anywhere",
       lesson + "<p style='word-break:break-all'>" + std::string(200'000, 'a') + "</p>", {}, true, "aaaa"},
      // Words within their bound, far more of them to break than a layout has time for: the breaking
      // asks the budget, and the page is cut.
      {"long words broken anywhere past the layout's time",
       lesson + "<p style='word-break:break-all'>" + repeated(std::string(60'000, 'a') + " ", 16) + "</p>", {}, true,
       "aaaa", 0.2},
      {"floats nested after text", nested(16, "text <div style='float:left'>", "</div>"), {}, false, "inner"},
      {"tables nested in header cells", nested(10, "<table><thead><tr><td>cell ", "</td></tr></thead></table>"), {},
       false, "inner"},
  };
}

double threadCpu() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

TEST(PageHostileMarkupTest, EveryHostilePageEndsAndShowsWhatItHas) {
  pf_test::ChildProcess child("PageHostileMarkupChild.ReadsEveryHostilePage", {{kChildRole, "1"}});
  ASSERT_TRUE(child.started());
  // Far more than a loaded machine takes for the whole table in the sanitizer build.
  EXPECT_EQ(child.waitExit(600), 0) << "a page did not end, crashed, or was not read as it should be";
}

TEST(PageHostileMarkupChild, ReadsEveryHostilePage) {
  if (!std::getenv(kChildRole)) GTEST_SKIP() << "runs only as the child of EveryHostilePageEndsAndShowsWhatItHas";
  const std::string note = pf::PageDocument::kCutShortNote;
  for (const auto& page : hostilePages()) {
    SCOPED_TRACE(page.what);
    pf::PageLimits limits;
    limits.layoutSeconds = page.layoutSeconds;
    const double before = threadCpu();
    pf::PageDocument document(pf::PageSource::read(page.html, limits), kBaseUrl, {}, limits);
    document.layOut(320, 480);
    for (const auto& url : document.takeWantedPictures()) {
      const auto svg = page.pictures.find(url);
      document.setPicture(url, svg == page.pictures.end() ? nullptr : pf::PageSvg::picture(svg->second, 2));
    }
    document.layOut(320, 480);
    // Minutes before; a page within its bounds takes seconds in the sanitizer build.
    EXPECT_LT(threadCpu() - before, 60);
    EXPECT_EQ(document.cutShort(), page.cut);
    std::string text = document.text();
    EXPECT_EQ(text.rfind("Lesson one", 0), 0u) << text.substr(0, 100);
    const bool noted = text.size() > note.size() && text.compare(text.size() - note.size(), note.size(), note) == 0;
    EXPECT_EQ(noted, page.cut);
    if (noted) text.resize(text.size() - note.size());
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    const std::string last = page.last;
    EXPECT_TRUE(text.size() >= last.size() && text.compare(text.size() - last.size(), last.size(), last) == 0)
        << text.substr(text.size() - std::min<std::size_t>(text.size(), 100));
  }
}

}  // namespace page_hostile_markup_test
