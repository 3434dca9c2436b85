#pragma once
// Internal to platform/web: positioned boxes whose width (or height) and both sides are given. A
// browser takes such a box as over-constrained and lets its width decide, ignoring its right (its
// bottom for a height); the layout engine stretches it between its sides instead, so a closed
// off-canvas menu of width 0 covered the page. Here the right or bottom of such a box is set to
// auto once the styles are computed (and again whenever they are recomputed). One thread at a time,
// with its document.

#include <litehtml/litehtml.h>

namespace pf {

class PageOffsets {
 public:
  static void settle(litehtml::element& root);
};

}  // namespace pf
