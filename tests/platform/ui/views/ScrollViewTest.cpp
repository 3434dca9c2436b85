/*
 * Exercises a scroll view's flings, paging, drags, rubber-banding, animated offsets, zooming,
 * indicators, status-bar scroll-to-top, delayed content touches and hand-off to an enclosing pan.
 * Input comes from a headless host, a touch injector and a clock that only moves when runUntil
 * advances it. ScrollLog records each delegate callback as a string and also answers the zoom-view
 * and scroll-to-top questions. The fixture puts a 320x480 scroll view over 10000-point-tall
 * content into the window, with the log as its delegate, before each test. A typical test clears
 * the log, acts, settles the clock, then compares offsets and the event sequence.
 */
#include "platform/ui/views/ScrollView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "platform/graphics/AffineTransform.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/events/PanGestureRecognizer.h"
#include "platform/ui/events/TouchInjector.h"
#include "platform/ui/layers/Layer.h"
#include "tests/platform/ui/UiTest.h"

namespace {

using pf::Point;
using pf::Rect;
using pf::ScrollView;
using pf::Size;

// Each callback becomes one string in events. didEndDragging records whether deceleration follows,
// so a release that coasts and one that stops compare differently.
class ScrollLog : public pf::ScrollViewDelegate {
 public:
  void scrollViewDidScroll(ScrollView&) override { note("scroll"); }
  void scrollViewWillBeginDragging(ScrollView&) override { note("willBeginDragging"); }
  void scrollViewDidEndDragging(ScrollView&, bool decelerate) override {
    note(decelerate ? "didEndDragging decelerate" : "didEndDragging");
  }
  void scrollViewWillBeginDecelerating(ScrollView&) override { note("willBeginDecelerating"); }
  void scrollViewDidEndDecelerating(ScrollView&) override { note("didEndDecelerating"); }
  void scrollViewDidEndScrollingAnimation(ScrollView&) override { note("didEndScrollingAnimation"); }
  // zoomView starts null. The test without a zoom view expects setZoomScale to leave the scale at
  // 1.
  std::shared_ptr<pf::View> viewForZoomingInScrollView(ScrollView&) override { return zoomView; }
  void scrollViewDidZoom(ScrollView&) override { note("didZoom"); }
  void scrollViewDidEndZooming(ScrollView&, pf::View*, double) override { note("didEndZooming"); }
  // The status-bar test sets this to false to check that a refusing delegate keeps the view where
  // it is.
  bool scrollViewShouldScrollToTop(ScrollView&) override { return allowsTop; }
  void scrollViewDidScrollToTop(ScrollView&) override { note("didScrollToTop"); }

  // Runs of "scroll" fold into one entry so the order of the rest shows.
  void note(const std::string& event) {
    // Only consecutive "scroll" entries fold. For example, scroll, scroll, willBeginDecelerating,
    // scroll is stored as three entries, so sequences stay exact however many frames moved.
    if (event == "scroll" && !events.empty() && events.back() == "scroll") return;
    events.push_back(event);
  }
  std::vector<std::string> events;
  std::shared_ptr<pf::View> zoomView;
  bool allowsTop = true;
};

class ScrollViewTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The 10000-point content in a 480-point view gives a largest vertical offset of 10000 - 480 =
    // 9520, the bottom used throughout.
    scroll = std::make_shared<ScrollView>(Rect(0, 0, 320, 480));
    scroll->setContentSize({320, 10000});
    scroll->setDelegate(log);
    window->addSubview(scroll);
  }
  // Moves the clock ten seconds; the tests rely on every fling, bounce, animation and fade being
  // over by then.
  void settle() { runUntil(pf::Clock::now() + 10); }

  std::shared_ptr<ScrollLog> log = std::make_shared<ScrollLog>();
  std::shared_ptr<ScrollView> scroll;
};

TEST_F(ScrollViewTest, AFlingComesToRestWhereTheDecelerationRateTakesIt) {
  const struct {
    double velocity, rate;
  } cases[] = {
      {1000, ScrollView::kDecelerationRateNormal},
      {3000, ScrollView::kDecelerationRateNormal},
      {-2000, ScrollView::kDecelerationRateNormal},
      {3000, ScrollView::kDecelerationRateFast},
  };
  for (const auto& c : cases) {
    // Starting mid-content keeps each fling short of both edges, which the distance formula below
    // assumes.
    scroll->setContentOffset({0, 5000});
    scroll->setDecelerationRate(c.rate);
    // Cleared per case so the compared sequence belongs to this fling alone.
    log->events.clear();
    scroll->flingWithVelocity({0, c.velocity});
    EXPECT_TRUE(scroll->isDecelerating());
    settle();
    // Velocity decays by the rate each millisecond: the distance is v / (-1000 ln rate).
    const double expected = c.velocity / (-1000 * std::log(c.rate));
    const double travelled = scroll->contentOffset().y - 5000;
    // The tolerance is 3% plus 5 points, to absorb frame stepping. abs keeps it positive for the
    // -2000 case.
    EXPECT_NEAR(travelled, expected, std::abs(expected) * 0.03 + 5) << c.velocity << " at " << c.rate;
    EXPECT_FALSE(scroll->isDecelerating());
    // A fling with no drag still opens with didEndDragging decelerate, as the release of a drag
    // would.
    EXPECT_EQ(log->events, (std::vector<std::string>{"didEndDragging decelerate", "willBeginDecelerating",
                                                     "scroll", "didEndDecelerating"}));
  }
}

