/*
 * Masks secret values in text bound for logs. For each listed key it replaces the value after a
 * JSON "key": or a form key= with kMask, one pass per key over the whole text. redactedURL first
 * masks any user part of a URL's authority, then does the same.
 */
#include "core/http/RequestLogRedactor.h"

#include <cctype>

#include "platform/foundation/TextHelpers.h"

namespace core {

namespace {

// Matched in any case but only as whole keys: "psw" does not mask "oldPsw=x" because a letter
// comes before it, so the "oldPsw" entry handles that.
constexpr std::string_view kSecretKeys[] = {"password", "loginName", "session_", "psw", "oldPsw"};

bool isSpace(char c) {
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}

std::size_t skipSpaces(std::string_view text, std::size_t at) {
  while (at < text.size() && isSpace(text[at])) ++at;
  return at;
}

// End of the JSON value starting at `at`: past a string literal's closing quote, else before the
// next separator.
std::size_t jsonValueEnd(std::string_view text, std::size_t at) {
  // A backslash skips the next character, so an escaped quote stays inside the value; an
  // unterminated string runs to the end of the text.
  if (at < text.size() && text[at] == '"') {
    for (std::size_t i = at + 1; i < text.size(); ++i) {
      if (text[i] == '\\') {
        ++i;
      } else if (text[i] == '"') {
        return i + 1;
      }
    }
    return text.size();
  }
  std::size_t end = at;
  while (end < text.size() && text[end] != ',' && text[end] != '}' && text[end] != ']' &&
         !isSpace(text[end])) {
    ++end;
  }
  return end;
}

// Stopping at '"' ends a form value at the closing quote of a JSON string that holds it.
std::size_t formValueEnd(std::string_view text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && text[end] != '&' && text[end] != '#' && text[end] != ';' && text[end] != '"' &&
         !isSpace(text[end])) {
    ++end;
  }
  return end;
}

bool isFormBoundary(char c) {
  return c == '?' || c == '&' || c == ';' || isSpace(c);
}

// Masks every value of one key; answers the text with the masks in place.
std::string maskKey(std::string text, std::string_view key) {
  std::size_t from = 0;
  while ((from = pf::text::findIgnoringCase(text, key, from)) != std::string::npos) {
    const std::size_t keyEnd = from + key.size();
    // The start of the text counts as '&', so a key at position 0 can begin a form pair.
    const char before = from > 0 ? text[from - 1] : '&';
    if (before == '"' && keyEnd < text.size() && text[keyEnd] == '"') {
      const std::size_t colon = skipSpaces(text, keyEnd + 1);
      if (colon < text.size() && text[colon] == ':') {
        const std::size_t value = skipSpaces(text, colon + 1);
        const std::string mask = std::string("\"") + RequestLogRedactor::kMask + "\"";
        text.replace(value, jsonValueEnd(text, value) - value, mask);
        // Searching resumes past the inserted mask so it is never scanned again; a key in neither
        // shape is skipped at its end.
        from = value + mask.size();
        continue;
      }
    } else if (isFormBoundary(before) && keyEnd < text.size() && text[keyEnd] == '=') {
      const std::size_t value = keyEnd + 1;
      text.replace(value, formValueEnd(text, value) - value, RequestLogRedactor::kMask);
      from = value + std::string_view(RequestLogRedactor::kMask).size();
      continue;
    }
    from = keyEnd;
  }
  return text;
}

}  // namespace

std::string RequestLogRedactor::redact(std::string text) {
  for (std::string_view key : kSecretKeys) text = maskKey(std::move(text), key);
  return text;
}

std::string RequestLogRedactor::redactedURL(const std::optional<pf::Url>& url) {
  if (!url) return "(no URL)";
  std::string text = url->absoluteString();
  const std::size_t authority = text.find("://");
  if (authority != std::string::npos) {
    const std::size_t start = authority + 3;
    const std::size_t end = text.find_first_of("/?#", start);
    const std::size_t at = text.rfind('@', end == std::string::npos ? std::string::npos : end);
    if (at != std::string::npos && at >= start) text.replace(start, at - start, kMask);
  }
  return redact(std::move(text));
}

}  // namespace core
