/*
 * Maps a layout type number, taken from each class's kType, to a fresh strategy of that class. An
 * unknown number gives nullptr, so the caller has no strategy. GridViewLayoutHorizontalStrategy is
 * reached through the paged strategy headers.
 */
#include "ui/grid/GridViewLayoutStrategyFactory.h"

#include "ui/grid/GridViewLayoutHorizontalPagedLTRStrategy.h"
#include "ui/grid/GridViewLayoutHorizontalPagedTTBStrategy.h"
#include "ui/grid/GridViewLayoutVerticalStrategy.h"

namespace ui {

std::shared_ptr<GridViewLayoutStrategy> GridViewLayoutStrategyFactory::strategyFromType(long type) {
  switch (type) {
    case GridViewLayoutVerticalStrategy::kType:
      return std::make_shared<GridViewLayoutVerticalStrategy>();
    case GridViewLayoutHorizontalStrategy::kType:
      return std::make_shared<GridViewLayoutHorizontalStrategy>();
    case GridViewLayoutHorizontalPagedLTRStrategy::kType:
      return std::make_shared<GridViewLayoutHorizontalPagedLTRStrategy>();
    case GridViewLayoutHorizontalPagedTTBStrategy::kType:
      return std::make_shared<GridViewLayoutHorizontalPagedTTBStrategy>();
    default:
      return nullptr;
  }
}

}  // namespace ui
