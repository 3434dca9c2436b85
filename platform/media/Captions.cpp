#include "platform/media/Captions.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <utility>

#include "platform/web/PageEncoding.h"

namespace pf {

namespace {

// Lines without their ends, CR LF and lone CR taken as LF.
std::vector<std::string_view> captionLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(at));
      break;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
  return lines;
}

std::string_view captionTrimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// "01:02:03.456", "02:03.456" or SubRip's "01:02:03,456": seconds; nullopt for anything else.
std::optional<double> captionTime(std::string_view text) {
  text = captionTrimmed(text);
  std::vector<long> parts{0};
  long fraction = -1;
  int fractionDigits = 0;
  for (const char c : text) {
    if (std::isdigit(static_cast<unsigned char>(c))) {
      if (fraction >= 0) {
        if (++fractionDigits > 3) return std::nullopt;
        fraction = fraction * 10 + (c - '0');
      } else {
        if (parts.back() > 1'000'000) return std::nullopt;
        parts.back() = parts.back() * 10 + (c - '0');
      }
    } else if (c == ':' && fraction < 0) {
      parts.push_back(0);
    } else if ((c == '.' || c == ',') && fraction < 0) {
      fraction = 0;
    } else {
      return std::nullopt;
    }
  }
  if (parts.size() < 2 || parts.size() > 3 || fractionDigits == 0) return std::nullopt;
  const long hours = parts.size() == 3 ? parts[0] : 0;
  const long minutes = parts[parts.size() - 2];
  const long seconds = parts.back();
  if (minutes > 59 || seconds > 59) return std::nullopt;
  double whole = static_cast<double>(hours * 3600 + minutes * 60 + seconds);
  double part = static_cast<double>(fraction);
  for (int i = 0; i < fractionDigits; ++i) part /= 10;
  return whole + part;
}

bool captionIsNumber(std::string_view line) {
  return std::all_of(line.begin(), line.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// Text saved as UTF-16 without a mark: its first timing arrow is written with a zero byte beside
// each of its characters, after them when little-endian, before when big-endian, on even bytes. (The
// text between the arrows may hold few zero bytes: Chinese has none.)
std::optional<std::string> captionUtf16Encoding(std::string_view bytes) {
  const auto firstOnEvenByte = [bytes](std::string_view arrow) {
    std::size_t at = bytes.find(arrow);
    while (at != std::string_view::npos && at % 2 != 0) at = bytes.find(arrow, at + 1);
    return at;
  };
  const std::size_t little = firstOnEvenByte(std::string_view("-\0-\0>\0", 6));
  const std::size_t big = firstOnEvenByte(std::string_view("\0-\0-\0>", 6));
  const std::size_t first = std::min({bytes.find("-->"), little, big});
  if (first == std::string_view::npos || (first != little && first != big)) return std::nullopt;
  return first == little ? "UTF-16LE" : "UTF-16BE";
}

// The caption file's bytes as UTF-8: a byte-order mark names the encoding; else UTF-16 by its
// arrows, else as pages without a declaration are read.
std::string captionsUtf8(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF" || bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF")
    return PageEncoding::decodePage(bytes, "").text;
  if (const auto utf16 = captionUtf16Encoding(bytes)) return PageEncoding::toUtf8(bytes, *utf16);
  return PageEncoding::decodeUndeclared(bytes).text;
}

// "start --> end settings": the two times, when both read and the cue does not end before it starts.
std::optional<Captions::Cue> captionTiming(std::string_view line) {
  const std::size_t arrow = line.find("-->");
  if (arrow == std::string_view::npos) return std::nullopt;
  std::string_view rest = captionTrimmed(line.substr(arrow + 3));
  const std::size_t settings = rest.find_first_of(" \t");
  const auto start = captionTime(line.substr(0, arrow));
  const auto end = captionTime(settings == std::string_view::npos ? rest : rest.substr(0, settings));
  if (!start || !end || *end < *start) return std::nullopt;
  return Captions::Cue{*start, *end, {}};
}

// Where the markup opened at `at` closes: the first `mark` from there. The last found is kept, so a
// line of openers that never close is searched once, not once for each.
class CaptionMarkupEnd {
 public:
  CaptionMarkupEnd(std::string_view text, char mark) : text_(text), mark_(mark) {}
  std::size_t from(std::size_t at) {
    if (searched_ && (found_ == std::string_view::npos || found_ >= at)) return found_;
    searched_ = true;
    return found_ = text_.find(mark_, at);
  }

 private:
  std::string_view text_;
  char mark_;
  bool searched_ = false;
  std::size_t found_ = std::string_view::npos;
};

// Markup gone (<i>, <c.yellow>, <00:00:01.000>, {\an8}), entities read. Linear in the line.
std::string captionPlainText(std::string_view text) {
  std::string plain;
  CaptionMarkupEnd tagEnd(text, '>');
  CaptionMarkupEnd overrideEnd(text, '}');
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '<' || (c == '{' && i + 1 < text.size() && text[i + 1] == '\\')) {
      const std::size_t close = (c == '<' ? tagEnd : overrideEnd).from(i);
      if (close != std::string_view::npos) {
        i = close;
        continue;
      }
    }
    if (c == '&') {
      static constexpr std::pair<std::string_view, std::string_view> kEntities[] = {
          {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&nbsp;", " "}, {"&quot;", "\""}, {"&apos;", "'"}};
      bool read = false;
      for (const auto& [name, value] : kEntities) {
        if (text.substr(i, name.size()) == name) {
          plain += value;
          i += name.size() - 1;
          read = true;
          break;
        }
      }
      if (read) continue;
    }
    plain += c;
  }
  return plain;
}

}  // namespace

