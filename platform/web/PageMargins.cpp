#include "platform/web/PageMargins.h"

#include <litehtml/litehtml.h>

#include <algorithm>
#include <string>
#include <string_view>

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

// An inline element with nothing in it and no edges (a named anchor before a heading) makes a line of
// nothing, which browsers do not count as content between margins. Recursion is bounded by the page's
// depth and the loop by the element's children.
bool marginsIsEmptyInline(const litehtml::element& element, int width) {
  if (marginsIsOutOfFlowFiller(element)) return true;
  auto& edges = const_cast<litehtml::element&>(element);
  if (element.get_display() != litehtml::display_inline || element.is_replaced() || edges.is_break()) return false;
  // A word is an inline leaf with text.
  if (element.get_children_count() == 0) {
    litehtml::tstring text;
    edges.get_text(text);
    if (!text.empty()) return false;
  }
  edges.calc_outlines(width);
  if (edges.margin_left() != 0 || edges.margin_right() != 0 || edges.padding_left() != 0 ||
      edges.padding_right() != 0 || edges.border_left() != 0 || edges.border_right() != 0)
    return false;
  for (std::size_t i = 0; i < element.get_children_count(); ++i)
    if (!marginsIsEmptyInline(*element.get_child(static_cast<int>(i)), width)) return false;
  return true;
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

// Whether the element's top margin collapses with its first child's: a block in flow that holds no
// floats of its own (the body does, to the engine, and not to browsers), with no border or padding
// at its top.
bool marginsCollapsesWithFirstChild(litehtml::element& parent, int width) {
  if (!marginsIsBlockInFlow(parent) || parent.get_display() == litehtml::display_table) return false;
  if (!parent.is_body() && parent.is_floats_holder()) return false;
  for (const char* property : {"margin", "margin-top", "padding", "padding-top"})
    if (marginsInPercent(parent, property)) return false;
  parent.calc_outlines(width);
  return parent.padding_top() == 0 && parent.border_top() == 0;
}

// The first child in flow, where a block that may collapse with its parent; nullptr where content
// (text, an inline element) comes first or there is none.
litehtml::element* marginsFirstBlockChild(const litehtml::element& parent, int width) {
  for (std::size_t i = 0; i < parent.get_children_count(); ++i) {
    const auto child = parent.get_child(static_cast<int>(i));
    if (marginsIsEmptyInline(*child, width)) continue;
    const auto position = child->get_element_position();
    if (child->get_float() != litehtml::float_none || position == litehtml::element_position_absolute ||
        position == litehtml::element_position_fixed)
      continue;
    if (!marginsIsBlockInFlow(*child) || child->get_clear() != litehtml::clear_none) return nullptr;
    return child.get();
  }
  return nullptr;
}

bool marginsIsTablePart(const litehtml::element& element) {
  switch (element.get_display()) {
    case litehtml::display_table_cell:
    case litehtml::display_table_row:
    case litehtml::display_table_row_group:
    case litehtml::display_table_header_group:
    case litehtml::display_table_footer_group:
    case litehtml::display_table_column:
    case litehtml::display_table_column_group:
      return true;
    default:
      return false;
  }
}

// No height of its own: none set, or set to nothing.
bool marginsHasNoSetHeight(const litehtml::element& element) {
  for (const char* property : {"height", "min-height"}) {
    const char* value = element.get_style_property(property, false);
    if (!value) continue;
    const std::string_view set = value;
    if (set != "auto" && set != "0" && set != "0px") return false;
  }
  return true;
}

// A block in flow whose margins meet through it: nothing in it, nothing set between its top and bottom.
bool marginsIsEmptyBlock(litehtml::element& element, int width) {
  if (element.get_display() != litehtml::display_block || !element.in_normal_flow() ||
      element.get_float() != litehtml::float_none || element.get_clear() != litehtml::clear_none ||
      element.is_floats_holder() || element.is_replaced() || !marginsHasNoSetHeight(element))
    return false;
  for (std::size_t i = 0; i < element.get_children_count(); ++i)
    if (!marginsIsEmptyInline(*element.get_child(static_cast<int>(i)), width)) return false;
  for (const char* property : {"margin", "margin-top", "margin-bottom"})
    if (marginsInPercent(element, property)) return false;
  element.calc_outlines(width);
  return element.padding_top() == 0 && element.padding_bottom() == 0 && element.border_top() == 0 &&
         element.border_bottom() == 0;
}

// The empty block's margins and the bottom margin of the block above it, if any, are one: the empty
// block's bottom margin, which the engine collapses with what follows or with its parent's bottom.
void marginsCollapseThrough(litehtml::element& empty, litehtml::element* upper, int width) {
  int above = 0;
  if (upper && !marginsInPercent(*upper, "margin") && !marginsInPercent(*upper, "margin-bottom")) {
    upper->calc_outlines(width);
    above = upper->margin_bottom();
  }
  const int top = empty.margin_top(), bottom = empty.margin_bottom();
  if (top == 0 && above == 0) return;
  if (above != 0) {
    upper->add_style("margin-bottom: 0 !important", "");
    upper->parse_styles(true);
  }
  const int one = std::max({0, top, bottom, above}) + std::min({0, top, bottom, above});
  empty.add_style("margin-top: 0 !important; margin-bottom: " + std::to_string(one) + "px !important", "");
  empty.parse_styles(true);
}

void marginsSetTop(litehtml::element& element, int margin) {
  element.add_style("margin-top: " + std::to_string(margin) + "px !important", "");
  element.parse_styles(true);
}

}  // namespace

void PageMargins::dropFromTableParts(litehtml::element& root, int width) {
  for (std::size_t i = 0; i < root.get_children_count(); ++i) dropFromTableParts(*root.get_child(static_cast<int>(i)), width);
  if (!marginsIsTablePart(root)) return;
  root.calc_outlines(width);
  if (root.margin_top() == 0 && root.margin_bottom() == 0 && root.margin_left() == 0 && root.margin_right() == 0) return;
  root.add_style("margin: 0 !important", "");
  root.parse_styles(true);
}

void PageMargins::collapseEmptyBlocks(litehtml::element& root, int width) {
  litehtml::element* upper = nullptr;
  for (std::size_t i = 0; i < root.get_children_count(); ++i) {
    const auto child = root.get_child(static_cast<int>(i));
    collapseEmptyBlocks(*child, width);
    if (marginsIsOutOfFlowFiller(*child)) continue;
    if (!marginsIsBlockInFlow(*child)) {
      upper = nullptr;
      continue;
    }
    if (marginsIsEmptyBlock(*child, width)) marginsCollapseThrough(*child, upper, width);
    upper = child.get();
  }
}

void PageMargins::collapseFirstChildren(litehtml::element& root, int width) {
  for (std::size_t i = 0; i < root.get_children_count(); ++i) collapseFirstChildren(*root.get_child(static_cast<int>(i)), width);
  if (!marginsCollapsesWithFirstChild(root, width)) return;
  litehtml::element* child = marginsFirstBlockChild(root, width);
  if (!child || marginsInPercent(*child, "margin") || marginsInPercent(*child, "margin-top")) return;
  child->calc_outlines(width);
  const int own = root.margin_top(), inner = child->margin_top();
  if (inner == 0) return;
  marginsSetTop(root, std::max({0, own, inner}) + std::min({0, own, inner}));
  marginsSetTop(*child, 0);
}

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
