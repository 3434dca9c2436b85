#pragma once
// Internal to platform/web: the page's elements as the layout engine makes them, each asking the
// layout budget (PageLayoutBudget) before it lays itself out. Once the budget is spent, one already
// laid out in this layout keeps where it was, and one not yet laid out is left out: no size, nothing
// drawn or read, its content with it. A list item's marker is written in decimal where the engine
// would write a number out of its style's range. A table's header and footer row groups are laid out
// at its top and end and its columns give their widths, which the engine's tables do not do; each
// element's font weight is computed as CSS does (PageFontWeight). Elements the engine gives a
// behaviour of their own that layout does not depend on (line breaks, links to sheets, pictures,
// script, style) are left to it.

#include <litehtml/litehtml.h>

#include <memory>

namespace pf {

class PageLayoutBudget;

class PageBoundedElements {
 public:
  // The element for the tag, or nullptr where the engine makes its own.
  static std::shared_ptr<litehtml::element> make(const char* tag, const std::shared_ptr<litehtml::document>& doc,
                                                 PageLayoutBudget& budget);
  // Whether the element was left out of the last layout.
  static bool leftOut(const litehtml::element& element);
};

}  // namespace pf
