#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Utf8.h"
#include "platform/web/PageDocument.h"

namespace PageWordBreaksTest {

// Wider than a 320 px screen's line in any face at 20 px.
const std::string kLongWord = "filehandle.createReadStream.withOptionsAndMore([options])";
constexpr int kWidth = 320;
// The body's margins of 8 px each side.
constexpr double kLineRight = kWidth - 8;

std::unique_ptr<pf::PageDocument> pageOf(const std::string& html, int width = kWidth) {
  auto page = std::make_unique<pf::PageDocument>(pf::PageSource::read(html), "http://127.0.0.1/lecture/page.html");
  page->layOut(width, 480);
  return page;
}

std::vector<pf::PageDocument::LaidOutBox> wordsOf(const pf::PageDocument& page) {
  std::vector<pf::PageDocument::LaidOutBox> words;
  for (const auto& box : page.laidOutBoxes())
    if (!box.word.empty()) words.push_back(box);
  return words;
}

// The words as a reader reads them: a word broken over lines is a box on each line, each with the
// whole word, the further ones its parts.
std::string readOf(const std::vector<pf::PageDocument::LaidOutBox>& words) {
  std::string all;
  for (const auto& word : words)
    if (!word.part) all += (all.empty() ? "" : " ") + word.word;
  return all;
}

// The boxes from `from` on are the long word's, broken.
void expectBroken(const std::vector<pf::PageDocument::LaidOutBox>& words, std::size_t from, const std::string& name) {
  EXPECT_GT(words.size(), from + 1) << name;
  for (std::size_t i = from; i < words.size(); ++i) {
    EXPECT_EQ(words[i].word, kLongWord) << name;
    EXPECT_EQ(words[i].part, i > from) << name << " " << i;
  }
}

// A word wider than its line breaks at the line's end where its style asks for it, and only there;
// the page's text stays the same.
TEST(PageWordBreaksTest, AWordWiderThanItsLineBreaksWhereItsStyleAsks) {
  const struct {
    const char* name;
    const char* style;
    bool broken;
  } cases[] = {
      {"break-word", "overflow-wrap:break-word", true},
      {"anywhere", "overflow-wrap:anywhere", true},
      {"the old name", "word-wrap:break-word", true},
      {"break-all", "word-break:break-all", true},
      {"word-break break-word", "word-break:break-word", true},
      {"pre-wrap", "overflow-wrap:break-word;white-space:pre-wrap", true},
      {"normal", "", false},
      {"keep-all", "word-break:keep-all", false},
      {"normal again", "overflow-wrap:normal", false},
      {"pre", "overflow-wrap:break-word;white-space:pre", false},
      {"nowrap", "word-break:break-all;white-space:nowrap", false},
  };
  for (const auto& c : cases) {
    const auto page = pageOf("<p style='font:20px monospace;" + std::string(c.style) + "'>" + kLongWord + "</p>");
    const auto words = wordsOf(*page);
    EXPECT_EQ(page->text(), kLongWord) << c.name;
    EXPECT_EQ(readOf(words), kLongWord) << c.name;
    ASSERT_FALSE(words.empty()) << c.name;
    if (!c.broken) {
      EXPECT_EQ(words.size(), 1u) << c.name;
      EXPECT_GT(words[0].box.maxX(), kLineRight) << c.name;
      continue;
    }
    expectBroken(words, 0, c.name);
    for (std::size_t i = 0; i < words.size(); ++i) {
      EXPECT_LE(words[i].box.maxX(), kLineRight + 0.5) << c.name << " " << i;
      EXPECT_EQ(words[i].box.minX(), 8) << c.name << " " << i << " starts its line";
      // Broken at the line's end: no more than a character short of it.
      if (i + 1 < words.size()) EXPECT_GT(words[i].box.maxX(), kLineRight - 14) << c.name << " " << i;
      if (i > 0) EXPECT_GT(words[i].box.minY(), words[i - 1].box.minY()) << c.name << " " << i;
    }
  }
}

// The style is inherited from the root, as a manual sets it; words before the long one stay on their
// line and the long one goes to the next before it breaks; words that fit, and a Chinese line (which
// wraps between its characters anyway), are as without it.
TEST(PageWordBreaksTest, OnlyWordsThatDoNotFitALineOfTheirOwnBreak) {
  const std::string font = "p{font:20px monospace}";
  const std::string sheet = "<style>html{overflow-wrap:break-word} " + font + "</style>";
  const auto inherited = pageOf(sheet + "<h5>see <code>" + kLongWord + "</code></h5>");
  const auto words = wordsOf(*inherited);
  EXPECT_EQ(inherited->text(), "see " + kLongWord);
  ASSERT_GT(words.size(), 2u);
  EXPECT_EQ(words[0].word, "see");
  expectBroken(words, 1, "inherited");
  EXPECT_GT(words[1].box.minY(), words[0].box.minY()) << "the long word starts the next line";
  for (const auto& word : words) EXPECT_LE(word.box.maxX(), kLineRight + 0.5) << word.word;

  const char* fitting[] = {
      "<p>short words that fit on their lines and wrap between them as they did before</p>",
      "<p>学习平台的课程目录、视频和讲义单元都可以在线或下载后观看，进度会同步到服务器上。</p>",
  };
  for (const char* body : fitting) {
    const auto plain = pageOf("<style>" + font + "</style>" + body);
    const auto styled = pageOf(sheet + body);
    const auto before = wordsOf(*plain), after = wordsOf(*styled);
    ASSERT_EQ(after.size(), before.size()) << body;
    for (std::size_t i = 0; i < before.size(); ++i) {
      EXPECT_EQ(after[i].word, before[i].word) << body;
      EXPECT_EQ(after[i].box, before[i].box) << body;
    }
    EXPECT_EQ(styled->text(), plain->text()) << body;
  }
}

// Laid out at another width, a word is broken for that width's line: whole where it fits.
TEST(PageWordBreaksTest, AWordIsBrokenAgainForEachWidth) {
  auto page = pageOf("<p style='font:20px monospace;overflow-wrap:break-word'>" + kLongWord + "</p>", kWidth);
  const std::size_t narrow = wordsOf(*page).size();
  EXPECT_GT(narrow, 2u);
  page->layOut(900, 480);
  ASSERT_EQ(wordsOf(*page).size(), 1u);
  EXPECT_EQ(wordsOf(*page)[0].word, kLongWord);
  page->layOut(500, 480);
  const auto wide = wordsOf(*page);
  EXPECT_EQ(wide.size(), 2u);
  expectBroken(wide, 0, "500 px");
  for (const auto& word : wide) EXPECT_LE(word.box.maxX(), 500 - 8 + 0.5) << word.word;
  page->layOut(kWidth, 480);
  EXPECT_EQ(wordsOf(*page).size(), narrow);
  EXPECT_EQ(page->text(), kLongWord);
}

}  // namespace PageWordBreaksTest

