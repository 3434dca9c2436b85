#include "platform/web/PageLineFloats.h"

namespace pf {

void PageLineFloats::makeRoom(litehtml::html_tag& container, const litehtml::box::vector& boxes,
                              const litehtml::element::ptr& floated, int maxWidth) {
  const litehtml::element_position position = floated->get_element_position();
  if (floated->get_float() == litehtml::float_none || position == litehtml::element_position_absolute ||
      position == litehtml::element_position_fixed)
    return;
  if (boxes.empty() || boxes.back()->get_type() != litehtml::box_line || boxes.back()->is_empty()) return;
  const litehtml::box& line = *boxes.back();
  litehtml::elements_vector items;
  boxes.back()->get_elements(items);
  if (items.empty()) return;
  int left = 0;
  int right = maxWidth;
  container.get_line_left_right(line.top(), maxWidth, left, right);
  // Its width as the engine lays it out; the engine lays it out again where it places it.
  floated->render(0, 0, maxWidth);
  if (line.width() + floated->width() <= right - left) return;
  // Ends the line: the new box made for its last item is a line, empty below it.
  litehtml::line_context next{};
  container.new_box(items.back(), maxWidth, next);
}

}  // namespace pf
