/*
 * Maps a position to its column, row and page, and back, for pages filled row by row: position =
 * column + row × items per row + page × items per page.
 */
#include "ui/grid/GridViewLayoutHorizontalPagedLTRStrategy.h"

namespace ui {

long GridViewLayoutHorizontalPagedLTRStrategy::positionForItemAtColumn(long column, long row, long page) const {
  return column + row * numberOfItemsPerRow() + page * numberOfItemsPerPage();
}

// With 4 per row and 12 per page, position 17 is 5 within page 1, so it lands in column 1, row 1.
long GridViewLayoutHorizontalPagedLTRStrategy::columnForItemAtPosition(long position) const {
  if (numberOfItemsPerPage() <= 0) return 0;
  return (position % numberOfItemsPerPage()) % numberOfItemsPerRow();
}

long GridViewLayoutHorizontalPagedLTRStrategy::rowForItemAtPosition(long position) const {
  if (numberOfItemsPerPage() <= 0) return 0;
  return (position % numberOfItemsPerPage()) / numberOfItemsPerRow();
}

}  // namespace ui
