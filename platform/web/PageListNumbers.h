#pragma once
// Internal to platform/web: the numbers of an ordered list's items. The layout engine numbers an item
// only in a list item class of its own, which the page's bounded elements replace: here each item of
// a list gets its number once the document is read, from the list's start (or an item's value) on.
// One thread at a time, with its document.

#include <litehtml/litehtml.h>

namespace pf {

class PageListNumbers {
 public:
  static void number(litehtml::element& root);
};

}  // namespace pf
