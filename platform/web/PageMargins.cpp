#include "platform/web/PageMargins.h"

#include <litehtml/litehtml.h>

#include <algorithm>
#include <string>

namespace pf {

namespace {

bool marginsIsBlockInFlow(const litehtml::element& element) {
  const auto display = element.get_display();
  return (display == litehtml::display_block || display == litehtml::display_list_item ||
          display == litehtml::display_table) &&
         element.in_normal_flow() && element.get_float() == litehtml::float_none;
}

// Nothing between two blocks that keeps their margins apart: white space, comments, hidden elements.
bool marginsIsOutOfFlowFiller(const litehtml::element& element) {
  return const_cast<litehtml::element&>(element).is_white_space() ||
         element.get_display() == litehtml::display_none || element.is_comment();
}

bool marginsInPercent(const litehtml::element& element, const char* property) {
  const char* value = element.get_style_property(property, false);
  return value && std::string(value).find('%') != std::string::npos;
}

void marginsCollapsePair(litehtml::element& upper, litehtml::element& lower, int width) {
  for (const char* property : {"margin", "margin-bottom", "padding", "padding-bottom"})
    if (marginsInPercent(upper, property)) return;
  for (const char* property : {"margin", "margin-top"})
    if (marginsInPercent(lower, property)) return;
  upper.calc_outlines(width);
  lower.calc_outlines(width);
  // Only where the engine keeps them apart. A negative margin adds to a positive one in a browser too;
  // two negative ones are left adding up.
  if (upper.padding_bottom() == 0 && upper.border_bottom() == 0) return;
  const int bottom = upper.margin_bottom(), top = lower.margin_top();
  if (bottom <= 0 || top < 0 || lower.get_clear() != litehtml::clear_none) return;
  upper.add_style("margin-bottom: 0 !important", "");
  upper.parse_styles(true);
  lower.add_style("margin-top: " + std::to_string(std::max(bottom, top)) + "px !important", "");
  lower.parse_styles(true);
}

}  // namespace

void PageMargins::collapseSiblings(litehtml::element& root, int width) {
  litehtml::element* upper = nullptr;
  for (std::size_t i = 0; i < root.get_children_count(); ++i) {
    const auto child = root.get_child(static_cast<int>(i));
    collapseSiblings(*child, width);
    if (marginsIsOutOfFlowFiller(*child)) continue;
    if (!marginsIsBlockInFlow(*child)) {
      upper = nullptr;
      continue;
    }
    if (upper) marginsCollapsePair(*upper, *child, width);
    upper = child.get();
  }
}

}  // namespace pf
