#pragma once
// Internal to platform/web: the var() of plain properties put in place once every custom property of
// the document's elements is known. The engine substitutes a var() as it applies each rule, so a
// custom property declared by a later rule on the same element (of higher specificity, inside @media,
// in a style attribute) was not there yet, and it knows no fallback. The style pre-pass hands such
// var() on untouched (PageStyleText::kLateVar); here each takes the element's own or inherited value,
// else its own fallback, else, as CSS says of a value that cannot be computed, the inherited value
// of an inherited property and the initial one of another. One thread at a time, with its document.

#include <litehtml/litehtml.h>

#include <set>
#include <string>

namespace pf {

class PageLayoutBudget;

class PageVariables {
 public:
  // `declared`: every custom property the page declares; `properties`: those holding a late var().
  PageVariables(std::set<std::string> declared, std::set<std::string> properties);

  // Once the styles are computed (and again whenever they are recomputed), parents before children.
  // Within the layout's budget: past it the elements left keep their var() (which the engine does
  // not read) and are left out.
  void resolve(litehtml::element& root, PageLayoutBudget& budget) const;

 private:
  std::set<std::string> declared_;
  std::set<std::string> properties_;
};

}  // namespace pf