Captions Captions::parse(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  const auto lines = captionLines(text);
  const bool vtt = !lines.empty() && lines.front().substr(0, 6) == "WEBVTT";
  const auto isTiming = [&lines](std::size_t i) {
    return i < lines.size() && lines[i].find("-->") != std::string_view::npos;
  };
  Captions captions;
  // The cue being read; none outside a cue (a header, an identifier, a NOTE, STYLE or REGION block,
  // a cue whose timing does not read).
  std::optional<Cue> cue;
  const auto endCue = [&] {
    if (cue && !cue->text.empty()) captions.cues_.push_back(std::move(*cue));
    cue.reset();
  };
  for (std::size_t i = vtt ? 1 : 0; i < lines.size(); ++i) {
    const std::string_view line = captionTrimmed(lines[i]);
    if (isTiming(i)) {
      endCue();
      cue = captionTiming(line);
    } else if (line.empty()) {
      endCue();
    } else if (cue && !(isTiming(i + 1) && !cue->text.empty() && captionIsNumber(line))) {
      // (A number just before a timing line is the next SubRip cue's, written without a blank line.)
      if (!cue->text.empty()) cue->text += '\n';
      cue->text += captionPlainText(line);
    }
  }
  endCue();
  captions.mergeFrom(0);
  return captions;
}

Captions Captions::read(std::string_view bytes) { return parse(captionsUtf8(bytes)); }

std::string Captions::dialogueText(std::string_view event) {
  // ReadOrder, Layer, Style, Name, MarginL, MarginR, MarginV, Effect, then the text (commas and all).
  std::size_t at = 0;
  for (int field = 0; field < 8 && at != std::string_view::npos; ++field) {
    at = event.find(',', at);
    if (at != std::string_view::npos) ++at;
  }
  std::string_view dialogue = at == std::string_view::npos ? event : event.substr(at);
  std::string text;
  for (std::size_t i = 0; i < dialogue.size(); ++i) {
    if (dialogue[i] == '\\' && i + 1 < dialogue.size() && (dialogue[i + 1] == 'N' || dialogue[i + 1] == 'n')) {
      text += '\n';
      ++i;
    } else if (dialogue[i] == '\\' && i + 1 < dialogue.size() && dialogue[i + 1] == 'h') {
      text += ' ';
      ++i;
    } else if (dialogue[i] == '{') {
      const std::size_t close = dialogue.find('}', i);
      if (close == std::string_view::npos) break;
      i = close;
    } else {
      text += dialogue[i];
    }
  }
  return std::string(captionTrimmed(text));
}

void Captions::add(Cue cue) {
  const auto at = std::upper_bound(cues_.begin(), cues_.end(), cue.start,
                                   [](double start, const Cue& held) { return start < held.start; });
  for (auto same = at; same != cues_.begin() && std::prev(same)->start == cue.start; --same)
    if (*std::prev(same) == cue) return;
  cues_.insert(at, std::move(cue));
}

void Captions::add(const Captions& more) {
  const std::size_t from = cues_.size();
  cues_.insert(cues_.end(), more.cues_.begin(), more.cues_.end());
  mergeFrom(from);
}

void Captions::mergeFrom(std::size_t from) {
  const auto byStart = [](const Cue& a, const Cue& b) { return a.start < b.start; };
  const auto middle = cues_.begin() + static_cast<std::ptrdiff_t>(from);
  std::stable_sort(middle, cues_.end(), byStart);
  std::inplace_merge(cues_.begin(), middle, cues_.end(), byStart);
  // Doubles share a start: each run of one start keeps the first of each cue.
  std::vector<Cue> kept;
  kept.reserve(cues_.size());
  std::set<std::pair<double, std::string_view>> seen;
  for (std::size_t i = 0; i < cues_.size(); ++i) {
    if (i == 0 || cues_[i].start != cues_[i - 1].start) seen.clear();
    if (seen.contains({cues_[i].end, cues_[i].text})) continue;
    kept.push_back(std::move(cues_[i]));
    seen.emplace(kept.back().end, kept.back().text);  // kept never grows past its reserve
  }
  cues_ = std::move(kept);
}

std::string Captions::textAt(double seconds) const {
  std::string text;
  for (const Cue& cue : cues_) {
    if (cue.start > seconds) break;
    if (seconds >= cue.end) continue;
    if (!text.empty()) text += '\n';
    text += cue.text;
  }
  return text;
}

}  // namespace pf