TEST_F(ScrollViewTest, AFlingPastAnEdgeBouncesBackOrStopsThere) {
  for (bool bounces : {true, false}) {
    scroll->setBounces(bounces);
    // 9400 is 120 points above the 9520 bottom, far less than a 4000 points/s fling would travel.
    scroll->setContentOffset({0, 9400});
    scroll->flingWithVelocity({0, 4000});
    double furthest = 0;
    // Steps one frame at a time, up to 300 frames, keeping the furthest offset reached so an
    // overshoot shows even though the end offset returns to 9520.
    for (int i = 0; i < 300 && scroll->isDecelerating(); ++i) {
      runUntil(pf::Clock::now() + ScrollView::kFrameInterval);
      furthest = std::max(furthest, scroll->contentOffset().y);
    }
    EXPECT_FALSE(scroll->isDecelerating());
    // Both modes must finish exactly at the bottom; only the path differs.
    EXPECT_EQ(scroll->contentOffset().y, 10000 - 480) << bounces;
    if (bounces) {
      EXPECT_GT(furthest, 10000 - 480);
    } else {
      EXPECT_EQ(furthest, 10000 - 480);
    }
  }
}

TEST_F(ScrollViewTest, PagingStopsOnAPageBoundary) {
  // Five pages 320 wide; the last page's offset is 4 × 320 = 1280.
  scroll->setContentSize({320 * 5, 480});
  scroll->setPagingEnabled(true);
  const struct {
    double start, velocity, page;
  } cases[] = {
      {320 + 100, 0, 1},     // less than half a page on: back
      {320 + 200, 0, 2},     // more than half: on
      {320 + 40, 800, 2},    // a flick turns the page whatever the distance
      {640 - 40, -800, 1},   // and back
      {1280 + 100, 800, 4},  // never past the last page
      {-30, -800, 0},        // nor before the first
  };
  for (const auto& c : cases) {
    scroll->setContentOffset({c.start, 0});
    log->events.clear();
    scroll->flingWithVelocity({c.velocity, 0});
    settle();
    // With no velocity the nearest page wins: 420 is 1.31 pages and stays on page 1, while 520 is
    // 1.63 and goes to page 2. Results are held between pages 0 and 4.
    EXPECT_EQ(scroll->contentOffset(), (Point{320 * c.page, 0})) << c.start << " " << c.velocity;
    ASSERT_FALSE(log->events.empty());
    // Even a zero-velocity snap ends in didEndDecelerating.
    EXPECT_EQ(log->events.back(), "didEndDecelerating");
  }
}

TEST_F(ScrollViewTest, ADragFollowsTheFingerThenDecelerates) {
  pf::HeadlessHost host(window);
  // The finger goes 300 points up in 0.2 s, fast enough that the release carries velocity.
  host.drag({{160, 400}, {160, 300}, {160, 100}}, 0.2);
  // At the release the content has followed most of the 300-point drag.
  EXPECT_GT(scroll->contentOffset().y, 250);
  EXPECT_TRUE(scroll->isDecelerating());
  settle();
  // Coasting after the release takes it past 500.
  EXPECT_GT(scroll->contentOffset().y, 500);
  EXPECT_EQ(log->events, (std::vector<std::string>{"willBeginDragging", "scroll", "didEndDragging decelerate",
                                                   "willBeginDecelerating", "scroll", "didEndDecelerating"}));
}

TEST_F(ScrollViewTest, ASlowDragPastTheTopRubberBandsAndSettlesBack) {
  pf::HeadlessHost host(window);
  // The finger moves 200 points down from the top and then repeats its last point, so it rests
  // before lifting and the release does not fling.
  host.drag({{160, 100}, {160, 300}, {160, 300}}, 2);
  // The offset lies between -50 and -200 after a 200-point pull, so the content lagged the finger.
  EXPECT_LT(scroll->contentOffset().y, -50);
  EXPECT_GT(scroll->contentOffset().y, -200);  // the content moves less than the finger
  settle();
  // Letting go springs back to exactly 0.
  EXPECT_EQ(scroll->contentOffset().y, 0);
}

TEST_F(ScrollViewTest, AnimatedOffsetsEndInTheScrollingAnimationCall) {
  scroll->setContentOffset({0, 800}, true);
  // An animated offset leaves the position unchanged until the clock runs.
  EXPECT_EQ(scroll->contentOffset().y, 0);
  settle();
  EXPECT_EQ(scroll->contentOffset().y, 800);
  EXPECT_EQ(log->events, (std::vector<std::string>{"scroll", "didEndScrollingAnimation"}));

  log->events.clear();
  // The rect's top at 100 is above the visible 800..1280, so the offset drops to 100 and the
  // rect's top meets the view's top.
  scroll->scrollRectToVisible(Rect(0, 100, 10, 10), false);  // moves up only as far as needed
  EXPECT_EQ(scroll->contentOffset().y, 100);
  scroll->scrollRectToVisible(Rect(0, 2000, 10, 100), false);
  // The rect's bottom at 2100 is below 100 + 480, so the offset becomes 2100 - 480 = 1620 and the
  // bottom edges meet.
  EXPECT_EQ(scroll->contentOffset().y, 2100 - 480);
  scroll->scrollRectToVisible(Rect(0, 20000, 10, 100), false);  // clamped to the content
  // 20100 - 480 would pass 9520, so the offset stops at the bottom.
  EXPECT_EQ(scroll->contentOffset().y, 10000 - 480);
}

