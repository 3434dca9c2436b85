/*
 * Places the deck's sliding view, which is the centre view or, in integrated navigation, the
 * navigation controller's view, against a reference view. It turns an offset into that view's
 * frame and reads from the frame where each side stands. placeSlidingAndReferenceViews picks both
 * views and releases the waiting finish blocks. setSlidingFrameForOffset is the one place offset_
 * changes: it moves the shadow along with the frame and tells the deck. arrangeViews re-parents
 * the children's views. boundsChanged and the turn methods re-apply the offset when the size
 * changes, and rememberSizesBeforeTurn must run before arrangeViewsAfterTurn.
 */
#include "ui/deck/DeckLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Path.h"
#include "platform/ui/application/Application.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/layers/BasicAnimation.h"
#include "platform/ui/layers/Layer.h"
#include "platform/ui/views/Window.h"
#include "ui/deck/PanelDeckController.h"

namespace ui {

namespace {

using pf::Rect;
using pf::View;

double deckMinX(const Rect& r) { return r.origin.x; }
double deckMaxX(const Rect& r) { return r.origin.x + r.size.width; }
double deckMinY(const Rect& r) { return r.origin.y; }
double deckMaxY(const Rect& r) { return r.origin.y + r.size.height; }

}  // namespace

// --- The views --------------------------------------------------------------------------------

pf::View* DeckLayout::slidingView() const {
  auto sliding = slidingController_.lock();
  // In integrated navigation the sliding view is the navigation controller's view, but only once
  // it is loaded. Otherwise it is centerView_, which is null before loadCenterView and after
  // forget.
  if (deck_.navigationControllerBehavior() == DeckNavigationIntegrated && deck_.navigationController() && sliding) {
    return sliding->isViewLoaded() ? sliding->view().get() : nullptr;
  }
  return centerView_.get();
}

void DeckLayout::loadCenterView() {
  // centerView_ starts at the deck's bounds and resizes with them. Clipping keeps the child's
  // drawing inside it while it slides.
  centerView_ = std::make_shared<View>(deck_.view()->bounds());
  centerView_->setAutoresizingMask(View::kFlexibleWidth | View::kFlexibleHeight);
  centerView_->setAutoresizesSubviews(true);
  centerView_->setClipsToBounds(true);
  deck_.view()->addSubview(centerView_);
}

void DeckLayout::forget() {
  // The references are dropped, but no view is removed from its superview.
  slidingController_.reset();
  referenceView_.reset();
  centerView_.reset();
}

bool DeckLayout::placeSlidingAndReferenceViews() {
  auto navigation = deck_.navigationController();
  if (navigation && deck_.navigationControllerBehavior() == DeckNavigationIntegrated) {
    auto navigationSuperview = navigation->view()->superview();
    // Before the navigation view has a superview, nothing changes and the waiting finish blocks
    // stay queued.
    if (!navigationSuperview) return false;
    slidingController_ = navigation;
    referenceView_ = navigationSuperview;
  } else {
    slidingController_ = deck_.centerController();
    referenceView_ = deck_.view();
  }
  // The finish blocks run only after both views are set, because they need referenceView.
  deck_.finishTransitionBlocks();
  return true;
}

// --- Geometry ---------------------------------------------------------------------------------

Rect DeckLayout::referenceBounds() const {
  if (referenceView_) return referenceView_->bounds();
  // Before a reference view exists, the main screen's bounds are used.
  return pf::Screen::mainScreen().bounds();
}

double DeckLayout::statusBarHeight() const {
  auto& app = pf::Application::sharedApplication();
  const auto orientation = app.statusBarOrientation();
  const bool landscape = orientation == pf::Application::InterfaceOrientation::LandscapeLeft ||
                         orientation == pf::Application::InterfaceOrientation::LandscapeRight;
  const Rect frame = app.statusBarFrame();
  // In landscape the frame's width is taken as the bar's thickness.
  return landscape ? frame.size.width : frame.size.height;
}

double DeckLayout::relativeStatusBarHeight() const {
  // The status bar counts only when the reference view is a window.
  return dynamic_cast<pf::Window*>(referenceView_.get()) ? statusBarHeight() : 0;
}

Rect DeckLayout::centerViewBounds() const {
  Rect bounds = referenceBounds();
  if (deck_.navigationControllerBehavior() != DeckNavigationIntegrated) return bounds;
  double bar = 0;
  if (auto navigation = deck_.navigationController(); navigation && !navigation->isNavigationBarHidden()) {
    bar = navigation->navigationBar()->frame().size.height;
  }
  // For example, a 480-point window with a 20-point status bar and a visible 44-point navigation
  // bar gives the centre a height of 416.
  bounds.size.height -= relativeStatusBarHeight() + bar;
  return bounds;
}

Rect DeckLayout::sideViewBounds() const {
  Rect bounds = referenceBounds();
  if (deck_.navigationControllerBehavior() != DeckNavigationIntegrated) return bounds;
  const double status = relativeStatusBarHeight();
  // Side views start below the status bar and lose its height.
  bounds.origin.y += status;
  bounds.size.height -= status;
  return bounds;
}

double DeckLayout::limitOffset(double offset, unsigned orientation) const {
  const bool horizontal = orientation == DeckOffsetHorizontal;
  const auto minController = deck_.controllerForSide(horizontal ? DeckSide::Left : DeckSide::Top);
  const auto maxController = deck_.controllerForSide(horizontal ? DeckSide::Right : DeckSide::Bottom);
  const double size = horizontal ? referenceBounds().size.width : referenceBounds().size.height;
  // With controllers on both ends of the axis, the offset is never limited.
  if (minController && maxController) return offset;
  const double maxLedge = deck_.maxSize();
  // With only the left or top side, for example a width of 320 and maxSize 60, the offset is
  // capped at 260. With only the other side it cannot go below -260. A maxSize of 0 or less leaves
  // the offset free.
  if (minController && maxLedge > 0) return std::min(offset, size - maxLedge);
  if (maxController && maxLedge > 0) return std::max(offset, maxLedge - size);
  return offset;
}

pf::Size DeckLayout::slidingSizeForOffset(double offset, unsigned orientation) const {
  // Without resizing, the sliding view always keeps the full reference size.
  if (!deck_.resizesCenterView()) return referenceBounds().size;
  const double o = std::fabs(limitOffset(offset, orientation));
  const Rect center = centerViewBounds();
  // The limited offset's magnitude comes off the centre bounds along the axis. For example, a
  // width of 320 with an offset of -100 gives a width of 220.
  if (orientation == DeckOffsetHorizontal) return {center.size.width - o, center.size.height};
  return {center.size.width, center.size.height - o};
}

Rect DeckLayout::slidingRectForOffset(double offset, unsigned orientation) const {
  const double o = limitOffset(offset, orientation);
  // While resizing, a negative offset keeps the origin at 0 and only shrinks the view. For
  // example, with a width of 320 an offset of 100 gives an origin of 100 and a width of 220, while
  // -100 gives an origin of 0 and a width of 220.
  const double shift = (o < 0 && deck_.resizesCenterView()) ? 0 : o;
  const pf::Size size = slidingSizeForOffset(o, orientation);
  if (orientation == DeckOffsetHorizontal) return {{shift, 0}, size};
  return {{0, shift}, size};
}

double DeckLayout::ledgeOffsetForSide(DeckSide side) const {
  const Rect r = referenceBounds();
  switch (side) {
    // This is the offset that leaves the side's ledge of the centre visible. For example, a width
    // of 320 and a ledge of 44 give 276 for Left and -276 for Right. Any other side gives 0.
    case DeckSide::Left: return r.size.width - deck_.ledge(side);
    case DeckSide::Right: return deck_.ledge(side) - r.size.width;
    case DeckSide::Top: return r.size.height - deck_.ledge(side);
    case DeckSide::Bottom: return deck_.ledge(side) - r.size.height;
    default: return 0;
  }
}

void DeckLayout::setSlidingFrameForOffset(double offset, bool limit, bool panning, unsigned orientation) {
  // The previous offset is kept only to decide below whether the deck is told about a change.
  const double previous = offset_;
  // When limit is false, the offset is stored and applied exactly as given.
  if (limit) offset = limitOffset(offset, orientation);
  offset_ = offset;
  orientation_ = static_cast<DeckOffsetOrientation>(orientation);
  if (View* sliding = slidingView()) {
    sliding->setFrame(slidingRectForOffset(offset, orientation));
    auto& layer = *sliding->layer();
    // A running position animation on the sliding layer, as an animated frame change leaves, is
    // copied onto the shadow so both move in step. Without one, the shadow's animation has a
    // duration of 0 and jumps to the layer's position.
    auto running = std::dynamic_pointer_cast<const pf::BasicAnimation>(layer.animationForKey("position"));
    const auto& shadow = deck_.shadowLayer();
    shadow->setFrame(layer.frame());
    auto follow = pf::BasicAnimation::make("position");
    follow->duration = running ? running->duration : 0;
    follow->fillMode = pf::Animation::FillMode::Forwards;
    if (running) {
      follow->fromValue = running->fromValue;
      follow->timingFunction = running->timingFunction;
    }
    follow->toValue = (running && !pf::isEmpty(running->toValue)) ? running->toValue : pf::AnimatableValue(layer.position());
    shadow->addAnimation(follow, "position");
  }
  deck_.setParallax();
  // Parallax is refreshed on every call, but the deck is told only when offset_ really changed.
  if (offset_ != previous) deck_.notifyDidChangeOffset(offset_, orientation, panning);
}

void DeckLayout::hideAppropriateSideViews() {
  View* sliding = slidingView();
  if (!sliding) return;
  const Rect f = sliding->frame();
  const Rect r = referenceBounds();
  // A side's view is hidden when the sliding view covers that side's edge. These are the same
  // tests as isSideClosed.
  hideControllerViewForSide(deckMinX(f) <= 0, DeckSide::Left);
  hideControllerViewForSide(deckMaxX(f) >= r.size.width, DeckSide::Right);
  hideControllerViewForSide(deckMinY(f) <= 0, DeckSide::Top);
  hideControllerViewForSide(deckMaxY(f) >= r.size.height, DeckSide::Bottom);
}

void DeckLayout::hideControllerViewForSide(bool hide, DeckSide side) {
  auto controller = deck_.controllerForSide(side);
  if (!controller || !controller->isViewLoaded()) return;
  // With fewer than two side controllers, a side's view is never hidden.
  controller->view()->setHidden(deck_.sideControllerCount() >= 2 ? hide : false);
}

// --- Where the sides stand (read from the sliding view's model frame) --------------------------

bool DeckLayout::isSideClosed(DeckSide side) const {
  // A side with no controller, or a deck with no sliding view, counts as closed.
  if (!deck_.controllerForSide(side)) return true;
  View* sliding = slidingView();
  if (!sliding) return true;
  const Rect f = sliding->frame();
  const Rect r = referenceBounds();
  switch (side) {
    case DeckSide::Left: return deckMinX(f) <= 0;
    case DeckSide::Right: return deckMaxX(f) >= r.size.width;
    case DeckSide::Top: return deckMinY(f) <= 0;
    case DeckSide::Bottom: return deckMaxY(f) >= r.size.height;
    default: return true;
  }
}

bool DeckLayout::isSideOpen(DeckSide side) const {
  if (!deck_.controllerForSide(side)) return false;
  View* sliding = slidingView();
  if (!sliding) return false;
  const Rect f = sliding->frame();
  const Rect r = referenceBounds();
  switch (side) {
    // Open means exactly at the ledge position. For example, with a width of 320 and a ledge of
    // 44, Left is open only at minX 276. A side mid-pan is neither open nor closed.
    case DeckSide::Left: return deckMinX(f) == r.size.width - deck_.ledge(side);
    case DeckSide::Right: return deckMaxX(f) == deck_.ledge(side);
    case DeckSide::Top: return deckMinY(f) == r.size.height - deck_.ledge(side);
    case DeckSide::Bottom: return deckMaxY(f) == deck_.ledge(side);
    default: return false;
  }
}

bool DeckLayout::isAnySideOpen() const {
  for (DeckSide side : kDeckSides) {
    if (isSideOpen(side)) return true;
  }
  return false;
}

// --- Arranging the children's views -----------------------------------------------------------

void DeckLayout::arrangeViews() {
  // The centre child's view is moved into centerView_ before the side views are placed.
  const auto& center = deck_.centerController();
  if (center) {
    auto centerControllerView = center->view();
    centerControllerView->removeFromSuperview();
    centerView_->addSubview(centerControllerView);
  }
  View* sliding = slidingView();
  deck_.doForControllers([this, sliding](const PanelDeckController::Controller& controller, DeckSide) {
    if (!controller) return;
    auto sideView = controller->view();
    sideView->removeFromSuperview();
    if (sliding && sliding->superview().get() == referenceView_.get()) {
      // Side views go just below the sliding view when it is a direct child of the reference view,
      // and at the back otherwise.
      referenceView_->insertSubviewBelow(sideView, sliding);
    } else {
      referenceView_->insertSubview(sideView, 0);
    }
  });
  // The current offset is re-applied with limiting, because the sizes or ledges may have changed
  // since it was set.
  setSlidingFrameForOffset(offset_, true, false, orientation_);
  if (sliding) sliding->setHidden(false);
  centerView_->setFrame(centerViewBounds());
  if (center) {
    auto centerControllerView = center->view();
    centerControllerView->setAutoresizingMask(View::kFlexibleWidth | View::kFlexibleHeight);
    centerControllerView->setFrame(centerView_->bounds());
  }
  // Every side view is given the side bounds, below the status bar in integrated navigation, and
  // resizes with its superview.
  deck_.doForControllers([this](const PanelDeckController::Controller& controller, DeckSide) {
    if (!controller) return;
    auto sideView = controller->view();
    sideView->setFrame(sideViewBounds());
    sideView->setAutoresizingMask(View::kFlexibleWidth | View::kFlexibleHeight);
  });
  deck_.applyCenterViewCornerRadiusAnimated(false);
  deck_.applyShadowToSlidingViewAnimated(false);
  deck_.applyCenterViewOpacityIfNeeded();
}

void DeckLayout::boundsChanged() {
  setSlidingFrameForOffset(offset_, true, false, orientation_);
  if (View* sliding = slidingView()) {
    // The shadow path follows the new reference bounds.
    sliding->layer()->setShadowPath(std::make_shared<pf::Path>(pf::Path::withRect(referenceBounds())));
  }
  auto navigation = std::dynamic_pointer_cast<pf::NavigationController>(deck_.centerController());
  if (navigation && !navigation->isNavigationBarHidden()) {
    // A visible navigation bar is hidden and shown again, both without animation.
    navigation->setNavigationBarHidden(true, false);
    navigation->setNavigationBarHidden(false, false);
  }
}

void DeckLayout::rememberSizesBeforeTurn(bool always) {
  // Unless `always` is set, the first call wins until arrangeViewsAfterTurn clears preTurnSize_. A
  // width of 0 means nothing is remembered.
  if (!always && preTurnSize_.width != 0) return;
  preTurnSize_ = referenceBounds().size;
  preTurnCenterSize_ = centerView_ ? centerView_->bounds().size : pf::Size{};
}

void DeckLayout::arrangeViewsAfterTurn() {
  const pf::Size p = preTurnSize_;
  // Without remembered sizes there is nothing to map across the turn.
  if (p.width <= 0 || p.height <= 0) return;
  View* sliding = slidingView();
  if (!sliding) return;
  const bool horizontal = orientation_ == DeckOffsetHorizontal;
  const Rect r = referenceBounds();
  double o = horizontal ? sliding->frame().origin.x : sliding->frame().origin.y;
  const double pe = horizontal ? p.width : p.height;
  const double re = horizontal ? r.size.width : r.size.height;
  // While resizing, a view at origin 0 may be pulled back from the right or bottom side. The
  // offset is rebuilt from the centre view's size. For example, pe 320 and a centre width of 220
  // give o = -100.
  if (deck_.resizesCenterView() && o == 0) o += (horizontal ? preTurnCenterSize_.width : preTurnCenterSize_.height) - pe;
  DeckSide openSide = DeckSide::None;
  if (o != 0) {
    const DeckSide minSide = horizontal ? DeckSide::Left : DeckSide::Top;
    const DeckSide maxSide = horizontal ? DeckSide::Right : DeckSide::Bottom;
    // The side counts as open when o sits exactly at its ledge position before the turn. For
    // example, pe 320 and ledge 44 with o 276 give Left.
    if (o - (pe - deck_.ledge(minSide)) == 0) {
      openSide = minSide;
    } else if (o - (deck_.ledge(maxSide) - pe) == 0) {
      openSide = maxSide;
    }
  }
  // In any size mode other than ledge, panning_ handles the turn. In ledge mode the offset shifts
  // by the size change so the visible ledge keeps its width. For example, o 276, pe 320 and re 480
  // give 436, and o -276 gives -436.
  if (deck_.sizeMode() != DeckSizeModeLedge) {
    deck_.panning_.followTurn(p, r.size, horizontal);
  } else if (o > 0) {
    o = o + re - pe;
  } else if (o < 0) {
    o = o + pe - re;
  }
  // An open side snaps to its exact ledge offset, so isSideOpen's equality test still holds
  // afterwards.
  if (openSide != DeckSide::None) o = ledgeOffsetForSide(openSide);
  setSlidingFrameForOffset(o, true, false, orientation_);
  // Clearing the size lets the next rememberSizesBeforeTurn record again.
  preTurnSize_ = {};
}

}  // namespace ui
