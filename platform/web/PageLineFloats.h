#pragma once
// Internal to platform/web: where a float met after inline content on a line goes. Browsers place it
// beside that content, at the line's top, when it fits in the room the line has left; else below the
// line. The layout engine puts it at the line's top either way, over the line's words where they
// cannot move (preformatted text). A float that does not fit is placed here on a new line started
// below the current one, where the engine then places it as a float met before any content.

#include <litehtml/litehtml.h>

namespace pf {

class PageLineFloats {
 public:
  // Starts a new line in `container` when `floated` is a float that does not fit beside the content
  // of its current line (`boxes`, the container's boxes), so that it goes below that line.
  static void makeRoom(litehtml::html_tag& container, const litehtml::box::vector& boxes,
                       const litehtml::element::ptr& floated, int maxWidth);
};

}  // namespace pf