TEST_F(ScrollViewTest, ZoomStaysWithinItsLimits) {
  auto picture = std::make_shared<pf::View>(Rect(0, 0, 320, 480));
  scroll->addSubview(picture);
  // Content size starts equal to the picture; each zoom case expects both to become the unzoomed
  // size times the scale.
  scroll->setContentSize({320, 480});
  log->zoomView = picture;
  scroll->setMinimumZoomScale(0.5);
  scroll->setMaximumZoomScale(3);
  const struct { double asked, got; } cases[] = {{2, 2}, {10, 3}, {0.1, 0.5}, {1, 1}};
  for (const auto& c : cases) {
    scroll->setZoomScale(c.asked);
    EXPECT_EQ(scroll->zoomScale(), c.got);
    EXPECT_EQ(scroll->contentSize(), (Size{320 * c.got, 480 * c.got}));
    EXPECT_EQ(picture->frame(), Rect(0, 0, 320 * c.got, 480 * c.got));
  }
  // An 80x120 rect in a 320x480 view needs min(320/80, 480/120) = 4, held at the maximum of 3.
  scroll->zoomToRect(Rect(100, 100, 80, 120), false);  // would be 4: held at 3
  EXPECT_EQ(scroll->zoomScale(), 3);
  // The rect's centre (140, 160) scaled by 3 is (420, 480); minus half the view (160, 240) gives
  // (260, 240).
  EXPECT_EQ(scroll->contentOffset(), (Point{140 * 3 - 160, 160 * 3 - 240}));
  ASSERT_FALSE(log->events.empty());
  EXPECT_EQ(log->events.back(), "didEndZooming");

  pf::HeadlessHost host(window);
  scroll->setZoomScale(1);
  // Spreading the fingers from 50 to 400 asks for 8 from scale 1, which settles at the maximum of
  // 3.
  host.pinch({160, 240}, 50, 400, 0.3);  // eight times the spread
  settle();
  EXPECT_EQ(scroll->zoomScale(), 3);
}

// Catches a zoom that keeps the size the zoomed view had when first zoomed (a picture given a larger
// one, fitted, showed at the first one's size) and a pinch that zooms about the middle, not the fingers.
TEST_F(ScrollViewTest, AZoomFollowsTheZoomedViewsSizeAndThePinchesFingers) {
  // 80x60 at scale 2 should make the content 160x120.
  auto picture = std::make_shared<pf::View>(Rect(0, 0, 80, 60));
  scroll->addSubview(picture);
  log->zoomView = picture;
  scroll->setMaximumZoomScale(4);
  scroll->setZoomScale(2);
  EXPECT_EQ(scroll->contentSize(), (Size{160, 120}));
  scroll->setZoomScale(1);
  // The frame is changed at scale 1 to 2000x1500. Zooming to 0.16 should then give 2000 × 0.16 =
  // 320 by 1500 × 0.16 = 240, not the old size scaled.
  picture->setFrame(Rect(0, 0, 2000, 1500));
  scroll->setMinimumZoomScale(0.16);
  scroll->setZoomScale(0.16);
  // The zoom is a transform: bounds keep the unscaled 2000x1500 while the frame shrinks.
  EXPECT_EQ(picture->bounds().size, (Size{2000, 1500}));
  EXPECT_NEAR(picture->frame().width(), 320, 1e-9);
  EXPECT_NEAR(picture->frame().height(), 240, 1e-9);
  EXPECT_NEAR(scroll->contentSize().width, 320, 1e-9);
  EXPECT_NEAR(scroll->contentSize().height, 240, 1e-9);

  picture->setFrame(Rect(0, 0, 320, 240));  // set while zoomed: the transform stays
  EXPECT_EQ(picture->bounds().size, (Size{2000, 1500}));
  scroll->setContentSize({320, 240});
  scroll->setZoomScale(1);
  const Point fingers{100, 150};
  // The fingers' window point, read in the picture's own coordinates. If the zoom is about the
  // fingers, the same picture point lies under them after a 50-to-100 (2x) pinch.
  const Point before = window->convertPointToView(fingers, picture.get());
  pf::HeadlessHost host(window);
  host.pinch(fingers, 50, 100, 0.3);
  settle();
  // 0.05 allows for the pinch's last frames.
  EXPECT_NEAR(scroll->zoomScale(), 2, 0.05);
  const Point after = window->convertPointToView(fingers, picture.get());
  EXPECT_NEAR(after.x, before.x, 1) << "the point under the fingers stays there";
  EXPECT_NEAR(after.y, before.y, 1);
}

