// A button's content is centred in its width and in the height its style sets, as browsers draw it (Chromium draws
// each of these words where it is found here).

#include <gtest/gtest.h>

#include <string>

#include "platform/web/PageDocument.h"

namespace page_button_test {

TEST(PageButtonTest, ContentIsCentredInTheSetSize) {
  const struct {
    const char* what;
    const char* style;
    // The word's top below the button's.
    double wordY;
  } cases[] = {
      {"no border or padding", "border:0;padding:0", 14},
      {"in its content box, below its border and padding", "border:2px solid;padding:3px;box-sizing:content-box", 19},
      {"content taller than the height stays at the top", "border:0;padding:0;height:4px", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pf::PageDocument page(pf::PageSource::read(std::string("<!DOCTYPE html><style>body{margin:0}</style>"
                                                           "<button style='width:120px;height:40px;font:10px/1 monospace;margin:0;") +
                                               c.style + "'>copy</button>"),
                          "http://127.0.0.1/lecture/page.html", {});
    page.layOut(320, 480);
    const auto button = page.boxesOf("button");
    ASSERT_EQ(button.size(), 1u);
    int words = 0;
    for (const auto& box : page.laidOutBoxes()) {
      if (box.word.empty()) continue;
      ++words;
      EXPECT_EQ(box.word, "copy");
      EXPECT_NEAR(box.box.minY() - button[0].minY(), c.wordY, 1);
      EXPECT_NEAR(box.box.midX(), button[0].midX(), 1);
    }
    EXPECT_EQ(words, 1);
  }
}

}  // namespace page_button_test
