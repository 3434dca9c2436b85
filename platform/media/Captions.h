#pragma once
// A video's captions: timed cues of text, read from a WebVTT or SubRip file or gathered from a
// subtitle track inside the movie. Reading is lenient as players are: hours may be left out, a BOM
// and CR LF line ends are taken, cue settings and markup are dropped, and a cue whose timing cannot
// be read is skipped without losing the others; a line holding "-->" starts a cue even without the
// blank line before it. A file's bytes are read in the encoding they are written in: a byte-order mark
// says which, else the zero bytes of a timing arrow say UTF-16, else as a page that names no encoding
// is read (PageEncoding::decodeUndeclared). Plain value; no thread of its own.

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
  // A caption file's bytes, in whatever encoding they were saved.
  static Captions read(std::string_view bytes);
  // Text of a subtitle track's event in the ASS form decoders give ("0,0,Default,,0,0,0,,Hello\N
  // world"): the dialogue without its fields and override tags.
  static std::string dialogueText(std::string_view event);

  // Keeps the cues in time order; one already held (a track read again after a seek) is not doubled.
  // Cues of the same start keep the order they came in.
  void add(Cue cue);
  // All the cues of another, as add() keeps them, in one pass.
  void add(const Captions& more);
  const std::vector<Cue>& cues() const { return cues_; }
  bool empty() const { return cues_.empty(); }
  // The lines of every cue showing at the time, in order; empty between cues.
  std::string textAt(double seconds) const;

 private:
  // Sorts cues_ from `from` on, merges them with those before, and drops the doubles.
  void mergeFrom(std::size_t from);

  std::vector<Cue> cues_;
};

}  // namespace pf
