/*
 * Numbers list items by walking the tree from the root through listNumberWithin. Each ol, ul or
 * menu gathers the shown li elements it owns with listOwnedItems, passing over hidden subtrees and
 * inner lists. An li that no list holds is numbered among its parent's direct children.
 * listNumberItems writes each number into the attribute the engine reads. integer parses the start
 * and value attributes, and typeStyle maps a type attribute to a marker style.
 */
#include "platform/web/PageListNumbers.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <string>
#include <vector>

namespace pf {

namespace {

// The attribute the engine reads an item's number from as it draws its marker.
constexpr char kListIndexAttribute[] = "list_index";

bool listTagIs(const litehtml::element& element, std::string_view name) {
  const char* tag = element.get_tagName();
  return tag && name == tag;
}

bool listIsList(const litehtml::element& element) {
  return listTagIs(element, "ol") || listTagIs(element, "ul") || listTagIs(element, "menu");
}

bool listIsShownItem(const litehtml::element& element) {
  return listTagIs(element, "li") && element.get_display() != litehtml::display_none;
}

// The items under the element that its list owns, in document order: an inner list owns its own,
// and nothing under a hidden element is shown.
void listOwnedItems(const litehtml::element& element, std::vector<litehtml::element*>& items) {
  for (std::size_t i = 0; i < element.get_children_count(); ++i) {
    const auto child = element.get_child(static_cast<int>(i));
    // A hidden child is passed over along with everything under it. An inner list is passed over
    // because listNumberWithin numbers it as the owner of its own items.
    if (child->get_display() == litehtml::display_none || listIsList(*child)) continue;
    if (listIsShownItem(*child)) items.push_back(child.get());
    // The walk also goes on into a shown item, so an li nested in an li (with no list between
    // them) belongs to this same list.
    listOwnedItems(*child, items);
  }
}

std::optional<int> listIntegerAttribute(const litehtml::element& element, const char* name) {
  const char* value = element.get_attr(name);
  return value ? PageListNumbers::integer(value) : std::nullopt;
}

void listNumberItems(const litehtml::element& owner, const std::vector<litehtml::element*>& items) {
  const bool ordered = listTagIs(owner, "ol");
  const bool reversed = ordered && owner.get_attr("reversed");
  // The count is clamped so that more than INT_MAX items cannot overflow an int. A reversed list
  // with no start counts down from it: three items give 3, 2, 1.
  const int count = static_cast<int>(std::min<std::size_t>(items.size(), INT_MAX));
  const std::optional<int> start = ordered ? listIntegerAttribute(owner, "start") : std::nullopt;
  // Kept as a long long so that one step past INT_MAX or INT_MIN can be worked out before it is
  // clamped back: start="2147483647" with two items gives 2147483647 twice.
  long long next = start.value_or(reversed ? count : 1);
  for (litehtml::element* item : items) {
    // A value attribute resets the count, and the following items go on from it: with start 1, a
    // second item of value 10 gives 1, 10, 11.
    if (const auto value = listIntegerAttribute(*item, "value")) next = *value;
    item->set_attr(kListIndexAttribute, std::to_string(next).c_str());
    // Counting past either end of an int stays there, as browsers count.
    next = std::clamp<long long>(next + (reversed ? -1 : 1), INT_MIN, INT_MAX);
  }
}

// Numbers every list in and under the element. Items no list holds belong to their parent.
void listNumberWithin(const litehtml::element& element, bool inList) {
  std::vector<litehtml::element*> items;
  if (listIsList(element)) {
    listOwnedItems(element, items);
    inList = true;
  } else if (!inList) {
    for (std::size_t i = 0; i < element.get_children_count(); ++i) {
      const auto child = element.get_child(static_cast<int>(i));
      if (listIsShownItem(*child)) items.push_back(child.get());
    }
  }
  if (!items.empty()) listNumberItems(element, items);
  for (std::size_t i = 0; i < element.get_children_count(); ++i)
    listNumberWithin(*element.get_child(static_cast<int>(i)), inList);
}

}  // namespace

std::optional<int> PageListNumbers::integer(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\n\f\r");
  if (first == std::string_view::npos) return std::nullopt;
  text.remove_prefix(first);
  const bool negative = text.front() == '-';
  if (negative || text.front() == '+') text.remove_prefix(1);
  // A digit must follow the sign, so "-" and "+x" give nullopt. from_chars stops at the first
  // non-digit, so " 12px" gives 12.
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text.front()))) return std::nullopt;
  long long magnitude = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  (void)end;
  // Too many digits for a long long fail here with result_out_of_range.
  if (error != std::errc()) return std::nullopt;
  const long long value = negative ? -magnitude : magnitude;
  // "-2147483648" parses as a positive magnitude that fits a long long, so negating it gives
  // INT_MIN, which is accepted.
  if (value < INT_MIN || value > INT_MAX) return std::nullopt;
  return static_cast<int>(value);
}

const char* PageListNumbers::typeStyle(std::string_view tag, std::string_view type) {
  // "li" passes both tests, so an item accepts the ordered types and the bullet names alike.
  if (tag == "ol" || tag == "li") {
    if (type == "1") return "decimal";
    if (type == "a") return "lower-alpha";
    if (type == "A") return "upper-alpha";
    if (type == "i") return "lower-roman";
    if (type == "I") return "upper-roman";
  }
  if (tag == "ul" || tag == "li") {
    std::string lower(type);
    // Only the bullet names are lowercased. The ordered types are compared exactly because "a" and
    // "A" differ.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* bullet : {"disc", "circle", "square", "none"})
      if (lower == bullet) return bullet;
  }
  return nullptr;
}

void PageListNumbers::number(litehtml::element& root) {
  listNumberWithin(root, false);
}

}  // namespace pf
