/*
 * A scrolling grid that asks a data source for its cells, places them through a layout strategy,
 * keeps only the cells in the visible range and recycles the rest. It also offers edit-mode
 * deletion, long-press drag sorting with auto-scroll, and two-finger pinch, rotate and pan that
 * lift a cell to full size. A cell's position lives in its tag as position + kItemTagOffset;
 * firstPositionLoaded_ and lastPositionLoaded_ bound the loaded range. itemSubviews() caches the
 * cell subviews, so every tag change and every added or removed cell must be followed by
 * setSubviewsCacheAsInvalid(). A dragged or transformed cell moves to mainSuperView() while in use
 * and comes back to the grid when done.
 */
#include "ui/grid/GridView.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/events/LongPressGestureRecognizer.h"
#include "platform/ui/events/PanGestureRecognizer.h"
#include "platform/ui/events/PinchGestureRecognizer.h"
#include "platform/ui/events/RotationGestureRecognizer.h"
#include "platform/ui/events/TapGestureRecognizer.h"
#include "platform/ui/layers/Layer.h"
#include "platform/ui/layers/Transaction.h"
#include "platform/ui/layers/Transition.h"
#include "ui/grid/GridViewActionDelegate.h"
#include "ui/grid/GridViewAdditions.h"
#include "ui/grid/GridViewCell.h"
#include "ui/grid/GridViewDataSource.h"
#include "ui/grid/GridViewLayoutStrategyFactory.h"
#include "ui/grid/GridViewLayoutVerticalStrategy.h"
#include "ui/grid/GridViewSortingDelegate.h"
#include "ui/grid/GridViewTransformationDelegate.h"