// Catches a turned scroll view (a page laid sideways in a player) moved by the drag's direction on the
// screen rather than along its own axes: a drag along it did not scroll it.
TEST_F(ScrollViewTest, ATurnedScrollViewScrollsAlongItsOwnAxes) {
  // A quarter turn with a 320x480 frame swaps the bounds to 480x320.
  scroll->setTransform(pf::AffineTransform::makeRotation(std::numbers::pi / 2));
  scroll->setFrame(Rect(0, 0, 320, 480));
  ASSERT_EQ(scroll->bounds().size, (Size{480, 320}));
  // Without bounces the offset cannot leave the content range, so any x motion would show as
  // nonzero.
  scroll->setBounces(false);
  pf::HeadlessHost host(window);
  // Turned a quarter clockwise, the content's up is the screen's right.
  host.drag({{40, 240}, {160, 240}, {280, 240}}, 0.5);
  settle();
  EXPECT_GT(scroll->contentOffset().y, 200);
  // The content is 320 wide inside 480-wide bounds, so x has nowhere to go.
  EXPECT_EQ(scroll->contentOffset().x, 0);
  const double dragged = scroll->contentOffset().y;
  host.drag({{160, 40}, {160, 440}}, 0.5);  // across the content: it is no wider than the view
  settle();
  EXPECT_EQ(scroll->contentOffset(), (Point{0, dragged}));
}

TEST_F(ScrollViewTest, AScrollViewWithoutAZoomViewIgnoresZoom) {
  // Raising the maximum alone is not enough: there is still no view for zooming.
  scroll->setMaximumZoomScale(3);
  scroll->setZoomScale(2);
  EXPECT_EQ(scroll->zoomScale(), 1);
}

TEST_F(ScrollViewTest, AZoomAnimatesOnTheClockAndEndsInTheZoomCall) {
  auto picture = std::make_shared<pf::View>(Rect(0, 0, 320, 480));
  scroll->addSubview(picture);
  scroll->setContentSize({320, 480});
  log->zoomView = picture;
  scroll->setMaximumZoomScale(4);
  const struct {
    const char* what;
    std::function<void()> zoom;
    double scale;
    Point offset;
  } cases[] = {
      // About the centre: (160, 240) stays in the middle.
      {"setZoomScale", [&] { scroll->setZoomScale(2, true); }, 2, {160, 240}},
      {"zoomToRect", [&] { scroll->zoomToRect(Rect(100, 100, 80, 120), true); }, 4, {140 * 4 - 160, 160 * 4 - 240}},
      {"beyond the limit", [&] { scroll->setZoomScale(9, true); }, 4, {160 * 4 - 160, 240 * 4 - 240}},
  };
  for (const auto& c : cases) {
    // Each case starts unanimated from scale 1.
    scroll->setZoomScale(1);
    log->events.clear();
    c.zoom();
    EXPECT_EQ(scroll->zoomScale(), 1) << c.what;  // nothing moves until the clock does
    // Half the animation duration in, the scale must lie strictly between 1 and the target, with
    // no didEndZooming yet.
    runUntil(pf::Clock::now() + ScrollView::kScrollAnimationDuration / 2);
    EXPECT_GT(scroll->zoomScale(), 1) << c.what;
    EXPECT_LT(scroll->zoomScale(), c.scale) << c.what;
    EXPECT_TRUE(log->events.empty() || log->events.back() != "didEndZooming") << c.what;
    settle();
    EXPECT_EQ(scroll->zoomScale(), c.scale) << c.what;
    EXPECT_EQ(scroll->contentOffset(), c.offset) << c.what;
    EXPECT_EQ(picture->frame(), Rect(0, 0, 320 * c.scale, 480 * c.scale)) << c.what;
    // didZoom entries are not folded like scroll ones. The sequence must open with didZoom, close
    // with didEndZooming and contain exactly one end.
    ASSERT_GE(log->events.size(), 3u) << c.what;
    EXPECT_EQ(log->events.front(), "didZoom") << c.what;
    EXPECT_EQ(log->events.back(), "didEndZooming") << c.what;
    EXPECT_EQ(std::count(log->events.begin(), log->events.end(), "didEndZooming"), 1) << c.what;
  }
}

TEST_F(ScrollViewTest, APinchPastTheLimitBouncesBackBeforeTheZoomEnds) {
  auto picture = std::make_shared<pf::View>(Rect(0, 0, 320, 480));
  scroll->addSubview(picture);
  scroll->setContentSize({320, 480});
  log->zoomView = picture;
  scroll->setMaximumZoomScale(2);
  pf::HeadlessHost host(window);
  // Spreading the fingers eight times past a maximum of 2 leaves the scale above 2 when the
  // fingers lift.
  host.pinch({160, 240}, 50, 400, 0.3);
  EXPECT_GT(scroll->zoomScale(), 2);
  EXPECT_TRUE(scroll->isZoomBouncing());
  // The zoom has not ended while the bounce back is still running.
  EXPECT_EQ(std::count(log->events.begin(), log->events.end(), "didEndZooming"), 0);
  settle();
  EXPECT_EQ(scroll->zoomScale(), 2);
  EXPECT_FALSE(scroll->isZoomBouncing());
  ASSERT_FALSE(log->events.empty());
  EXPECT_EQ(log->events.back(), "didEndZooming");
}

