#include "platform/media/Captions.h"

#include <gtest/gtest.h>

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

}  // namespace