namespace ui {

namespace {

using GridGestureState = pf::GestureRecognizer::State;

// The three terminal recogniser states; each gesture handler treats them alike as the end of its
// gesture.
bool gridGestureIsOver(GridGestureState state) {
  return state == GridGestureState::Ended || state == GridGestureState::Cancelled || state == GridGestureState::Failed;
}

// Tests one flag of a GridItemAnimation bit set; for example Fade|Scroll against Fade gives true.
bool gridHasBit(GridItemAnimation animation, GridItemAnimation bit) {
  return (unsigned(animation) & unsigned(bit)) != 0;
}

}  // namespace

// Delegates to the frame constructor with an empty rectangle, so both constructors share one
// setup.
GridView::GridView() : GridView(pf::Rect()) {}

GridView::GridView(const pf::Rect& frame) : ScrollView(frame) {
  // A vertical strategy is the default until setLayoutStrategy replaces it; turning off clipping
  // lets cells draw beyond the grid's bounds.
  layoutStrategy_ = std::make_shared<GridViewLayoutVerticalStrategy>();
  setClipsToBounds(false);
  observeApplication();
}

// Invalidates both timers so no pending transform finish or auto-scroll check fires after the grid
// is destroyed.
GridView::~GridView() {
  if (transformFinishTimer_) transformFinishTimer_->invalidate();
  if (autoScrollTimer_) autoScrollTimer_->invalidate();
}

// A memory warning drops unseen cells and the reuse pool; a status-bar orientation change only
// marks a rotation, which the next layoutSubviews carries out.
void GridView::observeApplication() {
  auto& center = pf::NotificationCenter::defaultCenter();
  memoryWarningObservation_ =
      center.addObserver(pf::Application::kDidReceiveMemoryWarningNotification, nullptr,
                         [this](const pf::Notification&) { receivedMemoryWarningNotification(); });
  rotationObservation_ =
      center.addObserver(pf::Application::kWillChangeStatusBarOrientationNotification, nullptr,
                         [this](const pf::Notification&) { receivedWillRotateNotification(); });
}

void GridView::didMoveToWindow() {
  ScrollView::didMoveToWindow();
  // Recognisers are built here rather than in the constructor, because sharedAs needs a shared
  // pointer to already own the grid.
  ensureGridRecognizers();
}

// Made once the grid is owned by a shared pointer: the recognisers hold it weakly.
void GridView::ensureGridRecognizers() {
  // tapGesture_ serves as the flag that the recognisers exist, so later moves to a window add no
  // second set.
  if (tapGesture_) return;
  auto self = sharedAs<GridView>();
  std::weak_ptr<GridView> weak = self;
  // Wraps a handler member pointer in a closure that locks a weak pointer, so the recognisers
  // never keep the grid alive and do nothing once it is gone.
  auto target = [weak](void (GridView::*handler)(pf::GestureRecognizer&)) {
    return [weak, handler](pf::GestureRecognizer& recognizer) {
      if (auto grid = weak.lock()) ((*grid).*handler)(recognizer);
    };
  };
  // The grid is the delegate of all six recognisers, held weakly; gestureRecognizerShouldBegin
  // below decides for each of them.
  std::weak_ptr<pf::GestureRecognizerDelegate> delegate = std::shared_ptr<pf::GestureRecognizerDelegate>(self);
  tapGesture_ = std::make_shared<pf::TapGestureRecognizer>();
  tapGesture_->setCancelsTouchesInView(false);
  tapGesture_->addTarget(target(&GridView::tapGestureUpdated));
  pinchGesture_ = std::make_shared<pf::PinchGestureRecognizer>();
  pinchGesture_->addTarget(target(&GridView::pinchGestureUpdated));
  rotationGesture_ = std::make_shared<pf::RotationGestureRecognizer>();
  rotationGesture_->addTarget(target(&GridView::rotationGestureUpdated));
  panGesture_ = std::make_shared<pf::PanGestureRecognizer>();
  // Exactly two touches: together with the scroll pan limited to one touch below, two fingers move
  // a transformed cell rather than the content.
  panGesture_->setMinimumNumberOfTouches(2);
  panGesture_->setMaximumNumberOfTouches(2);
  panGesture_->addTarget(target(&GridView::panGestureUpdated));
  sortingPanGesture_ = std::make_shared<pf::PanGestureRecognizer>();
  sortingPanGesture_->addTarget(target(&GridView::sortingPanGestureUpdated));
  longPressGesture_ = std::make_shared<pf::LongPressGestureRecognizer>();
  longPressGesture_->setNumberOfTouchesRequired(1);
  longPressGesture_->setCancelsTouchesInView(false);
  // Uses the stored duration, so a value passed to setMinimumPressDuration before the recognisers
  // existed still takes effect.
  longPressGesture_->setMinimumPressDuration(minimumPressDuration_);
  longPressGesture_->addTarget(target(&GridView::longPressGestureUpdated));
  for (const std::shared_ptr<pf::GestureRecognizer>& recognizer :
       std::initializer_list<std::shared_ptr<pf::GestureRecognizer>>{
           tapGesture_, pinchGesture_, rotationGesture_, panGesture_, sortingPanGesture_, longPressGesture_}) {
    recognizer->setDelegate(delegate);
    // A lifted touch goes straight to the cell: the dispatcher would keep holding it back for a
    // recogniser that already gave up and reset, leaving a name lit and a delete button pressed.
    recognizer->setDelaysTouchesEnded(false);
    addGestureRecognizer(recognizer);
  }
  // One finger scrolls, and only once a lifted item is not being dragged.
  const auto& scrollPan = panGestureRecognizer();
  // The built-in scroll pan waits for the sorting pan to fail, so a lifted cell can be dragged
  // without the content scrolling under it.
  scrollPan->setMaximumNumberOfTouches(1);
  scrollPan->requireGestureRecognizerToFail(sortingPanGesture_);
}

// Properties.

void GridView::setDataSource(std::weak_ptr<GridViewDataSource> dataSource) {
  // Setting a source reloads at once; a source that has expired gives an empty grid.
  dataSource_ = std::move(dataSource);
  reloadData();
}

void GridView::setLayoutStrategy(std::shared_ptr<GridViewLayoutStrategy> strategy) {
  layoutStrategy_ = std::move(strategy);
  // Paging follows the strategy's request; a null strategy turns paging off.
  setPagingEnabled(layoutStrategy_ && layoutStrategy_->requiresEnablingPaging());
  setNeedsLayout();
}

void GridView::setItemSpacing(long spacing) {
  itemSpacing_ = spacing;
  setNeedsLayout();
}

void GridView::setCenterGrid(bool center) {
  centerGrid_ = center;
  setNeedsLayout();
}

void GridView::setMinEdgeInsets(const pf::EdgeInsets& insets) {
  minEdgeInsets_ = insets;
  setNeedsLayout();
}

double GridView::minimumPressDuration() const {
  // Once the recogniser exists its own value is the one that counts; before that, the stored value
  // is returned.
  return longPressGesture_ ? longPressGesture_->minimumPressDuration() : minimumPressDuration_;
}

void GridView::setMinimumPressDuration(double seconds) {
  minimumPressDuration_ = seconds;
  if (longPressGesture_) longPressGesture_->setMinimumPressDuration(seconds);
}

std::shared_ptr<pf::View> GridView::mainSuperView() {
  // Falls back to the grid itself while no separate host view is set or the weak reference has
  // expired.
  if (auto view = mainSuperView_.lock()) return view;
  return sharedAs<pf::View>();
}

// Loading.

void GridView::reloadData() {
  // The offset is remembered so the view stays in place across a reload; it is clamped below once
  // the new content size is known.
  const pf::Point remembered = contentOffset();
  for (const auto& cell : itemSubviews()) {
    cell->removeFromSuperview();
    // Every current cell goes to the reuse pool, so the data source can dequeue them while the
    // visible range is rebuilt.
    queueReusableCell(cell);
  }
  // With both bounds invalid, loadRequiredItems takes the visible range as it is, with no earlier
  // range to extend.
  firstPositionLoaded_ = lastPositionLoaded_ = kInvalidPosition;
  setSubviewsCacheAsInvalid();
  auto source = dataSource();
  // A negative count from the source is treated as 0.
  numberTotalItems_ = source ? std::max(0L, source->numberOfItemsInGridView(*this)) : 0;
  itemSize_ = source ? source->sizeForItemsInInterfaceOrientation(*this, currentOrientation()) : pf::Size{};
  recomputeSizeAnimated(false);
  // The lower bound wins when the range is empty.
  const pf::Point offset{
      std::max(std::min(remembered.x, maxPossibleContentOffset_.x), minPossibleContentOffset_.x),
      std::max(std::min(remembered.y, maxPossibleContentOffset_.y), minPossibleContentOffset_.y)};
  // contentOffset(offset) loads items only when the offset changes. For example, content 300 high
  // in bounds 500 high gives a maximum y of -200, so any remembered y clamps to the minimum, 0.
  contentOffset(offset);
  // Called explicitly because an unchanged offset would have loaded nothing in contentOffset
  // above.
  loadRequiredItems();
  setSubviewsCacheAsInvalid();
  setNeedsLayout();
}

// Loads cells only on a real change, so setting the same offset again costs no range scan.
void GridView::contentOffset(pf::Point offset) {
  const pf::Point previous = contentOffset();
  setContentOffset(offset);
  if (previous.x != offset.x || previous.y != offset.y) loadRequiredItems();
}

// Cells for the new offset are loaded before the base class and the action delegate hear of the
// scroll.
void GridView::didScroll() {
  loadRequiredItems();
  ScrollView::didScroll();
  if (auto delegate = actionDelegate()) delegate->GridViewDidScroll(*this);
}

// The strategy is fed the current size settings and item count before its content size is read.
// The offset limits are then worked out: for example, content 1000 high in bounds 600 high with a
// bottom inset of 20 gives a maximum y of 420. The minimum is always the origin.
void GridView::recomputeSizeAnimated(bool animated) {
  pf::Size size;
  if (layoutStrategy_) {
    layoutStrategy_->setupItemSize(itemSize_, itemSpacing_, minEdgeInsets_, centerGrid_);
    layoutStrategy_->rebaseWithItemCount(numberTotalItems_, bounds());
    size = layoutStrategy_->contentSize();
  }
  const pf::Rect b = bounds();
  minPossibleContentOffset_ = {0, 0};
  maxPossibleContentOffset_ = {size.width - b.width() + contentInset().right,
                               size.height - b.height() + contentInset().bottom};
  // The offset limits above are updated even when the size has not changed; only setting the size
  // is skipped.
  if (contentSize() == size) return;
  if (animated) {
    pf::View::animateWithDuration(kDefaultAnimationDuration, 0, kDefaultAnimationOptions,
                                  [this, size] { setContentSize(size); });
  } else {
    setContentSize(size);
  }
}

// The content size always changes animated; cell frames animate only with the Fade bit.
void GridView::layoutSubviewsWithAnimation(GridItemAnimation animation) {
  recomputeSizeAnimated(true);
  relayoutItemsAnimated(gridHasBit(animation, kGridItemAnimationFade));
  loadRequiredItems();
}

void GridView::relayoutItemsAnimated(bool animated) {
  const auto place = [this] {
    for (const auto& cell : itemSubviews()) {
      // Moving and transforming cells are placed by their gestures, and tags below kItemTagOffset
      // mark cells outside the grid's positions, such as ones fading out; none of them is moved
      // here.
      if (cell == movingCell_ || cell == transformingCell_ || cell->tag() < kItemTagOffset) continue;
      const pf::Rect frame{originOf(cell->tag() - kItemTagOffset), itemSize_};
      if (cell->frame() != frame) cell->setFrame(frame);
    }
  };
  if (animated) {
    pf::View::animateWithDuration(kDefaultAnimationDuration, 0, kDefaultAnimationOptions, place);
  } else {
    place();
  }
}

void GridView::layoutSubviews() {
  ScrollView::layoutSubviews();
  // Without a pending rotation this is an ordinary unanimated relayout; the flag is cleared before
  // rotateLayout so that a layout it triggers does not rotate again.
  if (!rotationPending_) return layoutSubviewsWithAnimation(kGridItemAnimationNone);
  rotationPending_ = false;
  rotateLayout();
}

// On rotation, asks the source for the item size of the new orientation and resizes every cell
// except the transformed one. It also updates a full-size cell's size, then relays out under a
// cross-fade with implicit animations off. With paging on, it snaps to a page.
void GridView::rotateLayout() {
  if (auto source = dataSource()) {
    const pf::Size size = source->sizeForItemsInInterfaceOrientation(*this, currentOrientation());
    if (size != itemSize_) {
      itemSize_ = size;
      for (const auto& cell : itemSubviews()) {
        if (cell == transformingCell_) continue;
        // Setting bounds rather than the frame keeps each cell's centre; the relayout below then
        // places the cells at their slots.
        cell->setBounds({0, 0, size.width, size.height});
        if (const auto& content = cell->contentView()) content->setFrame(cell->bounds());
      }
    }
  }
  auto cell = transformingCell_;
  auto transform = transformDelegate();
  if (cell && cell->isInFullSizeMode() && transform) {
    const pf::Size full = transform->sizeInFullSizeForCell(*this, *cell, cell->tag() - kItemTagOffset,
                                                            currentOrientation());
    // The full-size view keeps its centre across the size change, so it does not jump on screen.
    if (full != cell->fullSize()) {
      const auto& view = cell->fullSizeView();
      const pf::Point center = view ? view->center() : pf::Point{};
      cell->setFullSize(full);
      if (view) view->setCenter(center);
    }
  }
  // The fade on the grid's layer covers the jump from old to new positions, which are applied
  // without animation below.
  auto fade = pf::Transition::make(pf::Transition::kFade);
  fade->duration = kRotationFadeDuration;
  fade->timingFunction = pf::TimingFunction::named(pf::TimingFunction::kEaseInEaseOut);
  layer()->addAnimation(fade, kRotationAnimationKey);
  applyWithoutAnimation([this] { layoutSubviewsWithAnimation(kGridItemAnimationNone); });
  // rectForPoint rounds the offset up to a page boundary, so the view settles on a whole page.
  if (isPagingEnabled()) setContentOffset(rectForPoint(contentOffset(), true).origin, true);
}

// Wraps the block in a transaction with implicit layer actions off, so frame changes inside it
// take effect at once instead of animating.
void GridView::applyWithoutAnimation(const std::function<void()>& block) {
  if (!block) return;
  pf::Transaction::begin();
  pf::Transaction::setDisableActions(true);
  block();
  pf::Transaction::commit();
}

// Without paging, returns an item-sized rectangle at the point. With paging, returns the page
// whose index is the offset divided by the page size, rounded up: bounds 320 wide without insets
// and x = 500 give 1.5625, then 2, so x = 640. A page size of 0 or below gives page 0. The boolean
// argument is not used.
pf::Rect GridView::rectForPoint(pf::Point point, bool) const {
  if (!isPagingEnabled()) return {point, itemSize_};
  const pf::Rect b = bounds();
  const pf::EdgeInsets inset = contentInset();
  const double pageWidth = b.width() - inset.left - inset.right;
  const double pageHeight = b.height() - inset.top - inset.bottom;
  const auto page = [](double at, double size) {
    return size > 0 ? double(std::ceil(float(at / size))) : 0.0;
  };
  return {page(point.x, pageWidth) * pageWidth, page(point.y, pageHeight) * pageHeight, pageWidth, pageHeight};
}

// Widens the loaded bounds to cover the visible range, lets cleanupUnseenItems trim them back to
// it, then adds a cell for each visible position that lacked one.
void GridView::loadRequiredItems() {
  const GridPositionRange range =
      layoutStrategy_ ? layoutStrategy_->rangeOfPositionsInBoundsFromOffset(contentOffset()) : GridPositionRange{};
  const long oldFirst = firstPositionLoaded_;
  // The old range is kept so positions already loaded before this call can be skipped without a
  // lookup.
  const long oldLength = lastPositionLoaded_ - firstPositionLoaded_;
  firstPositionLoaded_ =
      firstPositionLoaded_ == kInvalidPosition ? range.location : std::min(firstPositionLoaded_, range.location);
  lastPositionLoaded_ =
      lastPositionLoaded_ == kInvalidPosition ? range.end() : std::max(lastPositionLoaded_, range.end());
  setSubviewsCacheAsInvalid();
  cleanupUnseenItems();
  // When either bound is still kInvalidPosition, every visible position is checked, not only the
  // ones outside the old range.
  const bool force = firstPositionLoaded_ == kInvalidPosition || lastPositionLoaded_ == kInvalidPosition;
  for (long position = range.location; position < range.end(); ++position) {
    // The old range counts positions oldFirst up to oldFirst + oldLength, excluding the end:
    // bounds 0 and 8 treat 0 to 7 as loaded, and 8 is checked again.
    const bool wasLoaded = oldFirst != kInvalidPosition && oldFirst <= position && position < oldFirst + oldLength;
    // The strategy's range may run past the last item, so positions at or past the count get no
    // cell; the cellForItemAtIndex check keeps a position from getting a second cell.
    if ((force || !wasLoaded) && position < numberTotalItems_ && !cellForItemAtIndex(position)) {
      addSubview(newItemSubViewForPosition(position));
      setSubviewsCacheAsInvalid();
    }
  }
}

// Recycles the cells of loaded positions outside the visible range and narrows the loaded bounds
// to match.
void GridView::cleanupUnseenItems() {
  const GridPositionRange range =
      layoutStrategy_ ? layoutStrategy_->rangeOfPositionsInBoundsFromOffset(contentOffset()) : GridPositionRange{};
  const auto recycle = [this](long position) {
    if (auto cell = cellForItemAtIndex(position)) {
      // The cell is queued while still in the grid, then removed; queueReusableCell resets its
      // alpha and background.
      queueReusableCell(cell);
      cell->removeFromSuperview();
      setSubviewsCacheAsInvalid();
    }
  };
  if (range.location > firstPositionLoaded_) {
    for (long position = firstPositionLoaded_; position < range.location; ++position) recycle(position);
    firstPositionLoaded_ = range.location;
    setSubviewsCacheAsInvalid();
  }
  if (range.end() < lastPositionLoaded_) {
    // Runs up to lastPositionLoaded_ inclusive against an exclusive range end: a visible range
    // ending at 12 with bound 15 recycles positions 12 to 15.
    for (long position = range.end(); position <= lastPositionLoaded_; ++position) recycle(position);
    lastPositionLoaded_ = range.end();
    setSubviewsCacheAsInvalid();
  }
}

// Builds the cell for a position, placed at its slot without animation so it does not fly in from
// its previous frame. Throws pf::ContractViolation when there is no source or the source returns
// no cell.
std::shared_ptr<GridViewCell> GridView::newItemSubViewForPosition(long position) {
  auto source = dataSource();
  std::shared_ptr<GridViewCell> cell = source ? source->cellForItemAtIndex(*this, position) : nullptr;
  if (!cell) throw pf::ContractViolation("The data source gave no cell for item " + std::to_string(position));
  const pf::Rect frame{originOf(position), itemSize_};
  applyWithoutAnimation([&] {
    cell->setFrame(frame);
    if (const auto& content = cell->contentView()) content->setFrame(cell->bounds());
  });
  // The tag is the cell's only link to its position; every later lookup, relayout and delete goes
  // through it.
  cell->setTag(int(position) + kItemTagOffset);
  cell->setEditing(editing_ && isDeletable(position), false);
  // The delete block reads the cell's position from its tag when it fires, so later retags are
  // followed.
  cell->setDeleteBlock(makeDeleteBlock());
  return cell;
}

// Resets alpha and background, which fades during reload or removal and the darkening during a
// transform may have changed, before the cell goes back to the pool.
void GridView::queueReusableCell(const std::shared_ptr<GridViewCell>& cell) {
  if (!cell) return;
  cell->prepareForReuse();
  cell->setAlpha(1.0);
  cell->setBackgroundColor(pf::Color::clear());
  reusableCells_.insert(cell);
}

// Hands out whichever pooled cell comes first, with no regard to its reuse identifier; nullptr
// when the pool is empty.
std::shared_ptr<GridViewCell> GridView::dequeueReusableCell() {
  if (reusableCells_.empty()) return nullptr;
  auto cell = *reusableCells_.begin();
  reusableCells_.erase(reusableCells_.begin());
  return cell;
}

// Returns the first pooled cell with the given identifier and takes it out of the pool; nullptr
// when none matches.
std::shared_ptr<GridViewCell> GridView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
  for (auto it = reusableCells_.begin(); it != reusableCells_.end(); ++it) {
    if ((*it)->reuseIdentifier() != identifier) continue;
    auto cell = *it;
    reusableCells_.erase(it);
    return cell;
  }
  return nullptr;
}

