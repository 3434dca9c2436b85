/*
 * Holds the inputs, the last bounds, the margins and the content size that every strategy shares.
 * It also applies the margin rule and the fitting count that the rebases use. setupItemSize only
 * stores its inputs; nothing is recomputed until the next rebase.
 */
#include "ui/grid/GridViewLayoutStrategyBase.h"

#include <algorithm>
#include <cmath>

namespace ui {

void GridViewLayoutStrategyBase::setupItemSize(pf::Size itemSize, long itemSpacing,
                                               const pf::EdgeInsets& minEdgeInsets, bool centeredGrid) {
  itemSize_ = itemSize;
  itemSpacing_ = itemSpacing;
  minEdgeInsets_ = minEdgeInsets;
  centeredGrid_ = centeredGrid;
}

void GridViewLayoutStrategyBase::storeCountAndBounds(long count, const pf::Rect& bounds) {
  itemCount_ = count;
  gridBounds_ = bounds;
}

void GridViewLayoutStrategyBase::setEdgeAndContentSizeFromAbsoluteContentSize(pf::Size actual) {
  if (centeredGrid_) {
    // The difference in single precision, the halving and floor in double, as the layout always did.
    const float freeWidth = float(gridBounds_.width()) - float(actual.width);
    const float freeHeight = float(gridBounds_.height()) - float(actual.height);
    // Free room of 320 − 290 = 30 gives margins of 15 on each side, unless a minimum inset is
    // larger; negative free room floors to a negative half, so the minimum wins.
    const double widthSpace = double(long(std::floor(double(freeWidth) * 0.5)));
    const double heightSpace = double(long(std::floor(double(freeHeight) * 0.5)));
    edgeInsets_.left = std::trunc(std::max(widthSpace, minEdgeInsets_.left));
    edgeInsets_.right = std::trunc(std::max(widthSpace, minEdgeInsets_.right));
    edgeInsets_.top = std::trunc(std::max(heightSpace, minEdgeInsets_.top));
    edgeInsets_.bottom = std::trunc(std::max(heightSpace, minEdgeInsets_.bottom));
  } else {
    edgeInsets_ = minEdgeInsets_;
  }
  // The content is the block plus whichever margins were chosen.
  contentSize_ = {actual.width + edgeInsets_.left + edgeInsets_.right,
                  actual.height + edgeInsets_.top + edgeInsets_.bottom};
}

long GridViewLayoutStrategyBase::itemsFitting(double step, long spacing, double room) {
  // A step of zero or less would fit items for ever: one item then.
  if (!(step > 0)) return 1;
  const auto fits = [&](long n) { return double(n) * step - double(spacing) <= room; };
  // Starts from floor((room + spacing) / step) and steps down or up to the largest n whose n ×
  // step − spacing fits. With step 110, spacing 10 and room 320, n = 3, since 330 − 10 = 320 fits.
  // The result is 1 even when a single item does not fit.
  long n = std::max(1L, long(std::floor((room + double(spacing)) / step)));
  while (n > 1 && !fits(n)) --n;
  while (fits(n + 1)) ++n;
  return n;
}

}  // namespace ui