TEST_F(ScrollViewTest, DirectionalLockKeepsADragOnItsMainAxis) {
  // 3000x10000 content scrolls both ways, so any lock comes from the lock alone.
  scroll->setContentSize({3000, 10000});
  scroll->setBounces(false);
  // Every drag starts at (240, 400). To (200, 200) is 40 across and 200 up; to (40, 370) is 200
  // across and 30 up.
  const struct {
    bool lock;
    Point to;
    bool movesX, movesY;
  } cases[] = {
      {true, {200, 200}, false, true},   // mostly down: vertical only
      {true, {40, 370}, true, false},    // mostly across: horizontal only
      {false, {200, 200}, true, true},   // unlocked: both
      {false, {40, 370}, true, true},
  };
  pf::HeadlessHost host(window);
  for (const auto& c : cases) {
    scroll->setDirectionalLockEnabled(c.lock);
    // 1000 in from each edge, so either axis has room to move.
    scroll->setContentOffset({1000, 1000});
    // Slow, so the release does not fling.
    host.drag({{240, 400}, c.to, c.to}, 3);
    settle();
    // Only whether each axis moved is checked, not how far.
    const Point moved{scroll->contentOffset().x - 1000, scroll->contentOffset().y - 1000};
    EXPECT_EQ(moved.x != 0, c.movesX) << c.lock << " to " << c.to.x << "," << c.to.y << " moved " << moved.x;
    EXPECT_EQ(moved.y != 0, c.movesY) << c.lock << " to " << c.to.x << "," << c.to.y << " moved " << moved.y;
  }
}

// Fault caught: a drag was measured in the window's space, so a scroll view turned on its side (a
// player's lecture page) took a drag along its content for one across it and did not move, and a
// scaled one moved by the window's distance instead of the finger's on the content.
TEST_F(ScrollViewTest, ADragMovesTheContentAlongTheViewsOwnAxesWhenItIsTurnedOrScaled) {
  // No bounces, so the 1200 target is reached exactly, not overshot and returned.
  scroll->setBounces(false);
  const struct {
    const char* what;
    pf::AffineTransform transform;
  } cases[] = {
      {"upright", pf::AffineTransform::identity()},
      {"turned a quarter", pf::AffineTransform::makeRotation(std::numbers::pi / 2)},
      {"turned back a quarter", pf::AffineTransform::makeRotation(-std::numbers::pi / 2)},
      {"scaled to half", pf::AffineTransform::makeScale(0.5, 0.5)},
  };
  pf::HeadlessHost host(window);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    scroll->setTransform(c.transform);
    // Re-centred after each transform so every case turns or scales about the same window point.
    scroll->setCenter({160, 240});
    scroll->setContentOffset({0, 1000});
    // The finger goes 200 points up the content, slowly, so the release does not fling.
    const Point from = scroll->convertPointToView({160, 1300}, nullptr);
    const Point to = scroll->convertPointToView({160, 1100}, nullptr);
    host.drag({from, to, to}, 3);
    settle();
    // The offset goes from 1000 to 1200: the content follows the finger's 200 points in its own
    // space.
    EXPECT_NEAR(scroll->contentOffset().y, 1200, 1);
    EXPECT_EQ(scroll->contentOffset().x, 0);
  }
}

class ScrollIndicatorTest : public ScrollViewTest {
 protected:
  void SetUp() override {
    ScrollViewTest::SetUp();
    // A white background lets pixel checks tell a drawn indicator from empty space.
    scroll->setBackgroundColor(pf::Color::white());
  }
  // Presentation opacity of an indicator: what a rendering shows.
  static double shownOpacity(const std::shared_ptr<pf::Layer>& indicator) {
    // The presentation layer, when there is one, gives the mid-fade opacity. A missing indicator
    // counts as 0.
    return indicator ? indicator->presentationOrSelf()->opacity() : 0;
  }
  static bool visible(const std::shared_ptr<pf::Layer>& indicator) {
    return indicator && !indicator->isHidden() && shownOpacity(indicator) > 0;
  }
  // The window point in the middle of an indicator.
  Point middleOf(const std::shared_ptr<pf::Layer>& indicator) const {
    const Rect f = indicator->frame();
    // The indicator's frame is in content coordinates and moves with the offset. The scroll view
    // sits untransformed at the window's origin, so subtracting the offset gives a window point.
    return {f.midX() - scroll->contentOffset().x, f.midY() - scroll->contentOffset().y};
  }
  static bool isWhite(pf::Pixel p) { return p.red > 240 && p.green > 240 && p.blue > 240; }
};

