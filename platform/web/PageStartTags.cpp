#include "platform/web/PageStartTags.h"

#include <string_view>

namespace pf {

namespace {

bool startTagsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool startTagsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool startTagsSameIgnoringCase(std::string_view text, std::size_t at, std::string_view lower) {
  if (text.size() - at < lower.size()) return false;
  for (std::size_t i = 0; i < lower.size(); ++i)
    if ((text[at + i] | 0x20) != lower[i]) return false;
  return true;
}

// A start tag as the scan read it: where its name ends, where its attributes past the bound start
// (npos when within it) and where it ends (its '>', or the text's end).
struct StartTag {
  std::size_t nameEnd = 0;
  std::size_t cutFrom = std::string_view::npos;
  std::size_t end = 0;
};

// Reads the tag opened at `open` (a '<' before a letter) in one pass over its text.
StartTag startTagAt(std::string_view text, std::size_t open, std::size_t most) {
  StartTag tag;
  std::size_t pos = open + 1;
  while (pos < text.size() && !startTagsBlank(text[pos]) && text[pos] != '/' && text[pos] != '>') ++pos;
  tag.nameEnd = pos;
  std::size_t attributes = 0;
  while (pos < text.size()) {
    const char c = text[pos];
    if (c == '>') break;
    if (startTagsBlank(c) || c == '/') {
      ++pos;
      continue;
    }
    if (++attributes == most + 1) tag.cutFrom = pos;
    // Its name (which may start with '='), then its value, quoted or not.
    ++pos;
    while (pos < text.size() && !startTagsBlank(text[pos]) && text[pos] != '/' && text[pos] != '>' &&
           text[pos] != '=')
      ++pos;
    std::size_t after = pos;
    while (after < text.size() && startTagsBlank(text[after])) ++after;
    if (after >= text.size() || text[after] != '=') continue;
    pos = after + 1;
    while (pos < text.size() && startTagsBlank(text[pos])) ++pos;
    if (pos < text.size() && (text[pos] == '"' || text[pos] == '\'')) {
      const std::size_t close = text.find(text[pos], pos + 1);
      pos = close == std::string_view::npos ? text.size() : close + 1;
    } else {
      while (pos < text.size() && !startTagsBlank(text[pos]) && text[pos] != '>') ++pos;
    }
  }
  tag.end = pos;
  return tag;
}

// Where the raw text of a <script> or <style> ends: its end tag's '<', or the text's end.
std::size_t rawTextEnd(std::string_view text, std::size_t from, std::string_view name) {
  for (std::size_t at = text.find("</", from); at != std::string_view::npos; at = text.find("</", at + 2))
    if (startTagsSameIgnoringCase(text, at + 2, name)) return at;
  return text.size();
}

}  // namespace

std::string PageStartTags::withAttributesBounded(const std::string& text, std::size_t most, bool& bounded) {
  const std::string_view all(text);
  std::string out;
  std::size_t copied = 0;
  // Each step moves past what it read: the pass is bounded by the text's size.
  for (std::size_t at = all.find('<'); at != std::string_view::npos; at = all.find('<', at)) {
    if (all.substr(at, 4) == "<!--") {
      const std::size_t close = all.find("-->", at + 4);
      if (close == std::string_view::npos) break;
      at = close + 3;
      continue;
    }
    if (at + 1 >= all.size() || !startTagsLetter(all[at + 1])) {
      ++at;
      continue;
    }
    const StartTag tag = startTagAt(all, at, most);
    if (tag.cutFrom != std::string_view::npos) {
      if (out.empty()) out.reserve(text.size());
      out.append(all, copied, tag.cutFrom - copied);
      // A self-closing tag keeps its slash.
      if (tag.end < all.size() && all[tag.end - 1] == '/') out += '/';
      copied = tag.end;
      bounded = true;
    }
    const std::size_t nameLength = tag.nameEnd - at - 1;
    std::size_t next = tag.end;
    for (std::string_view raw : {std::string_view("script"), std::string_view("style")})
      if (nameLength == raw.size() && startTagsSameIgnoringCase(all, at + 1, raw) && next < all.size())
        next = rawTextEnd(all, next + 1, raw);
    at = next;
  }
  if (copied == 0) return text;
  out.append(all, copied);
  return out;
}

}  // namespace pf
