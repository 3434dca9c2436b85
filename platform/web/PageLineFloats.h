#pragma once
// Internal to platform/web: where a float met after inline content on a line goes. Browsers place it
// beside that content, at the line's top, when it fits in the room the line has left (spaces at the
// line's end hang past it); else below the line, the line's content going on beside what came
// before. The layout engine puts it at the line's top either way, over the line's words where they
// cannot move (preformatted text). A float that does not fit is handed to the engine here with an
// empty line below the current one standing last, so that the engine places it there as a float met
// before any content; the current line goes on.

#include <litehtml/litehtml.h>

#include <functional>

namespace pf {

class PageLineFloats {
 public:
  // Places `element` in `container` (whose boxes are `boxes`) as browsers do; `place` places it as
  // the engine does, and what it returns is returned.
  static int place(litehtml::html_tag& container, litehtml::box::vector& boxes, const litehtml::element::ptr& element,
                   int maxWidth, const std::function<int()>& place);

 private:
  // Whether `element` is a float that does not fit beside the content of the last box, a line.
  static bool goesBelowLine(litehtml::html_tag& container, const litehtml::box::vector& boxes,
                            const litehtml::element::ptr& element, int maxWidth);
  // The width of the line's content beside which a float goes: spaces that end it hang past it.
  static int contentWidth(const litehtml::line_box& line);
  // The line's bottom as the engine will finish it, were nothing more put on it.
  static int finishedBottom(const litehtml::line_box& line);
};

}  // namespace pf