// The cache holds until setSubviewsCacheAsInvalid is called; a copy is returned, so callers may
// change subviews while iterating it.
std::vector<std::shared_ptr<GridViewCell>> GridView::itemSubviews() {
  if (itemsSubviewsCacheIsValid_) return itemSubviewsCache_;
  std::vector<std::shared_ptr<GridViewCell>> cells;
  // Only GridViewCell subviews count; any other subview is ignored.
  for (const auto& view : subviews()) {
    if (auto cell = std::dynamic_pointer_cast<GridViewCell>(view)) cells.push_back(std::move(cell));
  }
  itemSubviewsCache_ = cells;
  itemsSubviewsCacheIsValid_ = true;
  return cells;
}

std::shared_ptr<GridViewCell> GridView::cellForItemAtIndex(long index) {
  // A negative index would find the cells on their way out.
  if (index < 0) return nullptr;
  // A linear search over the cached cells by tag.
  for (const auto& cell : itemSubviews()) {
    if (cell->tag() == index + kItemTagOffset) return cell;
  }
  return nullptr;
}

long GridView::positionForItemSubview(const pf::View& view) const {
  // Inverse of the tag scheme; a tag below the offset yields kInvalidPosition.
  return view.tag() >= kItemTagOffset ? view.tag() - kItemTagOffset : kInvalidPosition;
}

