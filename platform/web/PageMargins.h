#pragma once
// Adjoining vertical margins collapse into the larger one, of block siblings and of a parent and its
// first child. The layout engine adds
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
  // An empty block (no content, no height, padding or border between its margins) lets its top and
  // bottom margins collapse into one, which collapses with the margins around it; the engine keeps
  // both. Each is given the one margin at its bottom. Before collapseFirstChildren.
  static void collapseEmptyBlocks(litehtml::element& root, int width);
  // A first child's top margin collapses with its parent's where nothing keeps them apart (a border
  // or padding at the parent's top, content before the child, a parent that holds its floats). The
  // engine collapses one child into its parent and then adds the parent's new margin again at each
  // parent above: four plain divs around a heading put its margin there four times. Each chain is
  // collapsed here, deepest first, into its top element's margin (the largest positive and the most
  // negative margin of the chain added), the others' made 0. Before collapseSiblings.
  static void collapseFirstChildren(litehtml::element& root, int width);
  // Margins do not apply to a table's cells, rows, row groups and columns; the engine lays a cell's
  // out inside its row. Before the collapsing passes.
  static void dropFromTableParts(litehtml::element& root, int width);
  // Over the whole tree; `width` is the page's, for lengths given in em and pixels (a margin or
  // padding in percent is left as it is).
  static void collapseSiblings(litehtml::element& root, int width);
};

}  // namespace pf
