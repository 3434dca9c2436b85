#include "platform/web/PageText.h"

#include <gtest/gtest.h>

#include <string>

namespace page_text_test {

// Where no engine draws a page, its title, markup and text are read as a browser would show them:
// scripts, styles and hidden parts left out, white space folded, blocks on lines of their own.
TEST(PageTextTest, ATitleMarkupAndTextAsABrowserShowsThem) {
  const struct {
    const char* html;
    const char* title;
    const char* body;
    const char* text;
  } cases[] = {
      {"<title> 第一章 </title><body><p>a  b</p><p>c</p></body>", "第一章", "<p>a  b</p><p>c</p>", "a b\nc"},
      {"<p>x<script>var y = '<p>';</script><style>p{}</style><span hidden>h</span>z</p>", "",
       "<p>x<script>var y = '<p>';</script><style>p{}</style><span hidden>h</span>z</p>", "xz"},
      {"<p>&lt;b&gt; &amp; <font color=red>红</font></p>", "", "<p>&lt;b&gt; &amp; <font color=\"red\">红</font></p>",
       "<b> & 红"},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    const auto page = pf::PageText::read(c.html);
    EXPECT_EQ(page.title, c.title) << c.html;
    EXPECT_EQ(page.bodyHtml, c.body) << c.html;
    EXPECT_EQ(page.text, c.text) << c.html;
  }
}

// A page nested past what the parser takes is read as far as it goes, never without end.
TEST(PageTextTest, DeepNestingIsReadWithoutRunningOutOfStack) {
  std::string html;
  for (int i = 0; i < 100000; ++i) html += "<div>";
  html += "deep";
  const auto page = pf::PageText::read(html);
  EXPECT_LE(page.text.size(), 4u);
}

}  // namespace page_text_test