// Without a strategy, no point maps to an item.
long GridView::itemAt(pf::Point point) const {
  return layoutStrategy_ ? layoutStrategy_->itemPositionFromLocation(point) : kInvalidPosition;
}

// Without a strategy, every item sits at the origin.
pf::Point GridView::originOf(long position) const {
  return layoutStrategy_ ? layoutStrategy_->originForItemAtPosition(position) : pf::Point{};
}

// Any retag invalidates the cache, because lookups search the cached cells by tag.
void GridView::retag(GridViewCell& cell, long position) {
  cell.setTag(int(position) + kItemTagOffset);
  setSubviewsCacheAsInvalid();
}

pf::Application::InterfaceOrientation GridView::currentOrientation() const {
  // The orientation comes from the status bar, the same source as the rotation notification.
  return pf::Application::sharedApplication().statusBarOrientation();
}

bool GridView::isScrolling() const {
  return isDragging() || isDecelerating();
}

// Single-item changes.

void GridView::scrollToObjectAtIndex(long index, GridViewScrollPosition position, bool animated) {
  // The upper bound is the item count itself, one past the last index, so the origin after the
  // last item can be reached.
  index = std::clamp(index, 0L, numberTotalItems_);
  const pf::Point origin = originOf(index);
  pf::Rect target = rectForPoint(origin, isPagingEnabled());
  if (!isPagingEnabled()) {
    // room is the target's height beyond one item's. Middle moves the target up by half of it and
    // Bottom by all of it, neither above 0; any other value keeps the top.
    const double room = target.height() - itemSize_.height;
    switch (position) {
      case GridViewScrollPosition::Middle:
        target.origin.y = std::max(origin.y - std::ceil(float(room * 0.5)), 0.0);
        break;
      case GridViewScrollPosition::Bottom:
        target.origin.y = std::max(double(std::floor(float(origin.y - room))), 0.0);
        break;
      default:
        break;
    }
  }
  // Duration 0 when not animated; scrollRectToVisible is called unanimated so the surrounding
  // block animation drives the scroll.
  pf::View::animateWithDuration(animated ? kDefaultAnimationDuration : 0, 0, kDefaultAnimationOptions,
                                [this, target] { scrollRectToVisible(target, false); });
}

void GridView::reloadObjectAtIndex(long index, bool animated) {
  reloadObjectAtIndex(index, animated ? kGridItemAnimationScroll : kGridItemAnimationNone);
}

void GridView::reloadObjectAtIndex(long index, GridItemAnimation animation) {
  // Adds the new cell at alpha 0 over the old one and cross-fades them; the old cell is removed
  // when the animation ends.
  if (index < 0 || index >= numberTotalItems_) throw pf::ContractViolation("Invalid index");
  auto old = cellForItemAtIndex(index);
  auto cell = newItemSubViewForPosition(index);
  cell->setFrame({originOf(index), itemSize_});
  cell->setAlpha(0);
  addSubview(cell);
  // Retagging the old cell makes cellForItemAtIndex find only the new cell from now on.
  if (old) old->setTag(kLeavingTag);
  const bool scroll = gridHasBit(animation, kGridItemAnimationScroll);
  pf::View::animateWithDuration(
      gridHasBit(animation, kGridItemAnimationFade) ? kDefaultAnimationDuration : 0, 0, kDefaultAnimationOptions,
      [this, scroll, index, old, cell] {
        if (scroll) scrollToObjectAtIndex(index, GridViewScrollPosition::None, false);
        if (old) old->setAlpha(0);
        cell->setAlpha(1);
      },
      [old](bool) {
        if (old) old->removeFromSuperview();
      });
  // Subviews have changed, so the cached list is stale.
  setSubviewsCacheAsInvalid();
}

void GridView::insertObjectAtIndex(long index, bool animated) {
  insertObjectAtIndex(index, animated ? kGridItemAnimationScroll : kGridItemAnimationNone);
}

void GridView::insertObjectAtIndex(long index, GridItemAnimation animation) {
  if (index < 0 || index > numberTotalItems_) throw pf::ContractViolation("Invalid index specified");
  // Three cases: inside the loaded range a cell is made and the later cells shift; before it every
  // loaded cell shifts; after it only the count changes.
  if (firstPositionLoaded_ <= index && index <= lastPositionLoaded_) {
    // The new cell already carries tag index, but it is not a subview until it is added below, so
    // the lookups in the shifting loop do not find it.
    auto cell = newItemSubViewForPosition(index);
    // Shifts from the end downward: going upward, retagging i to i + 1 would make the next lookup
    // of i + 1 find the cell just moved.
    for (long i = numberTotalItems_ - 1; i >= index; --i) {
      if (auto loaded = cellForItemAtIndex(i)) retag(*loaded, i + 1);
    }
    if (gridHasBit(animation, kGridItemAnimationFade)) {
      cell->setAlpha(0);
      // The fade-in waits one animation duration, letting the other cells move aside first.
      pf::View::animateWithDuration(kDefaultAnimationDuration, kDefaultAnimationDuration, 0,
                                    [cell] { cell->setAlpha(1.0); });
    }
    addSubview(cell);
  } else if (index < firstPositionLoaded_) {
    // The loaded cells now show the items one further on.
    for (const auto& loaded : itemSubviews()) {
      const long position = positionForItemSubview(*loaded);
      // The dragged cell keeps its own tag while the rest shift.
      if (position >= index && loaded != movingCell_) retag(*loaded, position + 1);
    }
    // Both bounds shift with the items they cover, so the loaded range still describes the same
    // cells.
    ++firstPositionLoaded_;
    ++lastPositionLoaded_;
  }
  ++numberTotalItems_;
  recomputeSizeAnimated(true);
  if (gridHasBit(animation, kGridItemAnimationScroll)) {
    // Relayout waits for the scroll to finish; the weak pointer lets the completion do nothing if
    // the grid has gone.
    std::weak_ptr<GridView> weak = sharedAs<GridView>();
    pf::View::animateWithDuration(
        kDefaultAnimationDuration, 0, kDefaultAnimationOptions,
        [this, index] { scrollToObjectAtIndex(index, GridViewScrollPosition::None, false); },
        [weak, animation](bool) {
          if (auto grid = weak.lock()) grid->layoutSubviewsWithAnimation(animation);
        });
  } else {
    layoutSubviewsWithAnimation(animation);
  }
  setSubviewsCacheAsInvalid();
}

