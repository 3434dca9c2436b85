/*
 * Lays items out in rows filled left to right that scroll down. The rebase fits as many columns as
 * the width allows. The block is as tall as its rows and as wide as the columns actually used, and
 * the margin rule then sets the insets and the content size. Origin, hit test and load range all
 * use that column count, so they need a rebase first.
 */
#include "ui/grid/GridViewLayoutVerticalStrategy.h"

#include <algorithm>
#include <cmath>

namespace ui {

void GridViewLayoutVerticalStrategy::rebaseWithItemCount(long count, const pf::Rect& bounds) {
  storeCountAndBounds(count, bounds);
  const double available = bounds.width() - minEdgeInsets().right - minEdgeInsets().left;
  numberOfItemsPerRow_ = itemsFitting(columnStep(), itemSpacing(), available);
  // With 7 items and 3 per row this gives 3 rows.
  const long rows = long(std::ceil(double(count) / double(numberOfItemsPerRow_)));
  const double spacing = double(itemSpacing());
  // Each extent is the count times the step, rounded up in single precision, less the one trailing
  // spacing; with fewer items than a row holds, the width covers only those items.
  const pf::Size actual{
      std::ceil(float(double(std::min(count, numberOfItemsPerRow_)) * columnStep())) - spacing,
      std::ceil(float(double(rows) * rowStep())) - spacing};
  setEdgeAndContentSizeFromAbsoluteContentSize(actual);
}

pf::Point GridViewLayoutVerticalStrategy::originForItemAtPosition(long position) const {
  if (numberOfItemsPerRow_ <= 0 || position < 0) return {};
  const long column = position % numberOfItemsPerRow_;
  const long row = position / numberOfItemsPerRow_;
  return {double(column) * columnStep() + edgeInsets().left, double(row) * rowStep() + edgeInsets().top};
}

long GridViewLayoutVerticalStrategy::itemPositionFromLocation(pf::Point location) const {
  // Without a step there is no cell to find the point in.
  if (!(columnStep() > 0) || !(rowStep() > 0) || numberOfItemsPerRow_ <= 0) return -1;
  // Truncation finds the cell a point falls in; the rectangle test below then rejects points in
  // the spacing after an item.
  const long column = long((location.x - edgeInsets().left) / columnStep());
  const long row = long((location.y - edgeInsets().top) / rowStep());
  const long position = column + row * numberOfItemsPerRow_;
  if (position >= itemCount() || position < 0) return -1;
  return pf::Rect(originForItemAtPosition(position), itemSize()).contains(location) ? position : -1;
}

GridPositionRange GridViewLayoutVerticalStrategy::rangeOfPositionsInBoundsFromOffset(pf::Point offset) const {
  const double rowHeight = rowStep();
  if (!(rowHeight > 0)) return {};
  const double y = std::max(offset.y, 0.0);
  // Loads from one row before the first visible row to the row after the last: with a step of 50,
  // offset 120 and height 200, that is rows 1 to 7 in full.
  const long firstRow = std::max(0L, long(y / rowHeight) - 1);
  const long lastRow = long(std::ceil(float((y + gridBounds().height()) / rowHeight)));
  const long location = firstRow * numberOfItemsPerRow_;
  return {location, numberOfItemsPerRow_ * (lastRow + 1) - location};
}

}  // namespace ui
