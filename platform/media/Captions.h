#pragma once
// A video's captions: timed cues of text, read from a WebVTT or SubRip file or gathered from a
// subtitle track inside the movie. Reading is lenient as players are: hours may be left out, a BOM
// and CR LF line ends are taken, cue settings and markup are dropped, and a cue whose timing cannot
// be read is skipped without losing the others. Plain value; no thread of its own.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

class Captions {
 public:
  struct Cue {
    double start = 0;
    double end = 0;
    std::string text;
    bool operator==(const Cue&) const = default;
  };

  // WebVTT when the text says so in its first line, SubRip otherwise.
  static Captions parse(std::string_view text);
  // Text of a subtitle track's event in the ASS form decoders give ("0,0,Default,,0,0,0,,Hello\N
  // world"): the dialogue without its fields and override tags.
  static std::string dialogueText(std::string_view event);

  // Keeps the cues in time order; one already held (a track read again after a seek) is not doubled.
  void add(Cue cue);
  const std::vector<Cue>& cues() const { return cues_; }
  bool empty() const { return cues_.empty(); }
  // The lines of every cue showing at the time, in order; empty between cues.
  std::string textAt(double seconds) const;

 private:
  std::vector<Cue> cues_;
};

}  // namespace pf
