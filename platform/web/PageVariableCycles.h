#pragma once
// Internal to platform/web: custom properties whose values name themselves, directly or through
// others. A browser takes such a property as invalid; the layout engine puts a var() in place again
// and again for as long as what it put in place holds one, so on a cycle it never ends. The page's
// declarations of those names are left out (each var() of them then takes its fallback, or leaves
// its property invalid). Names are taken across the whole page, not element by element: two rules
// naming each other on elements that never meet are left out too. The names each value names are
// kept as it is declared (CustomProperties::names), so no check goes over every value again; each
// asks the page's budget at every step, and a check past it is taken as a cycle. Any thread.

#include <set>
#include <string>
#include <string_view>

#include "platform/web/PageStyleText.h"

namespace pf {

class PageVariableCycles {
 public:
  // Records that `name` is declared with `value` (a value, or its first fallback).
  static void note(PageStyleText::CustomProperties& custom, const std::string& name, std::string_view value);
  // The names on a cycle among every value and fallback declared.
  static std::set<std::string> of(const PageStyleText::CustomProperties& custom);
  // Whether declaring `name: value` would close a cycle with the values declared so far.
  static bool closes(const PageStyleText::CustomProperties& custom, const std::string& name, std::string_view value);
};

}  // namespace pf
