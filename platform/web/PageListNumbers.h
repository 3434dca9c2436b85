#pragma once
// Internal to platform/web: the numbers of an ordered list's items. The layout engine numbers an item
// only in a list item class of its own, which the page's bounded elements replace: here each item of
// a list gets its number once the document's styles are known, as HTML numbers it. A list owns the
// items inside it that no inner list owns (one inside a <div> of the list too); an item no list holds
// belongs to its parent. Numbers run from the list's start (or an item's value) up, or down from its
// count for a reversed list; items not shown are not counted. One thread at a time, with its document.

#include <litehtml/litehtml.h>

#include <optional>
#include <string_view>

namespace pf {

class PageListNumbers {
 public:
  static void number(litehtml::element& root);

  // The marker style a list's or an item's type attribute names: "1", "a", "A", "i" or "I" of an
  // <ol> or <li>, "disc", "circle", "square" or "none" in any case of a <ul> or <li>; nullptr for any
  // other. The engine matches attribute values ignoring case, where "a" and "A" differ: the element
  // is given the style's name in an attribute of its own, which the user-agent sheet reads.
  static const char* typeStyle(std::string_view tag, std::string_view type);
  static constexpr char kTypeStyleAttribute[] = "data-page-list-style";

  // An integer as HTML's rules for parsing integers read it (white space, a sign, digits, anything
  // after them ignored); nullopt when it is none or outside an int, as browsers then ignore it.
  static std::optional<int> integer(std::string_view text);
};

}  // namespace pf