namespace PageWordBreaksTest {

// A box sized by its content (a table's cell, a float, an inline block, a flex item) is as wide as its
// longest word unless the word may break anywhere; with a width of its own, the word breaks in it.
TEST(PageWordBreaksTest, ABoxSizedByItsContentGivesWayOnlyToAWordThatMayBreakAnywhere) {
  const struct {
    const char* before;
    const char* style;
    const char* after;
    bool broken;
  } cases[] = {
      {"<table><tr><td style='", "overflow-wrap:break-word", "</td></tr></table>", false},
      {"<table><tr><td style='", "overflow-wrap:anywhere", "</td></tr></table>", true},
      {"<table><tr><td style='", "word-break:break-word", "</td></tr></table>", true},
      {"<div style='float:left;", "overflow-wrap:break-word", "</div>", false},
      {"<div style='float:left;", "word-break:break-all", "</div>", true},
      {"<div style='float:left;width:200px;", "overflow-wrap:break-word", "</div>", true},
      {"<span style='display:inline-block;", "overflow-wrap:break-word", "</span>", false},
      {"<div style='display:flex'><div style='", "overflow-wrap:break-word", "</div></div>", false},
  };
  for (const auto& c : cases) {
    const std::string html =
        c.before + std::string("font:20px monospace;") + c.style + "'>a " + kLongWord + c.after;
    const auto page = pageOf(html);
    const auto words = wordsOf(*page);
    EXPECT_EQ(readOf(words), "a " + kLongWord) << html;
    EXPECT_EQ(words.size() > 2, c.broken) << html;
    for (const auto& word : words)
      if (c.broken) EXPECT_LE(word.box.maxX(), kLineRight + 0.5) << html << " " << word.word;
  }
}

}  // namespace PageWordBreaksTest