TEST_F(ScrollIndicatorTest, IndicatorsShowWhileDeceleratingAndFadeAfter) {
  pf::HeadlessHost host(window);
  scroll->setContentOffset({0, 5000});  // a jump without motion shows nothing
  EXPECT_FALSE(visible(scroll->verticalScrollIndicator()));

  scroll->flingWithVelocity({0, 1000});
  // 0.1 s into the fling the bar must already be showing.
  runUntil(pf::Clock::now() + 0.1);
  const auto& bar = scroll->verticalScrollIndicator();
  ASSERT_TRUE(visible(bar));
  EXPECT_FALSE(visible(scroll->horizontalScrollIndicator()));  // the content is no wider than the view
  // Its length is the visible share of the track; its place, the share scrolled.
  const double track = 480 - 2 * ScrollView::kIndicatorMargin;
  // 480 of 10000 points are visible, so the bar is 4.8% of the track.
  const double length = track * 480 / 10000;
  const double y = scroll->contentOffset().y;
  EXPECT_NEAR(bar->frame().height(), length, 1e-9);
  // At offset 0 the bar sits at the top of the track and at 9520 at its bottom; in between it
  // moves in proportion to offset / 9520.
  EXPECT_NEAR(bar->frame().minY(), y + ScrollView::kIndicatorMargin + (track - length) * y / (10000 - 480), 1e-9);
  EXPECT_EQ(bar->frame().maxX(), 320 - ScrollView::kIndicatorMargin);
  host.render();
  const pf::Pixel drawn = host.pixelAt(middleOf(bar));
  EXPECT_LT(drawn.red, 190);
  // Six points left of the bar's middle is still white, so the bar is narrower than that on its
  // left side.
  EXPECT_TRUE(isWhite(host.pixelAt({middleOf(bar).x - 6, middleOf(bar).y})));

  while (scroll->isDecelerating()) runUntil(pf::Clock::now() + ScrollView::kFrameInterval);
  EXPECT_GT(shownOpacity(bar), 0.9);
  // Halfway through the fade the opacity must be partial, between 0.2 and 0.8.
  runUntil(pf::Clock::now() + ScrollView::kIndicatorFadeDuration / 2);
  EXPECT_GT(shownOpacity(bar), 0.2);
  EXPECT_LT(shownOpacity(bar), 0.8);
  runUntil(pf::Clock::now() + ScrollView::kIndicatorFadeDuration);
  EXPECT_EQ(shownOpacity(bar), 0);
  host.render();
  EXPECT_TRUE(isWhite(host.pixelAt(middleOf(bar))));
}

TEST_F(ScrollIndicatorTest, EachAxisShowsOnlyWhenItScrollsAndIsWanted) {
  // An axis shows only when the content is longer than the view along it (320 wide, 480 tall) and
  // its flag is set; 320x480 content scrolls neither way.
  const struct {
    Size content;
    bool showsHorizontal, showsVertical;
    bool horizontal, vertical;
  } cases[] = {
      {{320, 10000}, true, true, false, true},
      {{1000, 480}, true, true, true, false},
      {{1000, 10000}, true, true, true, true},
      {{1000, 10000}, true, false, true, false},
      {{1000, 10000}, false, false, false, false},
      {{320, 480}, true, true, false, false},
  };
  for (const auto& c : cases) {
    scroll->setContentSize(c.content);
    scroll->setShowsHorizontalScrollIndicator(c.showsHorizontal);
    scroll->setShowsVerticalScrollIndicator(c.showsVertical);
    // A flash shows whichever indicators apply without any scrolling.
    scroll->flashScrollIndicators();
    EXPECT_EQ(visible(scroll->horizontalScrollIndicator()), c.horizontal) << c.content.width << "x" << c.content.height;
    EXPECT_EQ(visible(scroll->verticalScrollIndicator()), c.vertical) << c.content.width << "x" << c.content.height;
    if (c.horizontal && c.vertical) {
      // Both keep clear of the corner they share.
      EXPECT_LT(scroll->verticalScrollIndicator()->frame().maxY(),
                scroll->horizontalScrollIndicator()->frame().minY());
      EXPECT_LT(scroll->horizontalScrollIndicator()->frame().maxX(),
                scroll->verticalScrollIndicator()->frame().minX());
    }
    // A flash fades by itself.
    settle();
    EXPECT_FALSE(visible(scroll->horizontalScrollIndicator()));
    EXPECT_FALSE(visible(scroll->verticalScrollIndicator()));
  }
}

TEST_F(ScrollIndicatorTest, TheStyleSetsTheColourAndTheIndicatorStaysAboveNewSubviews) {
  // Mid-grey puts the background's red near 128, so a bar is read as lighter or darker by 30
  // either side.
  scroll->setBackgroundColor(pf::Color::fromWhite(0.5));
  using Style = ScrollView::IndicatorStyle;
  const struct {
    Style style;
    bool lighter;
  } cases[] = {{Style::Default, false}, {Style::Black, false}, {Style::White, true}};
  pf::HeadlessHost host(window);
  for (const auto& c : cases) {
    scroll->setIndicatorStyle(c.style);
    scroll->flashScrollIndicators();
    host.render();
    const int red = host.pixelAt(middleOf(scroll->verticalScrollIndicator())).red;
    EXPECT_EQ(red > 128 + 30, c.lighter) << static_cast<int>(c.style) << " drew " << red;
    EXPECT_EQ(red < 128 - 30, !c.lighter) << static_cast<int>(c.style) << " drew " << red;
    // Lets the flash fade before the next style is tried.
    settle();
  }
  // Content added after the indicators were made still lies beneath them.
  scroll->flashScrollIndicators();
  auto cover = std::make_shared<pf::View>(Rect(0, 0, 320, 10000));
  cover->setBackgroundColor(pf::Color::fromRgba(1, 1, 1));
  scroll->addSubview(cover);
  host.render();
  EXPECT_GT(host.pixelAt(middleOf(scroll->verticalScrollIndicator())).red, 128 + 30);  // white style
  // The cover itself is drawn away from the bar.
  EXPECT_TRUE(isWhite(host.pixelAt({100, 100})));
}

