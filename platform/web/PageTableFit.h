#pragma once
// Internal to platform/web: a table whose cells' set widths add up to more than the room there is.
// Browsers narrow its set columns toward their content's least width, each in proportion to what it
// has to give, and the table fits; the engine keeps the set widths and the table runs past the
// screen (a help system's figures, cells 600 px wide on a 320 px screen; a reference's layout tables).
// Here such a table, placed wider than the room, is laid out again so where the engine placed it, and
// its set widths given back after.

#include <litehtml/litehtml.h>

#include <functional>
#include <optional>
#include <vector>

namespace pf {

class PageTableFit {
 public:
  // Places `element` as `place` does, in a box whose content is `room` wide; a table placed wider,
  // with cells set in pixels, is laid out without them to learn its columns' least widths, and again
  // narrowed.
  static int place(const litehtml::element::ptr& element, int room, const std::function<int()>& place);

 private:
  // A cell of one column whose width is set in pixels, and that width.
  struct SetWidth {
    litehtml::element::ptr cell;
    int column = 0;
    litehtml::css_length width;
  };
  // The room the table's own width leaves for it in `room`: all of it where its width is not set, its
  // share where set in percent. None where set in pixels: such a table is as wide as it says, or more.
  static std::optional<int> roomFor(const litehtml::element& table, int room);
  // Whether a cell's width is set in percent: the engine shares those out itself.
  static bool setInPercent(litehtml::table_grid& grid);
  static std::vector<SetWidth> setCells(litehtml::table_grid& grid);
  // Each column's width in `room`, the table laid out without its set widths: its least, and of what
  // the room leaves, a share in proportion to what its set width asks past its least. Empty where the
  // set widths fit.
  static std::vector<int> fittedColumns(litehtml::element& table, litehtml::table_grid& grid,
                                        const std::vector<SetWidth>& set, int room);
};

}  // namespace pf
