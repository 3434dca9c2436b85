#include "platform/web/PageListNumbers.h"

#include <charconv>
#include <string>
#include <string_view>

namespace pf {

namespace {

// The attribute the engine reads an item's number from as it draws its marker.
constexpr char kListIndexAttribute[] = "list_index";

bool listIsItem(const litehtml::element& element) {
  const char* tag = element.get_tagName();
  return tag && std::string_view(tag) == "li";
}

// An integer attribute as browsers read it (leading spaces, a sign, digits), or `fallback`.
long listNumberAttribute(const litehtml::element& element, const char* name, long fallback) {
  const char* value = element.get_attr(name);
  if (!value) return fallback;
  std::string_view text(value);
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n')) text.remove_prefix(1);
  long number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  (void)end;
  return error == std::errc() ? number : fallback;
}

}  // namespace

void PageListNumbers::number(litehtml::element& root) {
  long next = listNumberAttribute(root, "start", 1);
  for (std::size_t i = 0; i < root.get_children_count(); ++i) {
    const auto child = root.get_child(static_cast<int>(i));
    if (listIsItem(*child)) {
      next = listNumberAttribute(*child, "value", next);
      child->set_attr(kListIndexAttribute, std::to_string(next++).c_str());
    }
    number(*child);
  }
}

}  // namespace pf
