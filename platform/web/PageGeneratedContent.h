#pragma once
// Internal to platform/web: what a rule's "content" makes on an element, counted before the layout engine
// makes it: its strings, each attr() as the element's attribute holds it, each var() as the engine puts it
// in place (again and again, for as long as what it put holds one; wherever the engine finds one, in a
// string too), a counter or quote as one word. Counted without making the text, each name once, asking the
// page's budget at every step: a value that names another ten times at each level counts as what it grows
// to. One thread at a time, with its document.

#include <litehtml/litehtml.h>

#include <cstddef>
#include <optional>
#include <string>

namespace pf {

class PageLayoutBudget;

class PageGeneratedContent {
 public:
  struct Made {
    std::size_t words = 0;
    std::size_t bytes = 0;
  };
  // What the declarations' "content" makes on the element (nothing when they have none); nullopt
  // when the budget ran out counting it.
  static std::optional<Made> of(const std::string& declarations, const litehtml::element& element,
                                PageLayoutBudget& budget);
};

}  // namespace pf