void GridView::removeObjectAtIndex(long index, bool) {
  removeObjectAtIndex(index, kGridItemAnimationNone);
}

void GridView::removeObjectAtIndex(long index, GridItemAnimation animation) {
  if (index < 0 || index >= numberTotalItems_) throw pf::ContractViolation("Invalid index specified");
  auto cell = cellForItemAtIndex(index);
  // Shifts the later cells down in ascending order. cell was fetched first, so the second cell
  // briefly tagged index changes nothing.
  for (long i = index + 1; i < numberTotalItems_; ++i) {
    if (auto loaded = cellForItemAtIndex(i)) retag(*loaded, i - 1);
  }
  if (cell) {
    cell->setTag(kLeavingTag);
    setSubviewsCacheAsInvalid();
  }
  --numberTotalItems_;
  const bool fade = gridHasBit(animation, kGridItemAnimationFade);
  const bool scroll = gridHasBit(animation, kGridItemAnimationScroll);
  std::weak_ptr<GridView> weak = sharedAs<GridView>();
  pf::View::animateWithDuration(
      fade ? kDefaultAnimationDuration : 0, 0, kDefaultAnimationOptions,
      [this, cell, scroll, index] {
        // The content fades to 0.3 while the cell fades to 0, and the content size shrinks along
        // with it.
        if (cell) {
          if (const auto& content = cell->contentView()) content->setAlpha(0.3);
          cell->setAlpha(0);
        }
        if (scroll) scrollToObjectAtIndex(index, GridViewScrollPosition::None, false);
        recomputeSizeAnimated(true);
      },
      [weak, cell, fade](bool) {
        auto grid = weak.lock();
        if (!grid) return;
        if (cell) {
          if (const auto& content = cell->contentView()) content->setAlpha(1.0);
          // The content's alpha is restored before pooling, because queueReusableCell resets only
          // the cell's own alpha.
          grid->queueReusableCell(cell);
          cell->removeFromSuperview();
          grid->setSubviewsCacheAsInvalid();
        }
        // Resetting the bounds makes loadRequiredItems rebuild the whole visible range, which
        // fills the slot freed at the end.
        grid->firstPositionLoaded_ = grid->lastPositionLoaded_ = kInvalidPosition;
        grid->loadRequiredItems();
        grid->relayoutItemsAnimated(fade);
      });
  setSubviewsCacheAsInvalid();
}

void GridView::swapObjectAtIndex(long index1, long index2, bool animated) {
  swapObjectAtIndex(index1, index2, animated ? kGridItemAnimationScroll : kGridItemAnimationNone);
}

void GridView::swapObjectAtIndex(long index1, long index2, GridItemAnimation animation) {
  if (index1 < 0 || index1 >= numberTotalItems_) throw pf::ContractViolation("Invalid index1 specified");
  if (index2 < 0 || index2 >= numberTotalItems_) throw pf::ContractViolation("Invalid index2 specified");
  auto view1 = cellForItemAtIndex(index1);
  auto view2 = cellForItemAtIndex(index2);
  if (!view1 || !view2) {
    // One place is out of the loaded range: moving the other cell there would leave a hole here and a
    // cell nobody cleans up there. The loaded place shows its new item instead.
    const auto fade = GridItemAnimation(unsigned(animation) & kGridItemAnimationFade);
    if (view1) reloadObjectAtIndex(index1, fade);
    if (view2) reloadObjectAtIndex(index2, fade);
    setNeedsLayout();
    return;
  }
  // Both cells are retagged before moving, so later lookups find each at its new position.
  retag(*view1, index2);
  retag(*view2, index1);
  view1->setFrame({originOf(index2), itemSize_});
  view2->setFrame({originOf(index1), itemSize_});
  // The rectangle tested starts at the current offset and spans the content size.
  const pf::Rect visible{contentOffset(), contentSize()};
  const bool scroll = gridHasBit(animation, kGridItemAnimationScroll);
  std::weak_ptr<GridView> weak = sharedAs<GridView>();
  pf::View::animateWithDuration(
      kDefaultAnimationDuration, 0, kDefaultAnimationOptions,
      [this, scroll, visible, view1, view2, index1, index2] {
        // Scrolls only when one of the two cells lies outside that rectangle, and then to that
        // cell's new position.
        if (!scroll) return;
        if (!view2->frame().intersects(visible)) {
          scrollToObjectAtIndex(index1, GridViewScrollPosition::None, false);
        } else if (!view1->frame().intersects(visible)) {
          scrollToObjectAtIndex(index2, GridViewScrollPosition::None, false);
        }
      },
      [weak](bool) {
        // The layout afterwards settles the frames of any cells the swap affected.
        if (auto grid = weak.lock()) grid->setNeedsLayout();
      });
}

// Notifications.

void GridView::receivedMemoryWarningNotification() {
  // Drops cells outside the visible range and the whole reuse pool; visible cells stay.
  cleanupUnseenItems();
  reusableCells_.clear();
}

void GridView::receivedWillRotateNotification() {
  rotationPending_ = true;
  // Nothing else relays the grid out when only the status bar turns.
  setNeedsLayout();
}

// Edit mode.

void GridView::setEditing(bool editing) {
  // Only this form tells the action delegate; the two-argument form changes state without telling
  // it.
  setEditing(editing, false);
  if (auto delegate = actionDelegate()) delegate->changedEdit(*this, editing);
}

void GridView::setEditing(bool editing, bool animated) {
  auto delegate = actionDelegate();
  // Refused without a delegate that handles deletion, while a cell is transformed, or when the
  // state would not change.
  if (!delegate || !delegate->handlesDeleteRequests() || transformingCell_ || editing == editing_) return;
  for (const auto& cell : itemSubviews()) {
    const long position = positionForItemSubview(*cell);
    if (position == kInvalidPosition) continue;
    // Cells the source says cannot be deleted stay out of editing.
    cell->setEditing(editing && isDeletable(position), animated);
  }
  editing_ = editing;
}

bool GridView::isDeletable(long position) {
  auto source = dataSource();
  // With no source, or a source that gives no answer, an item counts as deletable.
  return !source || source->canDeleteItemAtIndex(*this, position).value_or(true);
}

std::function<void(GridViewCell&)> GridView::makeDeleteBlock() {
  std::weak_ptr<GridView> weak = sharedAs<GridView>();
  // The block holds the grid weakly and reads the position from the cell's tag at tap time; it
  // does nothing for a cell outside the grid's positions.
  return [weak](GridViewCell& cell) {
    auto grid = weak.lock();
    if (!grid) return;
    const long position = grid->positionForItemSubview(cell);
    if (position == kInvalidPosition || !grid->isDeletable(position)) return;
    auto delegate = grid->actionDelegate();
    if (delegate && delegate->handlesDeleteRequests()) delegate->processDeleteActionForItemAtIndex(*grid, position);
  };
}

// Gestures.

