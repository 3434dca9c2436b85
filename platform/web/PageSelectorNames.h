#pragma once
// Internal to platform/web: ids and class names the layout engine can match whatever characters
// they hold. The engine reads no escape in a selector and ends a name at ".", "#", ":", "[" or a
// space, so ".md\:hidden", "#a\ b" and ".w-1\/2" matched nothing. Each character a name cannot
// hold is written, in the elements' id and class attributes and in the selectors alike, as a
// character of a private-use plane that no page writes. The engine matches an attribute selector
// on "class" against any element with a class, whatever its value: such a selector names a copy of
// the attribute (kClassAttribute), which it matches as written. Any thread.

#include <string>
#include <string_view>

namespace pf {

class PageSelectorNames {
 public:
  // The copy of each element's class attribute (as classList writes it) that [class...] selectors match.
  static constexpr char kClassAttribute[] = "data-page-class";

  // An id attribute's value, or a class attribute's list of names (its white space kept), as the
  // selectors name it.
  static std::string id(std::string_view value);
  static std::string classList(std::string_view value);
  // Text with each character written in the private-use plane as the attributes write it: generated
  // content that shows an id or class (attr()) shows it as the page wrote it.
  static std::string asWritten(std::string_view text);
  // A selector (or a list of them) with its escapes read: each character they stand for that a name
  // cannot hold written as the attributes write it; the value an [id=...] or [class=...] selector
  // compares against likewise.
  static std::string selector(std::string_view selector);

  // The character the escape whose backslash stands at `at` writes (U+FFFD for one no text may
  // hold), the backslash itself when it escapes a line break or nothing, or 0 when it escapes a
  // character past ASCII, which is then read as it is. `at` ends past what was read.
  static char32_t escapedCharacter(std::string_view text, std::size_t& at);
};

}  // namespace pf