TEST_F(ScrollIndicatorTest, PullingPastTheTopShortensTheIndicatorWhileTracking) {
  pf::TouchInjector finger(window);
  // The finger presses at y 100 and moves 10 points down every 0.05 s to y 300 without lifting, so
  // the view is still tracking when checked.
  finger.press(0, {160, 100});
  for (int y = 110; y <= 300; y += 10) {
    runUntil(pf::Clock::now() + 0.05);
    finger.move(0, {160, static_cast<double>(y)});
  }
  ASSERT_TRUE(scroll->isTracking());
  const double offset = scroll->contentOffset().y;
  // The pull must reach beyond the minimum length plus 50 so the shortening is unmistakable.
  ASSERT_LT(offset, -ScrollView::kIndicatorMinimumLength - 50);
  const auto& bar = scroll->verticalScrollIndicator();
  ASSERT_TRUE(visible(bar));
  // Pulled that far, the bar shrinks to exactly its minimum length.
  EXPECT_EQ(bar->frame().height(), ScrollView::kIndicatorMinimumLength);
  EXPECT_EQ(bar->frame().minY(), offset + ScrollView::kIndicatorMargin);  // pinned to the top of the view
  finger.lift(0);
  settle();
  // After the lift the content springs back and the bar fades out.
  EXPECT_FALSE(visible(bar));
}

TEST_F(ScrollViewTest, AStatusBarTapScrollsTheOneScrollToTopViewUp) {
  // A second 100x100 scroll view with 1000-point content, at the window's top-left where the other
  // cases place it.
  auto other = std::make_shared<ScrollView>(Rect(0, 0, 100, 100));
  other->setContentSize({100, 1000});
  // 120x120 is larger than the other view, so when added last it hides the other view entirely.
  auto cover = std::make_shared<pf::View>(Rect(0, 0, 120, 120));
  const struct {
    const char* what;
    std::function<void()> arrange;
    bool moves;
    double top;
  } cases[] = {
      {"the only one", [] {}, true, 0},
      {"under a bar", [&] { scroll->setContentInset({64, 0, 0, 0}); }, true, -64},
      {"two that scroll to the top", [&] { window->addSubview(other); }, false, 0},
      {"the other does not", [&] { window->addSubview(other); other->setScrollsToTop(false); }, true, 0},
      {"the other is hidden", [&] { window->addSubview(other); other->setHidden(true); }, true, 0},
      {"the other is under a screen in front", [&] { window->addSubview(other); window->addSubview(cover); }, true, 0},
      {"the other is off the window", [&] { window->addSubview(other); other->setFrame(Rect(-200, 0, 100, 100)); }, true, 0},
      {"the delegate refuses", [&] { log->allowsTop = false; }, false, 0},
      {"the status bar is hidden", [] { pf::Application::sharedApplication().setStatusBarHidden(true); }, false, 0},
  };
  pf::HeadlessHost host(window);
  for (const auto& c : cases) {
    // The arrange lambdas change shared state, so every case first restores the other view, the
    // delegate's answer, the status bar and the inset.
    cover->removeFromSuperview();
    other->setFrame(Rect(0, 0, 100, 100));
    other->removeFromSuperview();
    other->setScrollsToTop(true);
    other->setHidden(false);
    log->allowsTop = true;
    pf::Application::sharedApplication().setStatusBarHidden(false);
    scroll->setContentInset({});
    c.arrange();
    scroll->setContentOffset({0, 5000});
    log->events.clear();
    // tapStatusBar reports whether a view took the tap.
    EXPECT_EQ(host.tapStatusBar(), c.moves) << c.what;
    // The scroll to top is animated, so nothing has moved before the clock runs.
    EXPECT_EQ(scroll->contentOffset().y, 5000) << c.what << ": animated";
    settle();
    // With a 64-point top inset, the top is -64, so the content starts below the bar.
    EXPECT_EQ(scroll->contentOffset().y, c.moves ? c.top : 5000) << c.what;
    if (c.moves) {
      ASSERT_FALSE(log->events.empty()) << c.what;
      EXPECT_EQ(log->events.back(), "didScrollToTop") << c.what;
    } else {
      EXPECT_TRUE(log->events.empty()) << c.what;
    }
  }
  // The application is shared beyond this test and the last case left its status bar hidden.
  pf::Application::sharedApplication().setStatusBarHidden(false);
}

