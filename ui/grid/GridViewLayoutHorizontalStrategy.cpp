/*
 * Lays items out in columns filled top to bottom that scroll to the right. The rebase fits as many
 * rows as the height allows. The block is as wide as its columns and as tall as the rows actually
 * used, and the margin rule then sets the insets and the content size. Origin, hit test and load
 * range all use that row count, so they need a rebase first.
 */
#include "ui/grid/GridViewLayoutHorizontalStrategy.h"

#include <algorithm>
#include <cmath>

namespace ui {

void GridViewLayoutHorizontalStrategy::rebaseWithItemCount(long count, const pf::Rect& bounds) {
  storeCountAndBounds(count, bounds);
  const double available = bounds.height() - minEdgeInsets().top - minEdgeInsets().bottom;
  numberOfItemsPerColumn_ = itemsFitting(rowStep(), itemSpacing(), available);
  // With 7 items and 3 per column this gives 3 columns.
  const long columns = long(std::ceil(double(count) / double(numberOfItemsPerColumn_)));
  const double spacing = double(itemSpacing());
  // Each extent is the count times the step, rounded up in single precision, less the one trailing
  // spacing; with fewer items than a column holds, the height covers only those items.
  const pf::Size actual{
      std::ceil(float(double(columns) * columnStep())) - spacing,
      std::ceil(float(double(std::min(count, numberOfItemsPerColumn_)) * rowStep())) - spacing};
  setEdgeAndContentSizeFromAbsoluteContentSize(actual);
}

pf::Point GridViewLayoutHorizontalStrategy::originForItemAtPosition(long position) const {
  if (numberOfItemsPerColumn_ <= 0 || position < 0) return {};
  const long column = position / numberOfItemsPerColumn_;
  const long row = position % numberOfItemsPerColumn_;
  return {double(column) * columnStep() + edgeInsets().left, double(row) * rowStep() + edgeInsets().top};
}

long GridViewLayoutHorizontalStrategy::itemPositionFromLocation(pf::Point location) const {
  if (!(columnStep() > 0) || !(rowStep() > 0) || numberOfItemsPerColumn_ <= 0) return -1;
  // Truncation finds the cell a point falls in; the rectangle test below then rejects points in
  // the spacing after an item.
  const long column = long((location.x - edgeInsets().left) / columnStep());
  const long row = long((location.y - edgeInsets().top) / rowStep());
  const long position = row + column * numberOfItemsPerColumn_;
  if (position >= itemCount() || position < 0) return -1;
  return pf::Rect(originForItemAtPosition(position), itemSize()).contains(location) ? position : -1;
}

GridPositionRange GridViewLayoutHorizontalStrategy::rangeOfPositionsInBoundsFromOffset(
    pf::Point offset) const {
  const double columnWidth = columnStep();
  if (!(columnWidth > 0)) return {};
  const double x = std::max(offset.x, 0.0);
  // Loads from one column before the first visible column to the column after the last: with a
  // step of 100, offset 250 and width 320, that is columns 1 to 6 in full.
  const long firstColumn = std::max(0L, long(x / columnWidth) - 1);
  const long lastColumn = long(std::ceil(float((x + gridBounds().width()) / columnWidth)));
  const long location = firstColumn * numberOfItemsPerColumn_;
  return {location, numberOfItemsPerColumn_ * (lastColumn + 1) - location};
}

}  // namespace ui
