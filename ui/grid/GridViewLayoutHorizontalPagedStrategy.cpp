/*
 * Lays items out on pages that are each one grid width wide. The rebase fits whole rows and
 * columns into a page and centres that one-page block by the shared margin rule. It then makes the
 * content as wide as all the pages together. Origins, hit tests and load ranges all work from a
 * page number plus the subclass's order within the page, so rebaseWithItemCount must run before
 * any of them.
 */
#include "ui/grid/GridViewLayoutHorizontalPagedStrategy.h"

#include <algorithm>
#include <cmath>

namespace ui {

void GridViewLayoutHorizontalPagedStrategy::rebaseWithItemCount(long count, const pf::Rect& bounds) {
  // The base rebase stores the count and bounds and sets the items per column, which this reuses;
  // the margins and content size it sets are replaced below.
  GridViewLayoutHorizontalStrategy::rebaseWithItemCount(count, bounds);
  // The width left after the minimum side insets is cut to whole points before the columns are
  // fitted.
  const double available = double(long(bounds.width() - minEdgeInsets().right - minEdgeInsets().left));
  numberOfItemsPerRow_ = itemsFitting(columnStep(), itemSpacing(), available);
  numberOfItemsPerPage_ = numberOfItemsPerRow_ * numberOfItemsPerColumn();
  // With 10 items and a 3 × 2 page this gives ceil(10 / 6) = 2 pages; itemsFitting gives at least
  // one per row and column, so the divisor is at least 1.
  numberOfPages_ = long(std::ceil(double(count) / double(numberOfItemsPerPage_)));
  const double spacing = double(itemSpacing());
  // The margins come from a single page's block, so every page is centred the same way.
  const pf::Size onePage{double(numberOfItemsPerRow_) * columnStep() - spacing,
                         double(numberOfItemsPerColumn()) * rowStep() - spacing};
  setEdgeAndContentSizeFromAbsoluteContentSize(onePage);
  // The margins repeat on every page: the content is whole pages.
  setContentSize({bounds.width() * double(numberOfPages_), bounds.height()});
}

long GridViewLayoutHorizontalPagedStrategy::pageForItemAtIndex(long index) const {
  if (numberOfItemsPerPage_ <= 0) return 0;
  return std::max(0L, long(std::floor(double(index) / double(numberOfItemsPerPage_))));
}

pf::Point GridViewLayoutHorizontalPagedStrategy::originForItemAtColumn(long column, long row, long page) const {
  return {double(page) * gridBounds().width() + double(column) * columnStep() + edgeInsets().left,
          double(row) * rowStep() + edgeInsets().top};
}

pf::Point GridViewLayoutHorizontalPagedStrategy::originForItemAtPosition(long position) const {
  if (numberOfItemsPerPage_ <= 0) return {};
  const long page = pageForItemAtIndex(position);
  const long within = position % numberOfItemsPerPage_;
  return originForItemAtColumn(columnForItemAtPosition(within), rowForItemAtPosition(within), page);
}

long GridViewLayoutHorizontalPagedStrategy::pageAtX(double x) const {
  const double width = gridBounds().width();
  // A grid without width has only its first page.
  if (!(width > 0) || x <= 0) return 0;
  // Starts from ceil(x / width) − 1 and corrects any rounding: x = 2 × width gives page 1, and a
  // point just past it gives page 2.
  long page = std::max(0L, long(std::ceil(x / width)) - 1);
  while (page > 0 && double(page) * width >= x) --page;
  while (double(page + 1) * width < x) ++page;
  return page;
}

long GridViewLayoutHorizontalPagedStrategy::itemPositionFromLocation(pf::Point location) const {
  if (!(columnStep() > 0) || !(rowStep() > 0) || numberOfItemsPerPage_ <= 0) return -1;
  const long page = pageAtX(location.x);
  const pf::Point first = originForItemAtColumn(0, 0, page);
  // Column and row are measured from the page's first item; truncation toward zero puts a point
  // just left of or above that item in column or row 0, and the rectangle test below then rejects
  // it.
  const long column = long((location.x - first.x) / columnStep());
  const long row = long((location.y - first.y) / rowStep());
  const long position = positionForItemAtColumn(column, row, page);
  if (position >= itemCount() || position < 0) return -1;
  return pf::Rect(originForItemAtPosition(position), itemSize()).contains(location) ? position : -1;
}

GridPositionRange GridViewLayoutHorizontalPagedStrategy::rangeOfPositionsInBoundsFromOffset(
    pf::Point offset) const {
  const double width = gridBounds().width();
  if (!(width > 0) || !(columnStep() > 0) || !(rowStep() > 0)) return {};
  // Loads the page before the one in view and the two after it: with 6 per page and the offset on
  // page 2, the range is positions 6 to 23, cut at the item count; on page 0 it is pages 0 to 2.
  const long page = long(std::floor(float(std::max(offset.x, 0.0) / width)));
  const long location = std::max(0L, (page - 1) * numberOfItemsPerPage_);
  const long end = std::min(location + 3 * numberOfItemsPerPage_, itemCount());
  // Past the last page (items just removed) nothing is to load.
  return {location, std::max(0L, end - location)};
}

}  // namespace ui
