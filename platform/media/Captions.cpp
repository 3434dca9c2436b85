#include "platform/media/Captions.h"

#include <algorithm>
#include <cctype>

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

// Markup gone (<i>, <c.yellow>, <00:00:01.000>, {\an8}), entities read.
std::string captionPlainText(std::string_view text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '<' || (c == '{' && i + 1 < text.size() && text[i + 1] == '\\')) {
      const std::size_t close = text.find(c == '<' ? '>' : '}', i);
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
  Captions captions;
  std::size_t i = vtt ? 1 : 0;
  while (i < lines.size()) {
    // One block: the lines up to a blank one.
    std::vector<std::string_view> block;
    for (; i < lines.size() && !captionTrimmed(lines[i]).empty(); ++i) block.push_back(lines[i]);
    for (; i < lines.size() && captionTrimmed(lines[i]).empty(); ++i) {
    }
    if (block.empty()) continue;
    // The timing is the first line, or the second after an identifier (a WebVTT cue's name, a SubRip
    // cue's number); NOTE, STYLE and REGION blocks have none.
    std::size_t timingLine = block[0].find("-->") != std::string_view::npos ? 0 : 1;
    if (timingLine >= block.size() || block[timingLine].find("-->") == std::string_view::npos) continue;
    auto cue = captionTiming(block[timingLine]);
    if (!cue) continue;
    for (std::size_t line = timingLine + 1; line < block.size(); ++line) {
      if (!cue->text.empty()) cue->text += '\n';
      cue->text += captionPlainText(captionTrimmed(block[line]));
    }
    if (!cue->text.empty()) captions.add(std::move(*cue));
  }
  return captions;
}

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
  const auto at = std::lower_bound(cues_.begin(), cues_.end(), cue, [](const Cue& a, const Cue& b) {
    return a.start < b.start;
  });
  for (auto same = at; same != cues_.end() && same->start == cue.start; ++same)
    if (*same == cue) return;
  cues_.insert(at, std::move(cue));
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
