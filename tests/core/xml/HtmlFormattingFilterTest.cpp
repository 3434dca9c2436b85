/*
 * Tests that the HTML filter keeps a short list of formatting tags, lower-cased and stripped of
 * attributes. Every other tag, quote and markup-looking character must come out as escaped text.
 * Each case is compared with its exact expected output and also scanned by onlyPlainFormatting,
 * which checks the output on its own terms. The second test feeds very wide, very deep and very
 * long-attribute input, and checks that the output keeps the same property and is not cut off.
 */
#include "core/xml/HtmlFormattingFilter.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace core {

namespace {

// Every tag left in the text is one of the kept ones, bare, and no quote is left unescaped.
bool onlyPlainFormatting(const std::string& html) {
  static const std::set<std::string> kept = {"b", "strong", "i",  "em", "u",   "br",
                                             "p", "ul",     "ol", "li", "span"};
  // Walks every '<', '>' and quote in turn. Anything other than a '<' opening a kept tag fails, so
  // escaped text must hold none of these characters bare.
  for (std::size_t pos = html.find_first_of("<>\"'"); pos != std::string::npos;
       pos = html.find_first_of("<>\"'", pos + 1)) {
    if (html[pos] != '<') return false;
    const std::size_t end = html.find('>', pos);
    if (end == std::string::npos) return false;
    // Skips the slash of an end tag. The name runs exactly to '>', so a tag with attributes, a
    // space or a self-closing slash fails the set lookup.
    const std::size_t name = html[pos + 1] == '/' ? pos + 2 : pos + 1;
    if (!kept.count(html.substr(name, end - name))) return false;
    // Moves to the tag's '>', which the loop's pos + 1 then steps past before searching again.
    pos = end;
  }
  return true;
}

TEST(HtmlFormattingFilterTest, PlainFormattingStaysAndEverythingElseIsShownAsText) {
  const struct {
    const char* what;
    const char* html;
    const char* filtered;
  } cases[] = {
      {"plain text", "第一章 Chapter one", "第一章 Chapter one"},
      {"text that only looks like markup", R"x(a < b & "c" 'd')x",
       "a &lt; b &amp; &quot;c&quot; &#39;d&#39;"},
      {"bold and italic", "<b>粗</b><strong>强</strong><i>斜</i><em>重</em><u>线</u>",
       "<b>粗</b><strong>强</strong><i>斜</i><em>重</em><u>线</u>"},
      {"lists and paragraphs", "<p>要点</p><ul><li>一</li><li>二</li></ul><ol><li>三</li></ol>",
       "<p>要点</p><ul><li>一</li><li>二</li></ul><ol><li>三</li></ol>"},
      {"nested", "<ul><li><b>要<i>点</i></b><ol><li>细</li></ol></li></ul>",
       "<ul><li><b>要<i>点</i></b><ol><li>细</li></ol></li></ul>"},
      {"breaks of every spelling", "a<br>b<br/>c<BR >d", "a<br>b<br>c<br>d"},
      {"upper-case names", "<B>x</B><Span>y</Span>", "<b>x</b><span>y</span>"},
      {"attributes go",
       R"x(<p class="x" style="color:red" onclick="evil()">段<span style="font-size:40px">字</span></p>)x",
       "<p>段<span>字</span></p>"},
      {"an attribute trying to close its tag", R"x(<b title='"><script>x</script>'>x</b>)x", "<b>x</b>"},
      {"script", R"x(<script>alert("x")</script>)x", "&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;"},
      {"style", "<style>body{display:none}</style>", "&lt;style&gt;body{display:none}&lt;/style&gt;"},
      {"a javascript link", R"x(<a href="javascript:alert(1)">点</a>)x",
       "&lt;a href=&quot;javascript:alert(1)&quot;&gt;点&lt;/a&gt;"},
      {"a picture", "<img src=x onerror=alert(1)>",
       "&lt;img src=&quot;x&quot; onerror=&quot;alert(1)&quot;&gt;"},
      {"a frame", R"x(<iframe src="http://127.0.0.1/"></iframe>)x",
       "&lt;iframe src=&quot;http://127.0.0.1/&quot;&gt;&lt;/iframe&gt;"},
      {"formatting inside a shown element", "<font><b>x</b></font>", "&lt;font&gt;<b>x</b>&lt;/font&gt;"},
      {"unclosed", "<b>粗<i>斜", "<b>粗<i>斜</i></b>"},
      {"stray end tags", "</p></b>text</li>", "text"},
      {"comments", "a<!-- <script>x</script> -->b<!-- unclosed", "ab"},
      {"entities come back escaped", "&lt;script&gt; &amp; &#x4e2d;&#25991;&nbsp;.",
       "&lt;script&gt; &amp; 中文\u00a0."},
      {"the document's own tags", "<head><title>t</title></head>a</body></html><b>x</b>",
       "&lt;title&gt;t&lt;/title&gt;a<b>x</b>"},
      {"broken UTF-8 and NUL", "a\xff\xfe b\xe4\xb8", "a\uFFFD\uFFFD b\uFFFD\uFFFD"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    const std::string filtered = HtmlFormattingFilter::filtered(c.html);
    EXPECT_EQ(filtered, c.filtered) << c.what;
    EXPECT_TRUE(onlyPlainFormatting(filtered)) << c.what << ": " << filtered;
  }
  // Built with an explicit length of 3 so the NUL stays inside the string instead of ending the
  // literal; it must come out as U+FFFD.
  EXPECT_EQ(HtmlFormattingFilter::filtered(std::string("a\0b", 3)), "a\uFFFDb");
}

TEST(HtmlFormattingFilterTest, HugeAndDeepInputGivesSafeText) {
  std::string wide;
  for (int i = 0; i < 50000; ++i) wide += "<li><b>要点</b> <a href='javascript:x'>x</a></li>";
  const std::string filtered = HtmlFormattingFilter::filtered(wide);
  EXPECT_TRUE(onlyPlainFormatting(filtered));
  EXPECT_NE(filtered.find("<li><b>要点</b> &lt;a href=&quot;javascript:x&quot;&gt;x&lt;/a&gt;</li>"),
            std::string::npos);

  std::string deep;
  // Alternates a div, which is not kept, with a kept span for 100000 levels, so nesting depth must
  // not stop the filter before the text at the end.
  for (int i = 0; i < 100000; ++i) deep += i % 2 ? "<span>" : "<div onclick=x>";
  deep += "底<script>x</script>";
  const std::string deepFiltered = HtmlFormattingFilter::filtered(deep);
  EXPECT_TRUE(onlyPlainFormatting(deepFiltered));
  EXPECT_NE(deepFiltered.find("底&lt;script&gt;x&lt;/script&gt;"), std::string::npos) << "nothing cut off";

  // 1 << 20 = 1048576 quote characters inside one attribute value; the filtered result must still
  // hold no bare quote.
  const std::string attribute = "<b title=\"" + std::string(1 << 20, '"') + "\">x</b>";
  EXPECT_TRUE(onlyPlainFormatting(HtmlFormattingFilter::filtered(attribute)));
}

}  // namespace

}  // namespace core
