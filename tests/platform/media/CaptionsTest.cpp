#include "platform/media/Captions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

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
       "WEBVTT - lesson\n\nNOTE written by hand\nover two lines\n\nintro\n00:01.000 --> 00:02.500 line:0 position:50%\n"
       "<i>Hello</i> &amp; <c.yellow>welcome</c>\nsecond line\n\n01:00:00.000 --> 01:00:01.250\nan hour in\n",
       {{1, 2.5, "Hello & welcome\nsecond line"}, {3600, 3601.25, "an hour in"}}},
      {"vtt with a BOM and CR LF",
       "\xEF\xBB\xBFWEBVTT\r\n\r\n00:00:00.500 --> 00:00:01.000\r\nfirst\r\n\r\n00:00:02.000 --> 00:00:03.000\r\nsecond\r\n",
       {{0.5, 1, "first"}, {2, 3, "second"}}},
      {"srt with a BOM, CR LF, tags and a bad cue between good ones",
       "\xEF\xBB\xBF" "1\r\n00:00:01,000 --> 00:00:02,000\r\n{\\an8}<b>one</b>\r\n\r\n2\r\n00:00:xx,000 --> 00:00:03,000\r\n"
       "broken\r\n\r\n3\r\n00:00:05,000 --> 00:00:04,000\r\nends first\r\n\r\n4\r\n00:00:06,000 --> 00:00:07,500\r\nfour\r\n",
       {{1, 2, "one"}, {6, 7.5, "four"}}},
      {"srt without hours, cues out of order", "2\n00:03,000 --> 00:04,000\nlater\n\n1\n00:01,000 --> 00:02,000\nsooner\n",
       {{1, 2, "sooner"}, {3, 4, "later"}}},
      {"neither", "just some words\nand more\n", {}},
      {"a cue without text", "WEBVTT\n\n00:01.000 --> 00:02.000\n\n00:03.000 --> 00:04.000\nkept\n", {{3, 4, "kept"}}},
      {"minutes past the first, fractions of one and two digits",
       "WEBVTT\n\n01:30.000 --> 02:05.5\nlater\n\n59:59.25 --> 01:00:00.5\nlast\n",
       {{90, 125.5, "later"}, {3599.25, 3600.5, "last"}}},
      {"srt cues without blank lines between them",
       "1\n00:00:01,000 --> 00:00:02,000\none\n2\n00:00:03,000 --> 00:00:04,000\ntwo\nlines\n3\n"
       "00:01:05,000 --> 00:01:06,000\nthree\n",
       {{1, 2, "one"}, {3, 4, "two\nlines"}, {65, 66, "three"}}},
      {"vtt cues without blank lines, a cue of a number",
       "WEBVTT\n\n00:01.000 --> 00:02.000\nfirst\n00:03.000 --> 00:04.000\n42\n\n00:05.000 --> 00:06.000\nthird\n",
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
  const struct { double at; const char* text; } cases[] = {{0.5, ""}, {1, "a"}, {2.5, "a\nb"}, {3, "b"}, {4, ""}};
  for (const auto& c : cases) EXPECT_EQ(captions.textAt(c.at), c.text) << c.at;
  EXPECT_EQ(pf::Captions::dialogueText("0,0,Default,,0,0,0,,{\\i1}Hello,{\\i0} you\\Nthere"), "Hello, you\nthere");
}

// The same SubRip cue saved as editors save it. Faults caught: GBK read as UTF-8 (mojibake), UTF-16
// read as bytes (no cue at all), a byte-order mark kept in the text.
TEST(CaptionsTest, ACaptionFileReadsInTheEncodingItWasSavedIn) {
  const std::u16string cue = u"1\r\n00:00:01,000 --> 00:00:02,500\r\n\u4F60\u597D\uFF0C\u4E16\u754C\r\n";
  const auto utf16 = [&cue](bool little) {
    std::string bytes;
    for (const char16_t unit : cue) {
      const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
      bytes += little ? std::string{low, high} : std::string{high, low};
    }
    return bytes;
  };
  const std::string utf8 = "1\r\n00:00:01,000 --> 00:00:02,500\r\n\u4F60\u597D\uFF0C\u4E16\u754C\r\n";
  const std::string gbk = "1\r\n00:00:01,000 --> 00:00:02,500\r\n\xC4\xE3\xBA\xC3\xA3\xAC\xCA\xC0\xBD\xE7\r\n";
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"UTF-8", utf8},
      {"UTF-8 with a mark", "\xEF\xBB\xBF" + utf8},
      {"GBK", gbk},
      {"UTF-16LE with a mark", "\xFF\xFE" + utf16(true)},
      {"UTF-16BE with a mark", "\xFE\xFF" + utf16(false)},
      {"UTF-16LE without a mark", utf16(true)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pf::Captions::read(c.bytes).cues(), (std::vector<Cue>{{1, 2.5, "\u4F60\u597D\uFF0C\u4E16\u754C"}})) << c.name;
}

// A file listing its cues backwards is sorted once, not cue by cue: 40,000 of them took ten seconds.
// The bound is on the thread's own CPU, far above what sorting takes on any machine.
TEST(CaptionsTest, CuesListedOutOfOrderAreSortedOnce) {
  constexpr int kCues = 40'000;
  std::string text;
  char line[64];
  for (int i = kCues - 1; i >= 0; --i) {
    std::snprintf(line, sizeof line, "%02d:%02d:%02d,000 --> %02d:%02d:%02d,500\nc%d\n\n", i / 3600, i / 60 % 60,
                  i % 60, i / 3600, i / 60 % 60, i % 60, i);
    text += line;
  }
  const auto threadCpu = [] {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
  };
  const double before = threadCpu();
  const auto captions = pf::Captions::parse(text);
  const double cpu = threadCpu() - before;
  ASSERT_EQ(captions.cues().size(), static_cast<std::size_t>(kCues));
  for (int i = 0; i < kCues; ++i) ASSERT_EQ(captions.cues()[static_cast<std::size_t>(i)].start, i) << i;
  EXPECT_LT(cpu, 2.0) << "seconds of CPU to read " << kCues << " cues";

  // Cues of one start keep the order they were listed in; a double of one is dropped.
  pf::Captions merged = pf::Captions::parse("00:01,000 --> 00:03,000\nb\n\n00:00,500 --> 00:02,000\na\n");
  merged.add(pf::Captions::parse("00:01,000 --> 00:02,000\nc\n\n00:01,000 --> 00:03,000\nb\n"));
  EXPECT_EQ(merged.cues(), (std::vector<Cue>{{0.5, 2, "a"}, {1, 3, "b"}, {1, 2, "c"}}));
  EXPECT_EQ(merged.textAt(1.5), "a\nb\nc");
}

}  // namespace