std::optional<bool> GridView::gestureRecognizerShouldBegin(pf::GestureRecognizer& recognizer) {
  if (&recognizer == tapGesture_.get()) {
    // While editing with that option set, a tap may begin only on empty space, which then ends
    // editing.
    if (editing_ && disableEditOnEmptySpaceTap_) return itemAt(recognizer.locationInView(this)) == kInvalidPosition;
    // Otherwise a tap is refused while scrolling, while editing, or after a long press has been
    // recognised, so lifting a cell does not also count as a tap.
    return !isScrolling() && !editing_ &&
           !(longPressGesture_ && GridViewAdditions::hasRecognizedValidGesture(*longPressGesture_));
  }
  if (&recognizer == longPressGesture_.get()) {
    // Long press is enabled only for sorting or for edit-on-long-press, and never while scrolling
    // or editing.
    return (sortingDelegate() || enableEditOnLongPress_) && !isScrolling() && !editing_;
  }
  if (&recognizer == sortingPanGesture_.get()) {
    // The sorting pan begins only after a long press has lifted a cell.
    return movingCell_ && longPressGesture_ && GridViewAdditions::hasRecognizedValidGesture(*longPressGesture_);
  }
  if (&recognizer == pinchGesture_.get() || &recognizer == rotationGesture_.get() ||
      &recognizer == panGesture_.get()) {
    // Transform gestures need a transform delegate, exactly two touches and no editing. A cell
    // already transformed continues; otherwise both touches must land on the same item.
    if (!transformDelegate() || recognizer.numberOfTouches() != 2 || editing_) return false;
    if (transformingCell_) return true;
    const long first = itemAt(recognizer.locationOfTouch(0, this));
    const long second = itemAt(recognizer.locationOfTouch(1, this));
    return first != kInvalidPosition && first == second;
  }
  return true;
}

std::optional<bool> GridView::shouldRecognizeSimultaneously(pf::GestureRecognizer&, pf::GestureRecognizer&) {
  // Every pair may run together, so pinch, rotation and pan combine on one cell.
  return true;
}

void GridView::tapGestureUpdated(pf::GestureRecognizer& gesture) {
  // Only a finished tap counts.
  if (gesture.state() != GridGestureState::Ended) return;
  const long position = itemAt(gesture.locationInView(this));
  auto delegate = actionDelegate();
  if (position == kInvalidPosition) {
    if (delegate) delegate->GridViewDidTapOnEmptySpace(*this);
    if (disableEditOnEmptySpaceTap_) setEditing(false);
    return;
  }
  if (editing_) return;
  // The highlight is cleared before the delegate hears of the tap.
  if (auto cell = cellForItemAtIndex(position)) cell->setHighlighted(false);
  if (delegate) delegate->didTapOnItemAtIndex(*this, position);
}

void GridView::longPressGestureUpdated(pf::GestureRecognizer& gesture) {
  const pf::Point location = gesture.locationInView(this);
  // In edit-on-long-press mode, a press on an item only starts editing and never lifts it for
  // sorting.
  if (enableEditOnLongPress_ && !editing_) {
    if (itemAt(location) != kInvalidPosition) setEditing(true);
    return;
  }
  const GridGestureState state = gesture.state();
  if (state == GridGestureState::Began) {
    if (!movingCell_ && itemAt(location) != kInvalidPosition) sortingMoveDidStartAtPoint(location);
  } else if (gridGestureIsOver(state)) {
    // Ends the sorting pan, so a lifted finger leaves no drag in progress.
    if (sortingPanGesture_) GridViewAdditions::end(*sortingPanGesture_);
    if (movingCell_) sortingMoveDidStopAtPoint(location);
  }
}

void GridView::sortingPanGestureUpdated(pf::GestureRecognizer& gesture) {
  auto& pan = static_cast<pf::PanGestureRecognizer&>(gesture);
  switch (gesture.state()) {
    case GridGestureState::Changed: {
      if (!movingCell_) return;
      const pf::Point translation = pan.translationInView(this);
      // The pan's translation becomes the cell's transform; its frame in the host view stays where
      // the drag began.
      movingCell_->setTransform(pf::AffineTransform::makeTranslation(translation.x, translation.y));
      sortingMoveDidContinueToPoint(pan.locationInView(this));
      break;
    }
    case GridGestureState::Began:
      // Starts the auto-scroll loop, which keeps calling itself through animations and a timer
      // until the flag is cleared.
      autoScrollActive_ = true;
      sortingAutoScrollMovementCheck();
      break;
    case GridGestureState::Ended:
    case GridGestureState::Cancelled:
    case GridGestureState::Failed:
      autoScrollActive_ = false;
      break;
    default:
      break;
  }
}

// Sorting.

void GridView::sortingMoveDidStartAtPoint(pf::Point point) {
  // Lifts the cell under the point into the host view at the same place on screen and takes it out
  // of the grid's positions.
  const long position = itemAt(point);
  auto cell = cellForItemAtIndex(position);
  if (!cell) return;
  bringSubviewToFront(cell.get());
  auto host = mainSuperView();
  // Converted before removal, while the cell still belongs to the grid's coordinates.
  const pf::Rect frame = convertRectToView(cell->frame(), host.get());
  cell->removeFromSuperview();
  cell->setFrame(frame);
  host->addSubview(cell);
  sortFuturePosition_ = position;
  // A tag of 0 separates the cell from its old position; sortFuturePosition_ now carries that
  // position instead.
  cell->setTag(0);
  setSubviewsCacheAsInvalid();
  movingCell_ = cell;
  auto delegate = sortingDelegate();
  if (delegate) delegate->didStartMovingCell(*this, *cell);
  // Shaking is on unless a delegate answers otherwise.
  const bool shake =
      delegate ? delegate->shouldAllowShakingBehaviorWhenMovingCell(*this, *cell, position).value_or(true) : true;
  cell->shake(shake);
}

void GridView::sortingMoveDidContinueToPoint(pf::Point point) {
  const long position = itemAt(point);
  // Ignores points off any item, on the current target, or at or past the item count.
  if (position == kInvalidPosition || position == sortFuturePosition_ || position >= numberTotalItems_) return;
  const auto cells = itemSubviews();
  // taken means another cell sits at the new position.
  const bool taken = std::any_of(cells.begin(), cells.end(), [&](const auto& cell) {
    return cell != movingCell_ && cell->tag() == position + kItemTagOffset;
  });
  auto delegate = sortingDelegate();
  // Push style shifts the cells between the old and new slot one step toward the old slot: moving
  // from 2 to 5, cells at 3, 4 and 5 go to 2, 3 and 4, freeing 5; moving from 5 to 2, cells at 2,
  // 3 and 4 go to 3, 4 and 5.
  if (taken && style_ == kStylePush) {
    const int target = int(position) + kItemTagOffset;
    const int from = int(sortFuturePosition_) + kItemTagOffset;
    for (const auto& cell : cells) {
      if (cell == movingCell_) continue;
      const int tag = cell->tag();
      if (position > sortFuturePosition_ && (tag == target || (tag >= from && tag < target))) {
        cell->setTag(tag - 1);
      } else if (position < sortFuturePosition_ && (tag == target || (tag > target && tag <= from))) {
        cell->setTag(tag + 1);
      } else {
        continue;
      }
      // Shifted cells go to the back, so while sliding they pass under cells that stay.
      sendSubviewToBack(cell.get());
    }
    setSubviewsCacheAsInvalid();
    if (delegate) delegate->moveItemAtIndex(*this, sortFuturePosition_, position);
    // The animated relayout slides the shifted cells to the slots their new tags name.
    relayoutItemsAnimated(true);
  } else if (taken) {
    // In the other style the occupant moves to the vacated slot, an exchange rather than a shift.
    if (movingCell_) {
      auto other = cellForItemAtIndex(position);
      if (other && other != movingCell_) {
        retag(*other, sortFuturePosition_);
        const pf::Rect frame{originOf(sortFuturePosition_), itemSize_};
        pf::View::animateWithDuration(kDefaultAnimationDuration, 0, kDefaultAnimationOptions,
                                      [other, frame] { other->setFrame(frame); });
      }
    }
    if (delegate) delegate->exchangeItemAtIndex(*this, sortFuturePosition_, position);
  }
  // The target recorded here is where the cell lands when the drag ends.
  sortFuturePosition_ = position;
}

