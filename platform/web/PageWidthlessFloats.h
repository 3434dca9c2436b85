#pragma once
// Internal to platform/web: a float whose negative margins take all its width (the sidebar of a
// two-column theme, `margin-left: -100%` after a float as wide as the box) takes no room, so browsers
// place it where it comes, beside floats that fill the line, over the margin the body leaves for it.
// The engine moves every float below a line with no room left: its sidebar stood after the whole body,
// left of the screen, unseen. Such a float is moved back up here, where browsers place it.

#include <litehtml/litehtml.h>

#include <functional>
#include <optional>

namespace pf {

class PageWidthlessFloats {
 public:
  // Places `element` in `container` (whose boxes are `boxes`); `place` places it as the engine does,
  // and what it returns is returned.
  static int place(litehtml::html_tag& container, const litehtml::box::vector& boxes,
                   const litehtml::element::ptr& element, int maxWidth, const std::function<int()>& place);

 private:
  // Where browsers begin to look for the float's place: the current line's top, or below the last
  // block or the last line before lines of nothing but spaces (which browsers do not make, and the
  // engine places below the floats that fill the line), clear of what it must clear.
  static int firstTop(const litehtml::html_tag& container, const litehtml::box::vector& boxes,
                      const litehtml::element::ptr& element);
  static bool onlySpaces(const litehtml::box& box);
  // The highest top it may have, from `first` down: no float placed before it stands lower. None
  // where its holder does not keep it.
  static std::optional<int> highestTop(const litehtml::element::ptr& element, int first);
};

}  // namespace pf