// Content that logs the touches it gets.
class TouchedContent : public pf::View {
 public:
  using View::View;
  // Each override only records the phase, so tests compare the order of touch phases the content
  // received.
  void touchesBegan(const pf::TouchSet&, const pf::Event*) override { events.push_back("began"); }
  void touchesEnded(const pf::TouchSet&, const pf::Event*) override { events.push_back("ended"); }
  void touchesCancelled(const pf::TouchSet&, const pf::Event*) override { events.push_back("cancelled"); }
  std::vector<std::string> events;
};

TEST_F(ScrollViewTest, DelayedContentTouchesReachTheContentOnlyIfNoDragTakesThem) {
  const struct {
    const char* what;
    bool delays;
    double hold;   // seconds still before moving or lifting
    bool drags;
    std::vector<std::string> whileHeld, after;
  } cases[] = {
      {"a quick tap arrives whole at the lift", true, 0.05, false, {}, {"began", "ended"}},
      {"a still finger arrives after the delay", true, 0.3, false, {"began"}, {"began", "ended"}},
      {"a quick drag never reaches the content", true, 0.05, true, {}, {}},
      {"a drag after the delay cancels", true, 0.3, true, {"began"}, {"began", "cancelled"}},
      {"not delayed: at once, then cancelled", false, 0.05, true, {"began"}, {"began", "cancelled"}},
  };
  auto content = std::make_shared<TouchedContent>(Rect(0, 0, 320, 10000));
  scroll->addSubview(content);
  pf::TouchInjector finger(window);
  for (const auto& c : cases) {
    // Cases differ in the delay setting, how long the finger stays still and whether it then
    // drags.
    scroll->setDelaysContentTouches(c.delays);
    scroll->setContentOffset({0, 1000});
    content->events.clear();
    finger.press(0, {160, 300});
    runUntil(pf::Clock::now() + c.hold);
    // With the delay on, a finger held 0.05 s has reached nothing, while one held 0.3 s has
    // already sent began.
    EXPECT_EQ(content->events, c.whileHeld) << c.what;
    if (c.drags) {
      // 100 points up in 10-point steps every 10 ms, a quick drag.
      for (int y = 290; y >= 200; y -= 10) {
        runUntil(pf::Clock::now() + 0.01);
        finger.move(0, {160, static_cast<double>(y)});
      }
    }
    finger.lift(0);
    settle();
    EXPECT_EQ(content->events, c.after) << c.what;
    // Only the dragging cases move the offset past 1000.
    EXPECT_EQ(scroll->contentOffset().y > 1000, c.drags) << c.what;
  }
}

}  // namespace

namespace scroll_view_nested_drag_test {

// Counts what a pan on the scroll view's superview saw.
struct OuterPan {
  // Each is bumped once per matching state change of the outer pan.
  int began = 0;
  int ended = 0;
};

// Faults caught: a list that scrolls one way only taking a drag the other way (an enclosing view's
// pan, panels sliding sideways over the list, never moves), and a drag along the axis the list
// scrolls leaking to the enclosing pan.
TEST_F(ScrollViewTest, ADragAcrossTheOnlyAxisThatScrollsGoesToTheEnclosingPan) {
  // Every drag starts at (160, 300). To (60, 300) is 100 across; to (170, 100) is 200 up with 10
  // across.
  const struct {
    const char* what;
    Size content;
    Point to;
    bool outerTakes;
    bool scrolls;
  } cases[] = {
      {"vertical list, drag across", {320, 10000}, {60, 300}, true, false},
      {"vertical list, drag along it", {320, 10000}, {170, 100}, false, true},
      {"horizontal strip, drag along", {3000, 480}, {60, 300}, false, true},
      {"horizontal strip, drag up", {3000, 480}, {170, 100}, true, false},
      {"both ways, drag across", {3000, 10000}, {60, 300}, false, true},
  };
  auto outer = std::make_shared<pf::View>(Rect(0, 0, 320, 480));
  // The scroll view is moved under outer, whose pan then competes for the drag.
  scroll->removeFromSuperview();
  outer->addSubview(scroll);
  window->addSubview(outer);
  OuterPan seen;
  auto pan = std::make_shared<pf::PanGestureRecognizer>();
  pan->addTarget([&seen](pf::GestureRecognizer& recognizer) {
    if (recognizer.state() == pf::GestureRecognizer::State::Began) ++seen.began;
    if (recognizer.state() == pf::GestureRecognizer::State::Ended) ++seen.ended;
  });
  outer->addGestureRecognizer(pan);
  pf::HeadlessHost host(window);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    seen = {};
    scroll->setContentSize(c.content);
    scroll->setBounces(false);
    // 1000 on each axis whose content is longer than the view, 0 otherwise, so a drag either way
    // along a scrolling axis fits.
    scroll->setContentOffset({c.content.width > 320 ? 1000.0 : 0.0, c.content.height > 480 ? 1000.0 : 0.0});
    const Point before = scroll->contentOffset();
    host.drag({{160, 300}, c.to}, 1);
    settle();
    // The outer pan counts as taking the drag only if it both began and ended exactly once.
    EXPECT_EQ(seen.began == 1 && seen.ended == 1, c.outerTakes);
    EXPECT_EQ(scroll->contentOffset() != before, c.scrolls);
  }
}

}  // namespace scroll_view_nested_drag_test
