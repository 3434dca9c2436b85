#pragma once
// Internal to platform/web: a table whose cells' set widths add up to more than the room there is.
// Browsers narrow its set columns toward their content's least width, each in proportion to what it
// has to give, and the table fits; the engine keeps the set widths and the table runs past the
// screen (a help system's figures, cells 600 px wide on a 320 px screen; a reference's layout tables).
// Here such a table, placed wider than the room, is laid out again so where the engine placed it, and
// its set widths given back after. What its columns ask is kept for the layout: the engine places a
// table more than once (to measure the box around it, then to place it), and nested tables would each
// treble the work of the level around them; placed again, it is laid out once, fitted.

#include <litehtml/litehtml.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace pf {

class PageTableFit {
 public:
  // Places `element` as `place` does, in a box whose content is `room` wide, in the layout numbered
  // `layout`; a table placed wider, with cells set in pixels, is laid out without them to learn its
  // columns' least widths, and again narrowed.
  int place(const litehtml::element::ptr& element, int room, std::uint32_t layout, const std::function<int()>& place);

 private:
  // A cell of one column whose width is set in pixels, and that width.
  struct SetWidth {
    litehtml::element::ptr cell;
    int column = 0;
    litehtml::css_length width;
  };
  // A table's columns as measured without its set widths: each one's least width, what its set width
  // asks (its least where more or not set), and the table's width besides its columns (spacing,
  // borders, margins). The least widths do not change with the room.
  struct Columns {
    const litehtml::element* table = nullptr;
    std::vector<int> least;
    std::vector<int> asked;
    int around = 0;
  };
  // The room the table's own width leaves for it in `room`: all of it where its width is not set, its
  // share where set in percent. None where set in pixels: such a table is as wide as it says, or more.
  static std::optional<int> roomFor(const litehtml::element& table, int room);
  // Whether a cell's width is set in percent: the engine shares those out itself.
  static bool setInPercent(litehtml::table_grid& grid);
  static std::vector<SetWidth> setCells(litehtml::table_grid& grid);
  // The table just laid out without its set widths.
  static Columns measure(litehtml::element& table, litehtml::table_grid& grid, const std::vector<SetWidth>& set);
  // Each column's width in `room`: its least, and of what the room leaves, a share in proportion to
  // what it asks past its least. Empty where what they ask fits.
  static std::vector<int> fitted(const Columns& columns, int room);
  const Columns* measuredBefore(const litehtml::element& table) const;
  // Gives the set cells and their columns the widths `columns` (none where empty); what the columns
  // had is returned, for giveBack.
  static std::vector<litehtml::css_length> give(litehtml::table_grid& grid, const std::vector<SetWidth>& set,
                                                const std::vector<int>& columns);
  static void giveBack(litehtml::table_grid& grid, const std::vector<SetWidth>& set,
                       const std::vector<litehtml::css_length>& columns);

  std::uint32_t layout_ = 0;
  // Its tables measured in this layout.
  std::vector<Columns> measured_;
};

}  // namespace pf
