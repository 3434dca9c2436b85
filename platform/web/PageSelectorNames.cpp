#include "platform/web/PageSelectorNames.h"

#include <cctype>

#include "platform/foundation/Utf8.h"

namespace pf {

namespace {

// Characters the engine's selectors take as part of a name.
bool selectorNameChar(unsigned char c) {
  return std::isalnum(c) || c == '-' || c == '_' || c >= 0x80;
}

bool selectorSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

constexpr char32_t kPrivatePlane = 0xF0000;

// One character of a name: as it is when a name holds it, else in the private-use plane. Nothing
// for none.
void selectorAppendNameChar(std::string& out, char32_t code) {
  if (code == 0) return;
  if (code >= 0x80 || selectorNameChar(static_cast<unsigned char>(code)))
    utf8::append(out, code);
  else
    utf8::append(out, kPrivatePlane + code);
}

// A byte of UTF-8 text in a name: those of characters past ASCII stay as they are.
void selectorAppendNameByte(std::string& out, char c) {
  if (static_cast<unsigned char>(c) >= 0x80) out += c;
  else selectorAppendNameChar(out, static_cast<unsigned char>(c));
}

std::string selectorNamesOf(std::string_view value, bool keepSpaces) {
  std::string out;
  for (const char c : value) {
    if (keepSpaces && selectorSpace(c))
      out += c;
    else
      selectorAppendNameByte(out, c);
  }
  return out;
}

int selectorHexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The attribute selector whose "[" stands at `at`, written out up to its "]"; `at` ends past it.
// The value of an id or class one is written as the attributes are.
void selectorAppendAttribute(std::string& out, std::string_view text, std::size_t& at) {
  std::size_t nameEnd = at + 1;
  while (nameEnd < text.size() && selectorNameChar(static_cast<unsigned char>(text[nameEnd]))) ++nameEnd;
  std::string name(text.substr(at + 1, nameEnd - at - 1));
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const bool names = name == "id" || name == "class";
  std::size_t i = at;
  if (name == "class") {
    out.append("[").append(PageSelectorNames::kClassAttribute);
    i = nameEnd;
  }
  for (char quote = 0; i < text.size();) {
    const char c = text[i];
    if (quote == 0 && c == ']') break;
    if ((c == '"' || c == '\'') && (quote == 0 || quote == c)) {
      quote = quote == 0 ? c : 0;
      // The engine reads a value with a space only between double quotes.
      out += names ? '"' : c;
      ++i;
    } else if (quote == 0 || !names) {
      // Whatever else the engine reads as it is, an escape with it.
      out += text[i++];
      if (c == '\\' && i < text.size()) out += text[i++];
    } else if (c == '\\') {
      selectorAppendNameChar(out, PageSelectorNames::escapedCharacter(text, i));
    } else if (name == "class" && selectorSpace(c)) {
      out += text[i++];
    } else {
      selectorAppendNameByte(out, text[i++]);
    }
  }
  at = i;
}

}  // namespace

char32_t PageSelectorNames::escapedCharacter(std::string_view text, std::size_t& at) {
  ++at;
  if (at >= text.size() || text[at] == '\n' || text[at] == '\r' || text[at] == '\f') return U'\\';
  if (static_cast<unsigned char>(text[at]) >= 0x80) return 0;
  if (selectorHexValue(text[at]) < 0) return static_cast<unsigned char>(text[at++]);
  char32_t code = 0;
  for (int digits = 0; digits < 6 && at < text.size() && selectorHexValue(text[at]) >= 0; ++digits)
    code = code * 16 + static_cast<char32_t>(selectorHexValue(text[at++]));
  if (at + 1 < text.size() && text[at] == '\r' && text[at + 1] == '\n') at += 2;
  else if (at < text.size() && selectorSpace(text[at])) ++at;
  const bool valid = code != 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
  return valid ? code : U'\uFFFD';
}

std::string PageSelectorNames::asWritten(std::string_view text) {
  // The plane's characters take four bytes, starting F3 B0 80.
  if (text.find("\xF3\xB0\x80") == std::string_view::npos && text.find("\xF3\xB0\x81") == std::string_view::npos)
    return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const utf8::Character c = utf8::decode(text, pos);
    if (c.codePoint >= kPrivatePlane && c.codePoint < kPrivatePlane + 0x80)
      out += static_cast<char>(c.codePoint - kPrivatePlane);
    else
      out.append(text.substr(pos, c.size));
    pos += c.size;
  }
  return out;
}

std::string PageSelectorNames::id(std::string_view value) {
  return selectorNamesOf(value, false);
}

std::string PageSelectorNames::classList(std::string_view value) {
  return selectorNamesOf(value, true);
}

std::string PageSelectorNames::selector(std::string_view selector) {
  if (selector.find('\\') == std::string_view::npos && selector.find('[') == std::string_view::npos)
    return std::string(selector);
  std::string out;
  for (std::size_t at = 0; at < selector.size();) {
    if (selector[at] == '\\') {
      selectorAppendNameChar(out, PageSelectorNames::escapedCharacter(selector, at));
    } else if (selector[at] == '[') {
      selectorAppendAttribute(out, selector, at);
    } else {
      out += selector[at++];
    }
  }
  return out;
}

}  // namespace pf