// Puts the cell back into the grid with its target tag, converting its frame from the host, then
// animates it to its slot. Sorting state is cleared only in the completion, so relayout keeps
// skipping the cell until then.
void GridView::sortingMoveDidStopAtPoint(pf::Point) {
  auto cell = movingCell_;
  if (!cell) return;
  cell->shake(false);
  cell->setTag(int(sortFuturePosition_) + kItemTagOffset);
  auto host = mainSuperView();
  const pf::Rect frame = host->convertRectToView(cell->frame(), this);
  cell->removeFromSuperview();
  cell->setFrame(frame);
  addSubview(cell);
  setSubviewsCacheAsInvalid();
  const pf::Rect target{originOf(sortFuturePosition_), itemSize_};
  std::weak_ptr<GridView> weak = sharedAs<GridView>();
  pf::View::animateWithDuration(
      kDefaultAnimationDuration, 0, 0,
      [cell, target] {
        cell->setTransform(pf::AffineTransform::identity());
        cell->setFrame(target);
      },
      [weak, cell](bool) {
        auto grid = weak.lock();
        if (!grid) return;
        if (auto delegate = grid->sortingDelegate()) delegate->didEndMovingCell(*grid, *cell);
        grid->movingCell_ = nullptr;
        grid->sortFuturePosition_ = kInvalidPosition;
        grid->setSubviewsCacheAsInvalid();
      });
}

// When the finger is within one threshold of an edge, scrolls by half an item toward it, within
// the offset limits. For example, bounds 320 wide and items 100 × 120 give a threshold of 120; a
// finger at relative x 250 gives 370 > 320, so x grows by 50.
void GridView::sortingAutoScrollMovementCheck() {
  if (!movingCell_ || !autoScrollActive_ || !sortingPanGesture_) return;
  const pf::Point location = sortingPanGesture_->locationInView(this);
  const pf::Point here = contentOffset();
  const pf::Point relative{location.x - here.x, location.y - here.y};
  // The item height is the threshold on both axes.
  const double threshold = itemSize_.height;
  const pf::Rect b = bounds();
  pf::Point offset = here;
  if (relative.x + threshold > b.width()) {
    offset.x = std::min(offset.x + itemSize_.width / 2, maxPossibleContentOffset_.x);
  } else if (relative.x - threshold <= 0) {
    offset.x = std::max(offset.x - itemSize_.width / 2, minPossibleContentOffset_.x);
  }
  if (relative.y + threshold > b.height()) {
    offset.y = std::min(offset.y + itemSize_.height / 2, maxPossibleContentOffset_.y);
  } else if (relative.y - threshold <= 0) {
    offset.y = std::max(offset.y - itemSize_.height / 2, minPossibleContentOffset_.y);
  }
  // With nothing to scroll, polls again later on a timer.
  if (offset == here) return scheduleAutoScrollCheck();
  std::weak_ptr<GridView> weak = sharedAs<GridView>();
  pf::View::animateWithDuration(
      kDefaultAnimationDuration, 0, kDefaultAnimationOptions, [this, offset] { setContentOffset(offset); },
      [weak, offset, location](bool) {
        auto grid = weak.lock();
        if (!grid) return;
        grid->setContentOffset(offset);
        // After the content moves, the position under the finger is checked again so the drag
        // target follows the scroll.
        if (grid->autoScrollActive_) grid->sortingMoveDidContinueToPoint(location);
        grid->sortingAutoScrollMovementCheck();
      });
}

// Any earlier poll timer is cancelled, so at most one is pending.
void GridView::scheduleAutoScrollCheck() {
  std::weak_ptr<GridView> weak = sharedAs<GridView>();
  if (autoScrollTimer_) autoScrollTimer_->invalidate();
  autoScrollTimer_ = pf::Timer::scheduled(kAutoScrollPollInterval, false, [weak](pf::Timer&) {
    if (auto grid = weak.lock()) grid->sortingAutoScrollMovementCheck();
  });
}

// Transformation.

void GridView::scheduleTransformFinish() {
  // The delay lets all three transform gestures end before finishing; each end restarts it, so
  // only the last one counts.
  std::weak_ptr<GridView> weak = sharedAs<GridView>();
  if (transformFinishTimer_) transformFinishTimer_->invalidate();
  transformFinishTimer_ = pf::Timer::scheduled(kTransformFinishDelay, false, [weak](pf::Timer&) {
    if (auto grid = weak.lock()) grid->transformingGestureDidFinish();
  });
}

void GridView::pinchGestureUpdated(pf::GestureRecognizer& gesture) {
  auto& pinch = static_cast<pf::PinchGestureRecognizer&>(gesture);
  const GridGestureState state = gesture.state();
  // Ending the pinch only schedules the finish.
  if (gridGestureIsOver(state)) return scheduleTransformFinish();
  // Falls through after beginning, so the first event also scales.
  if (state == GridGestureState::Began) transformingGestureDidBeginWithGesture(gesture);
  if (state != GridGestureState::Began && state != GridGestureState::Changed) return;
  auto cell = transformingCell_;
  const auto content = cell ? cell->contentView() : nullptr;
  if (!content) return;
  double currentScale = 1;
  // Reads the content's current scale from its layer; it stays 1 when the value is not a double.
  const pf::AnimatableValue scaleValue = content->layer()->valueForKeyPath("transform.scale");
  if (const auto* value = std::get_if<double>(&scaleValue)) currentScale = *value;
  // The step is the pinch's change since the last event plus 1: lastScale_ 1 and pinch 1.2 give
  // 1.2. It is clamped so the content stays between 0.5 and 3 times its size, and ignored when the
  // step itself falls outside 0.5 to 3.
  double scale = 1 - (lastScale_ - pinch.scale());
  scale = std::min(scale, 3 / currentScale);
  scale = std::max(scale, 0.5 / currentScale);
  if (scale < 0.5 || scale > 3) return;
  content->setTransform(content->transform().scaled(scale, scale));
  lastScale_ = pinch.scale();
  // The sum drives the fade: current 1 plus step 1.2 gives 2.2 and alpha 1 − (3 − 2.2) = 0.2;
  // full-size stepping starts at 1.5.
  currentScale += scale;
  const double alpha = std::clamp(1 - (3 - currentScale), 0.0, 1.0);
  if (showFullSizeWithAlpha_ && currentScale >= 1.5) cell->stepToFullsizeWithAlpha(float(alpha));
  // The darkened background stops at alpha 0.9.
  cell->setBackgroundColor(pf::Color::darkGray().withAlpha(std::min(alpha, 0.9)));
}

void GridView::rotationGestureUpdated(pf::GestureRecognizer& gesture) {
  auto& rotation = static_cast<pf::RotationGestureRecognizer&>(gesture);
  const GridGestureState state = gesture.state();
  if (gridGestureIsOver(state)) return scheduleTransformFinish();
  if (state == GridGestureState::Began) return transformingGestureDidBeginWithGesture(gesture);
  if (state != GridGestureState::Changed || !transformingCell_) return;
  const auto& content = transformingCell_->contentView();
  if (!content) return;
  // Only the rotation since the last event is applied, so the content's transform accumulates.
  content->setTransform(content->transform().rotated(rotation.rotation() - lastRotation_));
  lastRotation_ = rotation.rotation();
}

