/*
 * Moves a float whose width is not positive back up to where browsers place it, after the engine
 * has placed it. place() first reads where the search should start (firstTop), then lets the
 * engine place the float. Only for such a float does it find the highest top that no earlier float
 * undercuts (highestTop), and it moves the float there beside the room the line leaves.
 */
#include "platform/web/PageWidthlessFloats.h"

#include <algorithm>

#include "platform/web/PageFloatLists.h"
#include "platform/web/PagePixels.h"

namespace pf {

int PageWidthlessFloats::place(litehtml::html_tag& container, const litehtml::box::vector& boxes,
                               const litehtml::element::ptr& element, int maxWidth, const std::function<int()>& place) {
  const litehtml::element_position position = element->get_element_position();
  if (element->get_float() == litehtml::float_none || position == litehtml::element_position_absolute ||
      position == litehtml::element_position_fixed)
    return place();
  // Read before the engine places the float, from the boxes as they stand then.
  const int first = firstTop(container, boxes, element);
  const int width = place();
  // A float with a width of its own takes room, so the engine's place stands.
  if (element->width() > 0) return width;
  const auto top = highestTop(element, first);
  if (!top || element->top() == *top) return width;
  int left = 0;
  int right = maxWidth;
  container.get_line_left_right(*top, maxWidth, left, right);
  if (right - left < element->width()) return width;
  // A left float goes to the line's left edge, and a right one ends at its right edge. For
  // example, left 40, content margin 10 and x 310 move it by -260.
  const int marginLeft = element->get_float() == litehtml::float_left ? left : right - element->width();
  PageFloatLists::move(element, marginLeft + element->content_margins_left() - element->get_position().x,
                       *top - element->top());
  return width;
}

int PageWidthlessFloats::firstTop(const litehtml::html_tag& container, const litehtml::box::vector& boxes,
                                  const litehtml::element::ptr& element) {
  auto last = boxes.rbegin();
  while (last != boxes.rend() && onlySpaces(**last)) ++last;
  int top = 0;
  if (last != boxes.rend())
    top = last == boxes.rbegin() && (*last)->get_type() == litehtml::box_line
              ? (*last)->top()
              : PagePixels::sum((*last)->top(), (*last)->height());
  return PageFloatLists::clearedTop(container, element, top);
}

bool PageWidthlessFloats::onlySpaces(const litehtml::box& box) {
  if (box.get_type() != litehtml::box_line) return false;
  // Asked for its items, a line gives them up: a copy is asked.
  litehtml::line_box copy(static_cast<const litehtml::line_box&>(box));
  litehtml::elements_vector items;
  copy.get_elements(items);
  return std::all_of(items.begin(), items.end(), [](const auto& item) { return item->is_white_space(); });
}

std::optional<int> PageWidthlessFloats::highestTop(const litehtml::element::ptr& element, int first) {
  const auto offset = PageFloatLists::holderOffset(element);
  if (!offset) return std::nullopt;
  const auto earlier = PageFloatLists::lowestEarlierTop(element);
  // Subtracting the offset brings the earlier floats' top into the container's terms. For example,
  // 500 with an offset of 120 gives 380.
  return earlier ? std::max(first, *earlier - *offset) : first;
}

}  // namespace pf
