/*
 * Builds demo caption files for the few units listed in kCaptionedUnits, in WebVTT or SubRip. Cues
 * cover the video in steps of kCueEvery seconds, and each cue pairs the title with one of
 * kCaptionLines.
 */
#include "tools/devserver/demo/DemoCaptions.h"

#include <array>
#include <cstdio>
#include <utility>

namespace devserver {

namespace {

// Which units have captions, and in which format.
constexpr std::array<std::pair<const char*, const char*>, 3> kCaptionedUnits{
    {{"SCO-001-02", ".vtt"}, {"SCO-001-03", ".srt"}, {"SCO-001-05", ".vtt"}}};

constexpr std::array<const char*, 4> kCaptionLines{"先听清对方想说什么", "再用自己的话复述一遍",
                                                   "确认理解一致之后", "给出具体、可行的回应"};

// Each cue spans this many seconds. With 10 seconds of video, cues start at 0, 4 and 8, and the
// last one runs to 00:00:11, past the video's end.
constexpr int kCueEvery = 4;

// Splits seconds into hours, minutes and seconds; 3725 gives 01:02:05. SubRip puts a comma before
// the milliseconds, WebVTT a dot.
std::string demoCaptionTime(int seconds, bool srt) {
  char text[32];
  std::snprintf(text, sizeof text, srt ? "%02d:%02d:%02d,000" : "%02d:%02d:%02d.000", seconds / 3600,
                seconds / 60 % 60, seconds % 60);
  return text;
}

}  // namespace

std::optional<std::string> DemoCaptions::file(const std::string& scoId, const std::string& extension,
                                              const std::string& title, int seconds) {
  bool captioned = false;
  // A unit captions only the format paired with it, so asking for ".srt" of "SCO-001-02" gives
  // nothing.
  for (const auto& [unit, format] : kCaptionedUnits) captioned = captioned || (scoId == unit && extension == format);
  if (!captioned) return std::nullopt;
  const bool srt = extension == ".srt";
  std::string text = srt ? "" : "WEBVTT\n\n";
  for (int at = 0, cue = 1; at < seconds; at += kCueEvery, ++cue) {
    if (srt) text += std::to_string(cue) + "\n";
    text += demoCaptionTime(at, srt) + " --> " + demoCaptionTime(at + kCueEvery - 1, srt) + "\n";
    // Lines repeat every four cues, so cue 5 shows the first line again.
    text += title + "：" + kCaptionLines[static_cast<std::size_t>(cue - 1) % kCaptionLines.size()] + "\n\n";
  }
  return text;
}

}  // namespace devserver
