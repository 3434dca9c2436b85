/*
 * Maps a position to its column, row and page, and back, for pages filled column by column:
 * position = row + column × items per column + page × items per page.
 */
#include "ui/grid/GridViewLayoutHorizontalPagedTTBStrategy.h"

namespace ui {

long GridViewLayoutHorizontalPagedTTBStrategy::positionForItemAtColumn(long column, long row, long page) const {
  return row + column * numberOfItemsPerColumn() + page * numberOfItemsPerPage();
}

// With 3 per column and 12 per page, position 19 is 7 within page 1, so it lands in column 2, row
// 1.
long GridViewLayoutHorizontalPagedTTBStrategy::columnForItemAtPosition(long position) const {
  if (numberOfItemsPerPage() <= 0) return 0;
  return (position % numberOfItemsPerPage()) / numberOfItemsPerColumn();
}

long GridViewLayoutHorizontalPagedTTBStrategy::rowForItemAtPosition(long position) const {
  if (numberOfItemsPerPage() <= 0) return 0;
  return (position % numberOfItemsPerPage()) % numberOfItemsPerColumn();
}

}  // namespace ui
