#include "platform/web/PageScheme.h"

#include <gtest/gtest.h>

namespace page_scheme_test {

// Every address the engine may fetch goes through our schemes and comes back as it was written, so a
// page's relative references resolve within it.
TEST(PageSchemeTest, AddressesGoIntoOurSchemesAndBack) {
  const struct {
    const char* plain;
    const char* engine;
  } cases[] = {
      {"http://127.0.0.1:8080/course/unit/a.html?x=1#top", "marlune-http://127.0.0.1:8080/course/unit/a.html?x=1#top"},
      {"HTTPS://host/a", "marlune-https://host/a"},
      {"file:///home/learner/unit/page.html", "marlune-file:///home/learner/unit/page.html"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pf::PageScheme::toEngine(c.plain), c.engine) << c.plain;
    EXPECT_TRUE(pf::PageScheme::isOurs(c.engine));
    EXPECT_EQ(pf::PageScheme::toEngine(pf::PageScheme::fromEngine(c.engine)), c.engine);
  }
  for (const char* other : {"mailto:a@b.invalid", "javascript:alert(1)", "data:text/html,x", "ftp://host/a", ""}) {
    EXPECT_EQ(pf::PageScheme::toEngine(other), "") << other;
    EXPECT_EQ(pf::PageScheme::fromEngine(other), "") << other;
  }
}

// Our reading names encodings as iconv does; the engine knows them by the labels browsers use.
TEST(PageSchemeTest, EncodingsAreNamedAsTheEngineKnowsThem) {
  const struct {
    const char* iconv;
    const char* engine;
  } cases[] = {{"CP1252", "windows-1252"}, {"CP1251", "windows-1251"}, {"CP874", "windows-874"},
               {"CP932", "Shift_JIS"},      {"CP949", "EUC-KR"},         {"BIG5-HKSCS", "Big5"},
               {"MAC-CYRILLIC", "x-mac-cyrillic"}, {"GB18030", "GB18030"}, {"KOI8-U", "KOI8-U"},
               {"UTF-8", "UTF-8"}};
  for (const auto& c : cases) EXPECT_EQ(pf::PageScheme::engineCharset(c.iconv), c.engine) << c.iconv;
}

TEST(PageSchemeTest, TheViewportAPageAsksFor) {
  const struct {
    const char* html;
    int width;
  } cases[] = {
      {"<p>none</p>", -1},
      {"<meta name=viewport content='width=device-width, initial-scale=1'>", 0},
      {"<meta name=\"viewport\" content=\"width=640\">", 640},
      {"<META NAME=VIEWPORT CONTENT='WIDTH=480'>", 480},
      {"<meta name=viewport content='initial-scale=1'>", -1},
      {"<meta name=viewport content='width=abc'>", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(pf::PageScheme::viewportWidthOf(c.html), c.width) << c.html;
}

}  // namespace page_scheme_test
