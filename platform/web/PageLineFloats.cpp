#include "platform/web/PageLineFloats.h"

#include <memory>
#include <utility>
#include <vector>

#include "platform/web/PagePixels.h"

namespace pf {

int PageLineFloats::place(litehtml::html_tag& container, litehtml::box::vector& boxes,
                          const litehtml::element::ptr& element, int maxWidth, const std::function<int()>& place) {
  if (!goesBelowLine(container, boxes, element, maxWidth)) return place();
  const int top = finishedBottom(static_cast<const litehtml::line_box&>(*boxes.back()));
  int left = 0;
  int right = maxWidth;
  container.get_line_left_right(top, maxWidth, left, right);
  litehtml::font_metrics metrics;
  container.get_font(&metrics);
  boxes.push_back(
      std::make_unique<litehtml::line_box>(top, left, right, container.line_height(), metrics, litehtml::text_align_left));
  const litehtml::box* below = boxes.back().get();
  const int width = place();
  // The engine drops an empty last line as it narrows it for the float; the current line goes on.
  if (!boxes.empty() && boxes.back().get() == below) boxes.pop_back();
  return width;
}

bool PageLineFloats::goesBelowLine(litehtml::html_tag& container, const litehtml::box::vector& boxes,
                                   const litehtml::element::ptr& element, int maxWidth) {
  const litehtml::element_position position = element->get_element_position();
  if (element->get_float() == litehtml::float_none || position == litehtml::element_position_absolute ||
      position == litehtml::element_position_fixed)
    return false;
  if (boxes.empty() || boxes.back()->get_type() != litehtml::box_line || boxes.back()->is_empty()) return false;
  const litehtml::box& line = *boxes.back();
  int left = 0;
  int right = maxWidth;
  container.get_line_left_right(line.top(), maxWidth, left, right);
  // Its width as the engine lays it out; the engine lays it out again where it places it.
  element->render(0, 0, maxWidth);
  return contentWidth(static_cast<const litehtml::line_box&>(line)) + element->width() > right - left;
}

int PageLineFloats::contentWidth(const litehtml::line_box& line) {
  litehtml::line_box copy(line);
  litehtml::elements_vector items;
  copy.get_elements(items);
  int width = line.width();
  for (auto item = items.rbegin(); item != items.rend() && (*item)->is_white_space(); ++item) width -= (*item)->width();
  return width;
}

int PageLineFloats::finishedBottom(const litehtml::line_box& line) {
  // Finishing a copy places the line's items (aligned, trailing spaces skipped): they are put back,
  // to be finished once with the line.
  litehtml::line_box finished(line);
  litehtml::elements_vector items;
  finished.get_elements(items);
  std::vector<std::pair<litehtml::position, bool>> kept;
  kept.reserve(items.size());
  for (const auto& item : items) kept.emplace_back(item->get_position(), item->skip());
  finished.finish(false);
  for (std::size_t i = 0; i < items.size(); ++i) {
    items[i]->get_position() = kept[i].first;
    items[i]->skip(kept[i].second);
  }
  return PagePixels::sum(finished.top(), finished.height());
}

}  // namespace pf