void GridView::panGestureUpdated(pf::GestureRecognizer& gesture) {
  auto& pan = static_cast<pf::PanGestureRecognizer&>(gesture);
  const GridGestureState state = gesture.state();
  if (state == GridGestureState::Changed) {
    // If a touch lifts, the pan ends rather than jumping to the remaining finger.
    if (pan.numberOfTouches() != 2) GridViewAdditions::end(pan);
    if (!transformingCell_ || !transformingCell_->contentView()) return;
    const auto& content = transformingCell_->contentView();
    const pf::Point move = pan.translationInView(this);
    const pf::Point center = content->center();
    content->setCenter({center.x + move.x, center.y + move.y});
    // The translation is reset, so each event adds only its own movement.
    pan.setTranslation({0, 0}, this);
  } else if (state == GridGestureState::Began) {
    transformingGestureDidBeginWithGesture(gesture);
    // Scrolling is off for the whole two-finger pan and turned back on when it ends.
    setScrollEnabled(false);
  } else if (gridGestureIsOver(state)) {
    scheduleTransformFinish();
    setScrollEnabled(true);
  }
}

// From full size, it returns the content to a 2.5 scale where the full view was centred. Otherwise
// it lifts the cell under the first touch into the host view, stretched over the host's bounds,
// with its content left at the item's place on screen.
void GridView::transformingGestureDidBeginWithGesture(pf::GestureRecognizer& gesture) {
  inFullSizeMode_ = false;
  if (inTransformingState_ && transformingCell_) {
    // The pinch restarts at 2.5 to match the content's scale, so continuing to pinch does not
    // jump.
    if (&gesture == pinchGesture_.get()) pinchGesture_->setScale(2.5);
    inTransformingState_ = false;
    auto cell = transformingCell_;
    const auto& full = cell->fullSizeView();
    const pf::Point center = full ? full->center() : cell->contentView()->center();
    cell->switchToFullSizeMode(false);
    if (const auto& content = cell->contentView()) {
      content->setTransform(pf::AffineTransform::makeScale(2.5, 2.5));
      content->setCenter(center);
    }
    return;
  }
  if (transformingCell_) return;
  const long position = itemAt(gesture.locationOfTouch(0, this));
  auto cell = cellForItemAtIndex(position);
  if (!cell) return;
  auto host = mainSuperView();
  const pf::Rect frame = convertRectToView(cell->frame(), host.get());
  cell->removeFromSuperview();
  // The cell covers the host and follows its size through autoresizing.
  cell->setFrame(host->bounds());
  cell->setAutoresizingMask(pf::View::kFlexibleWidth | pf::View::kFlexibleHeight);
  // The content stays where the item was on screen, in the cell's own coordinates.
  if (const auto& content = cell->contentView()) {
    content->setFrame(frame.offsetBy(-cell->frame().origin.x, -cell->frame().origin.y));
  }
  host->addSubview(cell);
  host->bringSubviewToFront(cell.get());
  setSubviewsCacheAsInvalid();
  transformingCell_ = cell;
  if (auto delegate = transformDelegate()) {
    // The delegate supplies the full size and view before hearing that the transform began.
    cell->setFullSize(delegate->sizeInFullSizeForCell(*this, *cell, position, currentOrientation()));
    cell->setFullSizeView(delegate->fullSizeViewForCell(*this, *cell, position));
    delegate->didStartTransformingCell(*this, *cell);
  }
}

void GridView::transformingGestureDidFinish() {
  auto cell = transformingCell_;
  // Does nothing while in full size; the next begun gesture leaves that state first.
  if (!cell || inTransformingState_) return;
  lastRotation_ = 0;
  // A pinch ending above 2 goes to full size; anything less returns the cell to its slot.
  if (lastScale_ > 2) {
    lastScale_ = 1;
    return enterFullSize(*cell);
  }
  lastScale_ = 1;
  transformingCell_ = nullptr;
  returnToGrid(cell);
}

// Reads the content's rotation as atan2(b, a), so a 90° turn with a = 0 and b = 1 gives π/2. The
// full-size view starts at that angle and animates upright, and the transform recognisers move
// onto it.
void GridView::enterFullSize(GridViewCell& cell) {
  bringSubviewToFront(&cell);
  const auto& content = cell.contentView();
  double angle = 0;
  if (content) {
    const pf::AffineTransform t = content->transform();
    angle = std::atan2(float(t.b), float(t.a));
    content->setTransform(pf::AffineTransform::identity());
  }
  cell.switchToFullSizeMode(true);
  cell.setBackgroundColor(pf::Color::darkGray().withAlpha(0.9));
  if (auto full = cell.fullSizeView()) {
    full->setTransform(pf::AffineTransform::makeRotation(angle));
    pf::View::animateWithDuration(kDefaultAnimationDuration, 0, kDefaultAnimationOptions,
                                  [full] { full->setTransform(pf::AffineTransform::identity()); });
    moveTransformRecognizersTo(*full);
  }
  // Setting this makes the next begun gesture shrink the cell back instead of lifting another.
  inTransformingState_ = true;
  inFullSizeMode_ = true;
  if (auto delegate = transformDelegate()) delegate->didEnterFullSizeForCell(*this, cell);
}

// Converts the slot from the grid to the host and then to the cell, so the content animates inside
// the full-screen cell to where the slot lies; only then is the cell moved back into the grid.
void GridView::returnToGrid(const std::shared_ptr<GridViewCell>& cell) {
  auto host = mainSuperView();
  // The tag still holds the cell's position, because lifting it changed no tag.
  const pf::Rect final{originOf(cell->tag() - kItemTagOffset), itemSize_};
  const pf::Rect inHost = convertRectToView(final, host.get());
  const pf::Rect inCell = host->convertRectToView(inHost, cell.get());
  cell->switchToFullSizeMode(false);
  cell->setAutoresizingMask(pf::View::kAutoresizingNone);
  std::weak_ptr<GridView> weak = sharedAs<GridView>();
  pf::View::animateWithDuration(
      kDefaultAnimationDuration, 0, kDefaultAnimationOptions,
      [cell, inCell] {
        if (const auto& content = cell->contentView()) {
          content->setTransform(pf::AffineTransform::identity());
          content->setFrame(inCell);
        }
        cell->setBackgroundColor(pf::Color::clear());
      },
      [weak, cell, final](bool) {
        auto grid = weak.lock();
        if (!grid) return;
        cell->removeFromSuperview();
        cell->setFrame(final);
        if (const auto& content = cell->contentView()) content->setFrame(cell->bounds());
        grid->addSubview(cell);
        // The full-size view is dropped once the cell is back in its slot.
        cell->setFullSizeView(nullptr);
        grid->inFullSizeMode_ = false;
        grid->setSubviewsCacheAsInvalid();
        if (auto delegate = grid->transformDelegate()) delegate->didEndTransformingCell(*grid, *cell);
        // The recognisers return to the grid, the view they started on.
        grid->moveTransformRecognizersTo(*grid);
      });
}

void GridView::moveTransformRecognizersTo(pf::View& view) {
  for (const std::shared_ptr<pf::GestureRecognizer>& recognizer :
       std::initializer_list<std::shared_ptr<pf::GestureRecognizer>>{pinchGesture_, rotationGesture_, panGesture_}) {
    // A recogniser already on the view is skipped; adding it elsewhere moves it there.
    if (recognizer && recognizer->view().get() != &view) view.addGestureRecognizer(recognizer);
  }
}

}  // namespace ui
