#include "platform/web/PageTableFit.h"

#include <algorithm>
#include <numeric>
#include <optional>

namespace pf {

namespace {

// Reaches the grid the engine keeps in a table to itself; tables it makes around lone cells are its
// own elements, not ours.
class TableGrid : public litehtml::html_tag {
 public:
  static litehtml::table_grid* of(litehtml::element& element) {
    auto* tag = dynamic_cast<litehtml::html_tag*>(&element);
    return tag ? (tag->*(&TableGrid::m_grid)).get() : nullptr;
  }
};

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

}  // namespace

int PageTableFit::place(const litehtml::element::ptr& element, int room, const std::function<int()>& place) {
  const int width = place();
  auto* grid = isTable(*element) && element->width() > room ? TableGrid::of(*element) : nullptr;
  const auto tableRoom = grid ? roomFor(*element, room) : std::nullopt;
  if (!tableRoom || grid->rows_count() == 0 || setInPercent(*grid)) return width;
  const std::vector<SetWidth> set = setCells(*grid);
  if (set.empty()) return width;
  const int left = element->left();
  const int top = element->top();
  const int right = element->right();
  std::vector<litehtml::css_length> columnWidths;
  for (int c = 0; c < grid->cols_count(); ++c) columnWidths.push_back(grid->column(c).css_width);
  // Laid out once without its set widths, its columns give their content's least widths.
  for (const auto& cell : set) {
    litehtml::css_length none;
    cell.cell->set_css_width(none);
    grid->column(cell.column).css_width = none;
  }
  element->render(0, 0, room);
  const auto columns = fittedColumns(*element, *grid, set, *tableRoom);
  for (int c = 0; c < grid->cols_count(); ++c) {
    grid->column(c).css_width = columnWidths[c];
    if (!columns.empty() && setInPixels(columnWidths[c]))
      grid->column(c).css_width.set_value(static_cast<float>(columns[c]), litehtml::css_units_px);
  }
  for (const auto& cell : set) {
    litehtml::css_length fitted = cell.width;
    if (!columns.empty())
      fitted.set_value(static_cast<float>(std::max(0, columns[cell.column] - cell.cell->width() +
                                                      cell.cell->get_position().width)),
                       litehtml::css_units_px);
    cell.cell->set_css_width(fitted);
  }
  // Laid out again where the engine placed it.
  element->render(left, top, room);
  for (auto cell : set) cell.cell->set_css_width(cell.width);
  for (int c = 0; c < grid->cols_count(); ++c) grid->column(c).css_width = columnWidths[c];
  return width - (right - element->right());
}

std::optional<int> PageTableFit::roomFor(const litehtml::element& table, int room) {
  const litehtml::css_length width = table.get_css_width();
  if (width.is_predefined()) return room;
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
      if (!cell || !cell->el || cell->colspan != 1 || cell->rowspan < 1) continue;
      if (setInPixels(cell->el->get_css_width())) set.push_back({cell->el, c, cell->el->get_css_width()});
    }
  return set;
}

std::vector<int> PageTableFit::fittedColumns(litehtml::element& table, litehtml::table_grid& grid,
                                             const std::vector<SetWidth>& set, int room) {
  std::vector<int> least(grid.cols_count());
  int laidOut = 0;
  for (int c = 0; c < grid.cols_count(); ++c) {
    least[c] = grid.column(c).min_width;
    laidOut += grid.column(c).width;
  }
  std::vector<int> asked = least;
  for (const auto& cell : set)
    asked[cell.column] = std::max(asked[cell.column], static_cast<int>(cell.width.val()) + cell.cell->width() -
                                                          cell.cell->get_position().width);
  // Room for the columns: less the table's spacing, borders and margins.
  const int forColumns = room - (table.width() - laidOut);
  const int leastSum = std::accumulate(least.begin(), least.end(), 0);
  const int askedSum = std::accumulate(asked.begin(), asked.end(), 0);
  if (askedSum <= forColumns || askedSum <= leastSum) return {};
  const double share = std::clamp(static_cast<double>(forColumns - leastSum) / (askedSum - leastSum), 0.0, 1.0);
  std::vector<int> fitted(grid.cols_count());
  for (int c = 0; c < grid.cols_count(); ++c) fitted[c] = least[c] + static_cast<int>((asked[c] - least[c]) * share);
  return fitted;
}

}  // namespace pf

