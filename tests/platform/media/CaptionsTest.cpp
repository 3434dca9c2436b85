#include "platform/media/Captions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "tests/support/EncodedText.h"
#include "tests/support/UndeclaredFaults.h"
#include "tests/support/UndeclaredText.h"

namespace {

using Cue = pf::Captions::Cue;

// Faults caught: hours required, a BOM or CR LF breaking the first cue, cue settings read into the
// end time, markup shown, one bad cue losing the rest, NOTE blocks shown as cues.
TEST(CaptionsTest, WebVttAndSubRipReadAsPlayersReadThem) {
  const struct {
    const char* name;
    std::string text;
    std::vector<Cue> cues;
  } cases[] = {
      {"vtt, hours left out, settings, an identifier, markup",
       "WEBVTT - lesson\n\nNOTE written by hand\nover two lines\n\nintro\n00:01.000 --> 00:02.500 line:0 "
       "position:50%\n"
       "<i>Hello</i> &amp; <c.yellow>welcome</c>\nsecond line\n\n01:00:00.000 --> 01:00:01.250\nan hour in\n",
       {{1, 2.5, "Hello & welcome\nsecond line"}, {3600, 3601.25, "an hour in"}}},
      {"vtt with a BOM and CR LF",
       "\xEF\xBB\xBFWEBVTT\r\n\r\n00:00:00.500 --> 00:00:01.000\r\nfirst\r\n\r\n00:00:02.000 --> "
       "00:00:03.000\r\nsecond\r\n",
       {{0.5, 1, "first"}, {2, 3, "second"}}},
      {"srt with a BOM, CR LF, tags and a bad cue between good ones",
       "\xEF\xBB\xBF"
       "1\r\n00:00:01,000 --> 00:00:02,000\r\n{\\an8}<b>one</b>\r\n\r\n2\r\n00:00:xx,000 --> 00:00:03,000\r\n"
       "broken\r\n\r\n3\r\n00:00:05,000 --> 00:00:04,000\r\nends first\r\n\r\n4\r\n00:00:06,000 --> "
       "00:00:07,500\r\nfour\r\n",
       {{1, 2, "one"}, {6, 7.5, "four"}}},
      {"srt without hours, cues out of order",
       "2\n00:03,000 --> 00:04,000\nlater\n\n1\n00:01,000 --> 00:02,000\nsooner\n",
       {{1, 2, "sooner"}, {3, 4, "later"}}},
      {"neither", "just some words\nand more\n", {}},
      {"a cue without text",
       "WEBVTT\n\n00:01.000 --> 00:02.000\n\n00:03.000 --> 00:04.000\nkept\n",
       {{3, 4, "kept"}}},
      {"minutes past the first, fractions of one and two digits",
       "WEBVTT\n\n01:30.000 --> 02:05.5\nlater\n\n59:59.25 --> 01:00:00.5\nlast\n",
       {{90, 125.5, "later"}, {3599.25, 3600.5, "last"}}},
      {"srt cues without blank lines between them",
       "1\n00:00:01,000 --> 00:00:02,000\none\n2\n00:00:03,000 --> 00:00:04,000\ntwo\nlines\n3\n"
       "00:01:05,000 --> 00:01:06,000\nthree\n",
       {{1, 2, "one"}, {3, 4, "two\nlines"}, {65, 66, "three"}}},
      {"vtt cues without blank lines, a cue of a number",
       "WEBVTT\n\n00:01.000 --> 00:02.000\nfirst\n00:03.000 --> 00:04.000\n42\n\n00:05.000 --> "
       "00:06.000\nthird\n",
       {{1, 2, "first"}, {3, 4, "42"}, {5, 6, "third"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(pf::Captions::parse(c.text).cues(), c.cues) << c.name;
}

TEST(CaptionsTest, TheTextAtATimeJoinsTheCuesShowingAndATrackReadTwiceIsNotDoubled) {
  pf::Captions captions;
  for (int i = 0; i < 2; ++i) {
    captions.add({1, 3, "a"});
    captions.add({2, 4, "b"});
  }
  EXPECT_EQ(captions.cues().size(), 2u);
  const struct {
    double at;
    const char* text;
  } cases[] = {{0.5, ""}, {1, "a"}, {2.5, "a\nb"}, {3, "b"}, {4, ""}};
  for (const auto& c : cases) EXPECT_EQ(captions.textAt(c.at), c.text) << c.at;
  EXPECT_EQ(pf::Captions::dialogueText("0,0,Default,,0,0,0,,{\\i1}Hello,{\\i0} you\\Nthere"),
            "Hello, you\nthere");
}

// The same SubRip cues saved as editors save them, a short line and long Chinese ones. Faults caught:
// GBK read as UTF-8 (mojibake), UTF-16 read as bytes (no cue at all, also where long Chinese lines
// leave few zero bytes), a byte-order mark kept in the text; a broken sequence kept (one above U+10FFFF)
// or a stray byte turning a UTF-8 file into GBK mojibake.
TEST(CaptionsTest, ACaptionFileReadsInTheEncodingItWasSavedIn) {
  const std::string sentence =
      "今天我们学习第三章的内容，主要讲述企业培训体系的建设方法、课程设计与评估标准，请大家认真听讲。";
  std::string lecture;
  for (int i = 0; i < 4; ++i) lecture += sentence + sentence + "\n";
  lecture.pop_back();
  const std::vector<Cue> cues{{1, 2.5, "你好，世界"}, {3, 9, lecture}};
  std::string file =
      "1\r\n00:00:01,000 --> 00:00:02,500\r\n你好，世界\r\n\r\n2\r\n00:00:03,000 --> 00:00:09,000\r\n";
  for (std::size_t at = 0, end; at <= lecture.size(); at = end + 1) {
    end = std::min(lecture.find('\n', at), lecture.size());
    file += lecture.substr(at, end - at) + "\r\n";
  }
  const struct {
    const char* name;
    std::string bytes;
  } saved[] = {
      {"UTF-8", file},
      {"UTF-8 with a mark", "\xEF\xBB\xBF" + file},
      {"GBK", pf_test::encodedAs("GBK", file)},
      {"GB18030", pf_test::encodedAs("GB18030", file)},
      {"UTF-16LE with a mark", "\xFF\xFE" + pf_test::encodedAs("UTF-16LE", file)},
      {"UTF-16BE with a mark", "\xFE\xFF" + pf_test::encodedAs("UTF-16BE", file)},
      {"UTF-16LE without a mark", pf_test::encodedAs("UTF-16LE", file)},
      {"UTF-16BE without a mark", pf_test::encodedAs("UTF-16BE", file)},
  };
  for (const auto& c : saved) EXPECT_EQ(pf::Captions::read(c.bytes).cues(), cues) << c.name;

  const std::string fffd = "\uFFFD";
  const struct {
    const char* name;
    std::string bytes;
    std::string text;
  } broken[] = {
      {"UTF-8 with a mark, a sequence above U+10FFFF",
       "\xEF\xBB\xBF"
       "00:01,000 --> 00:02,000\n前\xF4\x90\x80\x80后\n",
       "前" + fffd + fffd + fffd + fffd + "后"},
      // The stray byte starts a GBK pair, and GBK would read the rest without a break.
      {"UTF-8, a stray byte", "00:01,000 --> 00:02,000\n第一讲概述\xA9课后练习\n",
       "第一讲概述" + fffd + "课后练习"},
      {"GBK, a byte GBK never uses",
       "00:01,000 --> 00:02,000\n" + pf_test::encodedAs("GBK", "课程") + "\xFF" +
           pf_test::encodedAs("GBK", "简介") + "\n",
       "课程" + fffd + "简介"},
  };
  for (const auto& c : broken)
    EXPECT_EQ(pf::Captions::read(c.bytes).cues(), (std::vector<Cue>{{1, 2, c.text}})) << c.name;
}

// A caption file that names no encoding reads as a page that names none.
TEST(CaptionsTest, AnUndeclaredFileReadsAsAnUndeclaredPage) {
  for (const auto& c : pf_test::undeclaredTexts())
    EXPECT_EQ(pf::Captions::read("00:01,000 --> 00:02,000\n" + c.bytes + "\n").cues(),
              (std::vector<Cue>{{1, 2, c.text}}))
        << c.what;
}

void expectUndeclaredFilesRead(const std::vector<pf_test::UndeclaredText>& texts) {
  for (const auto& c : texts) {
    // A file cut short ends with the cut.
    EXPECT_EQ(pf::Captions::read("00:01,000 --> 00:02,000\n" + c.bytes).cues(), (std::vector<Cue>{{1, 2, c.text}}))
        << c.what;
  }
}

// As undeclared pages: each broken character one replacement character, the detector's answer standing.
TEST(CaptionsTest, EastAsianFilesWithABrokenCharacterKeepTheirEncoding) {
  expectUndeclaredFilesRead(pf_test::eastAsianWithABrokenCharacter());
}

TEST(CaptionsTest, AStrayByteLeavesTheDetectorsAnswerForFiles) {
  expectUndeclaredFilesRead(pf_test::shortEastAsianWithAStrayByte());
}

TEST(CaptionsTest, ShortShiftJisFilesReadAsJapanese) {
  expectUndeclaredFilesRead(pf_test::shortShiftJisTheDetectorLeaves());
}

TEST(CaptionsTest, HebrewPointsInFilesReadAByteACharacter) { expectUndeclaredFilesRead(pf_test::hebrewWithPoints()); }

TEST(CaptionsTest, UkrainianFilesReadAsKoi8U) { expectUndeclaredFilesRead(pf_test::ukrainianInKoi8U()); }

TEST(CaptionsTest, Latin2FilesTheDetectorNamesStand) { expectUndeclaredFilesRead(pf_test::latin2TheDetectorNames()); }

TEST(CaptionsTest, TheDetectorsRightAnswersStandForFiles) {
  expectUndeclaredFilesRead(pf_test::answersTheRulesOverrode());
}

TEST(CaptionsTest, ShortTurkishAndBalticFilesReadAsWindowsEncodings) {
  expectUndeclaredFilesRead(pf_test::shortTurkishAndBaltic());
}

// Short Russian cues in Windows-1251: the detector names it from the whole file, and its word stands
// (GBK reads "Да" as one common character, Western as "Äà").
TEST(CaptionsTest, ShortRussianCuesReadAsTheDetectorNamesThem) {
  const std::string file = pf_test::encodedAs("CP1251", "1\r\n00:00:01,000 --> 00:00:02,000\r\nДа\r\n\r\n"
                                                        "2\r\n00:00:03,000 --> 00:00:04,000\r\nНет\r\n");
  EXPECT_EQ(pf::Captions::read(file).cues(), (std::vector<Cue>{{1, 2, "Да"}, {3, 4, "Нет"}}));
}

// A file listing its cues backwards is sorted once, not cue by cue: 40,000 of them took ten seconds,
// against milliseconds for the same cues listed in order. The two are read in turn and each cost is the
// least of three runs on the thread's own CPU, so a loaded machine weighs on both alike.
TEST(CaptionsTest, CuesListedOutOfOrderAreSortedOnce) {
  constexpr int kCues = 40'000;
  const auto listed = [](bool backwards) {
    std::string text;
    char line[64];
    for (int n = 0; n < kCues; ++n) {
      const int i = backwards ? kCues - 1 - n : n;
      std::snprintf(line, sizeof line, "%02d:%02d:%02d,000 --> %02d:%02d:%02d,500\nc%d\n\n", i / 3600,
                    i / 60 % 60, i % 60, i / 3600, i / 60 % 60, i % 60, i);
      text += line;
    }
    return text;
  };
  const auto threadCpu = [] {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
  };
  const std::string inOrder = listed(false);
  const std::string backwards = listed(true);
  double inOrderCpu = 1e9;
  double backwardsCpu = 1e9;
  pf::Captions captions;
  for (int run = 0; run < 3; ++run) {
    double before = threadCpu();
    pf::Captions::parse(inOrder);
    inOrderCpu = std::min(inOrderCpu, threadCpu() - before);
    before = threadCpu();
    captions = pf::Captions::parse(backwards);
    backwardsCpu = std::min(backwardsCpu, threadCpu() - before);
  }
  ASSERT_EQ(captions.cues().size(), static_cast<std::size_t>(kCues));
  for (int i = 0; i < kCues; ++i) ASSERT_EQ(captions.cues()[static_cast<std::size_t>(i)].start, i) << i;
  EXPECT_LT(backwardsCpu, 4 * inOrderCpu + 0.05) << kCues << " cues listed backwards took " << backwardsCpu
                                                 << " s of CPU, in order " << inOrderCpu << " s";

  // Cues of one start keep the order they were listed in; a double of one is dropped.
  pf::Captions merged = pf::Captions::parse("00:01,000 --> 00:03,000\nb\n\n00:00,500 --> 00:02,000\na\n");
  merged.add(pf::Captions::parse("00:01,000 --> 00:02,000\nc\n\n00:01,000 --> 00:03,000\nb\n"));
  EXPECT_EQ(merged.cues(), (std::vector<Cue>{{0.5, 2, "a"}, {1, 3, "b"}, {1, 2, "c"}}));
  EXPECT_EQ(merged.textAt(1.5), "a\nb\nc");
}

}  // namespace

namespace captions_markup_test {

double captionsThreadCpu() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The least CPU time of three reads of the text, so a loaded machine weighs on each alike.
double captionsReadCpu(const std::string& text, pf::Captions& captions) {
  double least = 1e9;
  for (int run = 0; run < 3; ++run) {
    const double before = captionsThreadCpu();
    captions = pf::Captions::parse(text);
    least = std::min(least, captionsThreadCpu() - before);
  }
  return least;
}

// A cue line of markup openers that never close searched the rest of the line for each: a line of
// a megabyte took seconds. Each is read as text, in time linear in the line: its cost is compared
// with a line of as many plain letters, read in turn.
TEST(CaptionsTest, OpenersThatNeverCloseAreReadInLinearTime) {
  constexpr std::size_t kLine = 1 << 20;
  const struct {
    const char* name;
    std::string opener;
    // What the line's end adds after them.
    std::string end;
    std::string shown;
  } cases[] = {
      {"angle brackets", "<", "", ""},
      {"brace and backslash", "{\\", "", ""},
      {"angle brackets, a tag at the end", "<", "<i>x</i>", "x"},
      {"braces, one closed at the end", "{\\", "}x", "x"},
  };
  for (const auto& c : cases) {
    std::string openers;
    while (openers.size() < kLine) openers += c.opener;
    const std::string timing = "00:01.000 --> 00:02.000\n";
    pf::Captions captions;
    const double plainCpu = captionsReadCpu(timing + std::string(openers.size(), 'a') + c.end + "\n", captions);
    const double openersCpu = captionsReadCpu(timing + openers + c.end + "\n", captions);
    ASSERT_EQ(captions.cues().size(), 1u) << c.name;
    // Openers that close nowhere are shown as written; one that closes at the end takes them all as markup.
    const std::string expected = c.shown.empty() ? openers : c.shown;
    EXPECT_TRUE(captions.cues()[0].text == expected) << c.name << ": " << captions.cues()[0].text.size() << " bytes shown";
    EXPECT_LT(openersCpu, 4 * plainCpu + 0.05)
        << c.name << ": " << openers.size() << " bytes of openers took " << openersCpu << " s of CPU, as many letters "
        << plainCpu << " s";
  }
}

}  // namespace captions_markup_test