namespace PageWordBreaksTest {

double wordBreaksThreadCpu() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The least CPU time of two layouts of the page, so a loaded machine weighs on each alike.
double layoutCpu(const std::string& html) {
  double least = 1e9;
  for (int run = 0; run < 2; ++run) {
    const double before = wordBreaksThreadCpu();
    pageOf(html);
    least = std::min(least, wordBreaksThreadCpu() - before);
  }
  return least;
}

// Each line's piece of a long word is sought from the line's start within a window about the line's
// length, not over the whole rest of the word: 20,000 letters broken anywhere took seconds, against
// a tenth of that for the same letters as words of a line each. The two are laid out in turn.
TEST(PageWordBreaksTest, BreakingALongWordTakesTimeLinearInIt) {
  constexpr std::size_t kLetters = 20'000;
  const char* styles[] = {"word-break:break-all", "overflow-wrap:anywhere", "overflow-wrap:break-word"};
  for (const char* style : styles) {
    std::string word, words;
    for (std::size_t i = 0; i < kLetters; ++i) {
      word += static_cast<char>('a' + i % 26);
      words += static_cast<char>('a' + i % 26);
      if (i % 24 == 23) words += ' ';
    }
    const std::string open = "<p style='font:20px monospace;" + std::string(style) + "'>";
    const double brokenCpu = layoutCpu(open + word + "</p>");
    const double wordsCpu = layoutCpu(open + words + "</p>");
    const auto page = pageOf(open + word + "</p>");
    EXPECT_EQ(page->text(), word) << style;
    EXPECT_FALSE(page->cutShort()) << style;
    EXPECT_GT(wordsOf(*page).size(), kLetters / 30) << style;
    EXPECT_LT(brokenCpu, 4 * wordsCpu + 0.1)
        << style << ": a word of " << kLetters << " letters took " << brokenCpu << " s of CPU to lay out, as words "
        << wordsCpu << " s";
  }
}

}  // namespace PageWordBreaksTest

namespace PageWordBreaksTest {

// Each line of the page as its words read, words on one line joined without their spaces.
std::vector<std::u32string> linesOf(const pf::PageDocument& page) {
  std::vector<std::u32string> lines;
  double top = -1;
  for (const auto& word : wordsOf(page)) {
    if (lines.empty() || word.box.minY() > top + 1) {
      lines.emplace_back();
      top = word.box.minY();
    }
    for (std::size_t at = 0; at < word.word.size();) {
      const auto c = pf::utf8::decode(word.word, at);
      lines.back() += c.codePoint;
      at += c.size;
    }
  }
  return lines;
}

// Chinese text breaks between its characters but, as browsers break it, never before what closes
// (brackets, stops, commas, in Chinese or ASCII) nor after what opens, and a stop between a Chinese
// character and Latin letters holds the three together; at every width the text is laid out at.
TEST(PageWordBreaksTest, ChineseLinesNeitherStartWithWhatClosesNorEndWithWhatOpens) {
  const std::u32string closing = U")]}.,;:!?。，、）」』】》〉”’-", opening = U"([{（「『【《〈“‘";
  const char* texts[] = {
      "焊盘(PAD)的尺寸和形状都可以修改(见下文)。然后按下确定(OK)按钮。",
      "使用「引号」和（括号）以及【方括号】的文字，会在《这里》换行。",
      "旋转角度(度)。转换为文件.GBL后缀的文件，或者“引用”的文字。",
      "可以通过“首选项”->“通用”->“快捷键”菜单设置。",
  };
  for (const char* text : texts) {
    for (int width = 40; width <= 200; width += 3) {
      const auto page = pageOf("<body style='margin:0'><p style='margin:0;font:16px sans-serif;width:" +
                               std::to_string(width) + "px'>" + text + "</p>");
      const auto lines = linesOf(*page);
      ASSERT_GT(lines.size(), 1u) << text << " at " << width;
      for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) EXPECT_EQ(closing.find(lines[i].front()), std::u32string::npos) << text << " at " << width << " line " << i;
        if (i + 1 < lines.size())
          EXPECT_EQ(opening.find(lines[i].back()), std::u32string::npos) << text << " at " << width << " line " << i;
      }
    }
  }
}

}  // namespace PageWordBreaksTest
