/*
 * Copies the text, and where a star would follow a slash already copied, writes the star as an
 * escape inside a quoted string or puts a space before it elsewhere; a backslash and the character
 * after it are copied together, and a string ends at its quote or a newline.
 */
#include "platform/web/PageCommentOpeners.h"

namespace pf {

std::string PageCommentOpeners::hidden(std::string text) {
  if (text.find("/*") == std::string::npos) return text;
  // One pass over the text: bounded by its size.
  std::string out;
  out.reserve(text.size() + 8);
  char quote = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '*' && !out.empty() && out.back() == '/') {
      out += quote ? "\\2a " : " *";
      continue;
    }
    out += c;
    if (c == '\\' && at + 1 < text.size() && text[at + 1] != '*') {
      out += text[++at];
    } else if (quote && (c == quote || c == '\n')) {
      quote = 0;
    } else if (!quote && (c == '"' || c == '\'')) {
      quote = c;
    }
  }
  return out;
}

}  // namespace pf
