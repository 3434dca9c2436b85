#pragma once
// Adjoining vertical margins of block siblings collapse into the larger one. The layout engine adds
// them up instead when the upper block has bottom padding or a bottom border (a heading with a rule
// under it, a banner with padding), so such pages lay out lower than in a browser. After the styles
// are computed, the upper block's margin is moved into the lower one's (the larger of the two), which
// the engine then lays out as a browser collapses them.

namespace litehtml {
class element;
}

namespace pf {

class PageMargins {
 public:
  // Over the whole tree; `width` is the page's, for lengths given in em and pixels (a margin or
  // padding in percent is left as it is).
  static void collapseSiblings(litehtml::element& root, int width);
};

}  // namespace pf
