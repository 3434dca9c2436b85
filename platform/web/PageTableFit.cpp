/*
 * Steps into the engine's table layout for tables whose cells set pixel widths wider than the
 * room. place decides, from the table's display, its own width and its cells, whether to act;
 * otherwise it just calls the given place. When it acts, give swaps the set cells' and columns'
 * widths for fitted ones (or none), the engine lays the table out, and giveBack restores what was
 * there, so the document's widths change only during that layout. measure and fitted turn one
 * layout without set widths into a width for each column, kept in measured_ for each table until
 * the layout number changes.
 */
#include "platform/web/PageTableFit.h"

#include <algorithm>
#include <numeric>

namespace pf {

namespace {

// Reaches the grid the engine keeps in a table to itself; tables it makes around lone cells are its
// own elements, not ours.
class TableGrid : public litehtml::html_tag {
 public:
  // A pointer to the protected m_grid, formed inside this derived class, may be applied to any
  // html_tag, which reads the grid without a TableGrid object. Elements that are not an html_tag
  // give nullptr.
  static litehtml::table_grid* of(litehtml::element& element) {
    auto* tag = dynamic_cast<litehtml::html_tag*>(&element);
    return tag ? (tag->*(&TableGrid::m_grid)).get() : nullptr;
  }
};

// Tables positioned absolutely or fixed are left to the engine.
bool isTable(const litehtml::element& element) {
  const litehtml::element_position position = element.get_element_position();
  return element.get_display() == litehtml::display_table && position != litehtml::element_position_absolute &&
         position != litehtml::element_position_fixed;
}

// In pixels: a cell's `width` attribute is a length of no unit.
bool setInPixels(const litehtml::css_length& width) {
  return !width.is_predefined() &&
         (width.units() == litehtml::css_units_px || width.units() == litehtml::css_units_none);
}

// A cell's width past its content box, as last laid out: what its column's width holds besides its
// set width.
int aroundContent(litehtml::element& cell) {
  return cell.width() - cell.get_position().width;
}

}  // namespace

int PageTableFit::place(const litehtml::element::ptr& element, int room, std::uint32_t layout,
                        const std::function<int()>& place) {
  auto* grid = isTable(*element) ? TableGrid::of(*element) : nullptr;
  const auto tableRoom = grid ? roomFor(*element, room) : std::nullopt;
  // A table with no grid, with no rows, with a width set in pixels or another unit, or with any
  // cell set in percent is placed as the engine places it.
  if (!tableRoom || grid->rows_count() == 0 || setInPercent(*grid)) return place();
  const std::vector<SetWidth> set = setCells(*grid);
  if (set.empty()) return place();
  // A new layout number forgets every table measured before.
  if (layout != layout_) {
    measured_.clear();
    layout_ = layout;
  }
  // Measured at no room, as the box around it is for its least width, or measured before: laid out
  // once, its set columns fitted (at no room, each at its content's least: so it is measured).
  const Columns* known = measuredBefore(*element);
  // At no room the set widths are taken away for this one layout, so the engine measures the table
  // at its content's least; the first such layout is kept as its measurement.
  if (room <= 0 || known) {
    const auto columns = room <= 0 ? std::vector<int>{} : fitted(*known, *tableRoom);
    // Where the widths its columns ask already fit, nothing needs to change.
    if (room > 0 && columns.empty()) return place();
    const auto given = give(*grid, set, columns);
    const int width = place();
    if (!known) measured_.push_back(measure(*element, *grid, set));
    giveBack(*grid, set, given);
    return width;
  }
  // Otherwise the table is placed with its set widths first, and left so when it fits.
  const int width = place();
  if (element->width() <= room) return width;
  // Its place is kept so the second layout puts it back where the first one did.
  const int left = element->left();
  const int top = element->top();
  const int right = element->right();
  // Laid out once without its set widths, its columns give their content's least widths.
  auto given = give(*grid, set, {});
  element->render(0, 0, room);
  giveBack(*grid, set, given);
  measured_.push_back(measure(*element, *grid, set));
  given = give(*grid, set, fitted(measured_.back(), *tableRoom));
  // Laid out again where the engine placed it.
  element->render(left, top, room);
  giveBack(*grid, set, given);
  // The width returned shrinks by as much as the right edge moved in: placed at 700 with its right
  // at 650 and refitted to a right of 400, it returns 450.
  return width - (right - element->right());
}

std::optional<int> PageTableFit::roomFor(const litehtml::element& table, int room) {
  const litehtml::css_length width = table.get_css_width();
  if (width.is_predefined()) return room;
  // 50% of 320 gives 160; a width in pixels or another unit, or a percent outside (0, 100], gives
  // none.
  if (width.units() != litehtml::css_units_percentage || width.val() <= 0 || width.val() > 100) return std::nullopt;
  return static_cast<int>(room * width.val() / 100);
}

bool PageTableFit::setInPercent(litehtml::table_grid& grid) {
  for (int r = 0; r < grid.rows_count(); ++r)
    for (int c = 0; c < grid.cols_count(); ++c) {
      const auto* cell = grid.cell(c, r);
      if (!cell || !cell->el) continue;
      const litehtml::css_length width = cell->el->get_css_width();
      if (!width.is_predefined() && width.units() == litehtml::css_units_percentage) return true;
    }
  return false;
}

std::vector<PageTableFit::SetWidth> PageTableFit::setCells(litehtml::table_grid& grid) {
  std::vector<SetWidth> set;
  for (int r = 0; r < grid.rows_count(); ++r)
    for (int c = 0; c < grid.cols_count(); ++c) {
      const auto* cell = grid.cell(c, r);
      // Only cells spanning one column and at least one row are counted, set in pixels or in no
      // unit.
      if (!cell || !cell->el || cell->colspan != 1 || cell->rowspan < 1) continue;
      if (setInPixels(cell->el->get_css_width())) set.push_back({cell->el, c, cell->el->get_css_width()});
    }
  return set;
}

PageTableFit::Columns PageTableFit::measure(litehtml::element& table, litehtml::table_grid& grid,
                                            const std::vector<SetWidth>& set) {
  // around starts at the table's width and loses each column's width, leaving spacing, borders and
  // the like.
  Columns columns{&table, std::vector<int>(grid.cols_count()), {}, table.width()};
  for (int c = 0; c < grid.cols_count(); ++c) {
    columns.least[c] = grid.column(c).min_width;
    columns.around -= grid.column(c).width;
  }
  columns.asked = columns.least;
  for (const auto& cell : set)
    columns.asked[cell.column] =
        std::max(columns.asked[cell.column], static_cast<int>(cell.width.val()) + aroundContent(*cell.cell));
  return columns;
}

std::vector<int> PageTableFit::fitted(const Columns& columns, int room) {
  const int forColumns = room - columns.around;
  const int leastSum = std::accumulate(columns.least.begin(), columns.least.end(), 0);
  const int askedSum = std::accumulate(columns.asked.begin(), columns.asked.end(), 0);
  // There is nothing to fit where all that is asked fits, or where no column asks past its least.
  if (askedSum <= forColumns || askedSum <= leastSum) return {};
  // With least {100, 50}, asked {600, 50}, around 20 and room 320: 300 is left for the columns,
  // 150 is the least, 650 is asked, so the share is 150 / 500 = 0.3 and the widths are {250, 50}.
  // A room below the sum of the least widths gives share 0, each column at its least.
  const double share = std::clamp(static_cast<double>(forColumns - leastSum) / (askedSum - leastSum), 0.0, 1.0);
  std::vector<int> widths(columns.least.size());
  for (std::size_t c = 0; c < widths.size(); ++c)
    widths[c] = columns.least[c] + static_cast<int>((columns.asked[c] - columns.least[c]) * share);
  return widths;
}

const PageTableFit::Columns* PageTableFit::measuredBefore(const litehtml::element& table) const {
  for (const auto& columns : measured_)
    if (columns.table == &table) return &columns;
  return nullptr;
}

std::vector<litehtml::css_length> PageTableFit::give(litehtml::table_grid& grid, const std::vector<SetWidth>& set,
                                                      const std::vector<int>& columns) {
  std::vector<litehtml::css_length> kept;
  // Every column's width is kept, not only those of set cells, so giveBack restores the whole
  // grid.
  for (int c = 0; c < grid.cols_count(); ++c) kept.push_back(grid.column(c).css_width);
  for (const auto& cell : set) {
    litehtml::css_length width;
    litehtml::css_length column;
    // With no columns, the cell and its column get default lengths, which takes their set widths
    // away. Otherwise the cell gets its column's width less what lies around its content, never
    // below zero.
    if (!columns.empty()) {
      width.set_value(static_cast<float>(std::max(0, columns[cell.column] - aroundContent(*cell.cell))),
                      litehtml::css_units_px);
      column.set_value(static_cast<float>(columns[cell.column]), litehtml::css_units_px);
    }
    cell.cell->set_css_width(width);
    grid.column(cell.column).css_width = column;
  }
  return kept;
}

void PageTableFit::giveBack(litehtml::table_grid& grid, const std::vector<SetWidth>& set,
                            const std::vector<litehtml::css_length>& columns) {
  // Each cell gets back its own set width as setCells read it; columns past the kept list are left
  // as they are.
  for (auto cell : set) cell.cell->set_css_width(cell.width);
  for (int c = 0; c < grid.cols_count() && c < static_cast<int>(columns.size()); ++c) grid.column(c).css_width = columns[c];
}

}  // namespace pf
