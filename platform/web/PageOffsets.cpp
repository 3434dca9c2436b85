/*
 * Recurses over the element tree, children before their parent. On each absolute or fixed element
 * whose width and both horizontal offsets, or whose height and both vertical offsets, are all
 * given, it forces the right or bottom to auto.
 */
#include "platform/web/PageOffsets.h"

namespace pf {

void PageOffsets::settle(litehtml::element& root) {
  for (std::size_t i = 0; i < root.get_children_count(); ++i) settle(*root.get_child(static_cast<int>(i)));
  const auto position = root.get_element_position();
  if (position != litehtml::element_position_absolute && position != litehtml::element_position_fixed) return;
  const litehtml::css_offsets offsets = root.get_css_offsets();
  const bool overWidth = !root.get_css_width().is_predefined() && !offsets.left.is_predefined() &&
                         !offsets.right.is_predefined();
  const bool overHeight = !root.get_css_height().is_predefined() && !offsets.top.is_predefined() &&
                          !offsets.bottom.is_predefined();
  if (!overWidth && !overHeight) return;
  if (overWidth) root.add_style("right: auto !important", "");
  if (overHeight) root.add_style("bottom: auto !important", "");
  // Reparses so the added declarations reach the element's computed style.
  root.parse_styles(true);
}

}  // namespace pf
