/*
 * Tests for View: how autoresizing masks share a superview's growth, how frame, bounds and centre
 * follow a view's transform, point and rect conversion, hit testing, the order of move and layout
 * hooks, subview order kept in step with sublayers, sizeToFit, the responder chain, and dropping
 * the first responder when a view is removed. Most tests build small view trees on the fixture's
 * window, and the layout test uses the fixture's drain() to let queued layout run.
 */
#include "platform/ui/views/View.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

#include "platform/ui/layers/Layer.h"
#include "tests/platform/ui/UiTest.h"

namespace {

using pf::AffineTransform;
using pf::Point;
using pf::Rect;
using pf::Size;
using pf::View;
using testing::ElementsAre;

using ViewTest = UiTest;

// Compares each field within 1e-6, because rotations and proportional resizing give values that
// are not exact.
void expectRect(const Rect& actual, const Rect& expected) {
  EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-6);
  EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-6);
  EXPECT_NEAR(actual.size.width, expected.size.width, 1e-6);
  EXPECT_NEAR(actual.size.height, expected.size.height, 1e-6);
}

// One autoresizing case: the mask given to the child and the child frame expected after the
// superview grows.
struct AutoresizingCase {
  unsigned mask;
  Rect expected;
};

// Runs the same growth scenario once for each AutoresizingCase listed below.
class AutoresizingTest : public UiTest, public testing::WithParamInterface<AutoresizingCase> {};

// A 30x40 view at (10, 20) in a 100x100 superview that grows to 200x150: right margin 60, bottom 40.
TEST_P(AutoresizingTest, SuperviewGrowthIsSharedByTheFlexibleParts) {
  auto parent = std::make_shared<View>(Rect(0, 0, 100, 100));
  auto child = std::make_shared<View>(Rect(10, 20, 30, 40));
  // The mask is set before the child is added, so the resize at the next steps is the first one it
  // sees.
  child->setAutoresizingMask(GetParam().mask);
  parent->addSubview(child);

  parent->setFrame(Rect(0, 0, 200, 150));

  expectRect(child->frame(), GetParam().expected);
}

// The superview grows by 100 across and 50 down. With kFlexibleWidth the width takes all 100 (30
// to 130); with kFlexibleLeftMargin the x origin takes it (10 to 110); with a flexible top margin
// and height, the 50 is split in the ratio 20:40, giving y 20 + 16.67 and height 40 + 33.33.
INSTANTIATE_TEST_SUITE_P(
    Masks, AutoresizingTest,
    testing::Values(AutoresizingCase{0, Rect(10, 20, 30, 40)},
                    AutoresizingCase{View::kFlexibleWidth, Rect(10, 20, 130, 40)},
                    AutoresizingCase{16, Rect(10, 20, 30, 90)}, AutoresizingCase{18, Rect(10, 20, 130, 90)},
                    AutoresizingCase{34, Rect(10, 20, 130, 40)},
                    // Every margin flexible: each axis keeps the margins' proportions.
                    AutoresizingCase{45, Rect(10 + 100.0 * 10 / 70, 20 + 50.0 * 20 / 60, 30, 40)},
                    AutoresizingCase{View::kFlexibleLeftMargin, Rect(110, 20, 30, 40)},
                    AutoresizingCase{View::kFlexibleTopMargin | View::kFlexibleHeight,
                                     Rect(10, 20 + 50.0 * 20 / 60, 30, 40 + 50.0 * 40 / 60)}));

// Autoresizing is driven by a change in the superview's size, not its position, and
// setAutoresizesSubviews(false) turns it off completely.
TEST_F(ViewTest, NoAutoresizingWhenTheSuperviewSaysSoOrOnlyMoves) {
  auto parent = std::make_shared<View>(Rect(0, 0, 100, 100));
  auto child = std::make_shared<View>(Rect(10, 20, 30, 40));
  child->setAutoresizingMask(18);
  parent->addSubview(child);

  // Same 100x100 size at a new origin, so there is no growth to share.
  parent->setFrame(Rect(50, 50, 100, 100));
  expectRect(child->frame(), Rect(10, 20, 30, 40));

  parent->setAutoresizesSubviews(false);
  parent->setFrame(Rect(0, 0, 300, 300));
  expectRect(child->frame(), Rect(10, 20, 30, 40));
}

// The frame is the bounds pushed through the transform about the centre. Scaling 100x50 by 2 about
// (50, 25) gives 200x100 at (-50, -25), while the bounds and centre stay as they were.
TEST_F(ViewTest, FrameBoundsAndCentreFollowTheTransform) {
  auto view = std::make_shared<View>(Rect(0, 0, 100, 50));
  view->setTransform(AffineTransform::makeScale(2, 2));

  expectRect(view->frame(), Rect(-50, -25, 200, 100));
  expectRect(view->bounds(), Rect(0, 0, 100, 50));
  EXPECT_EQ(view->center(), (Point{50, 25}));

  // Moving the centre moves only the frame: its origin becomes 200 - 100 = 100 and 200 - 50 = 150.
  view->setCenter({200, 200});
  expectRect(view->frame(), Rect(100, 150, 200, 100));
}

// Catches a frame set on a transformed view taken as its bounds (a view scaled by 2 then twice the
// frame's size, a quarter-turned one with width and height swapped), as a zoomed picture or a turned
// screen does.
TEST_F(ViewTest, SettingTheFrameOfATransformedViewKeepsTheTransform) {
  // Each case gives a transform, a frame to set, and the bounds size that frame should give. A
  // scale of (2, 0.5) turns a 300x100 frame into 150x200 bounds, and a quarter turn swaps width
  // and height.
  const struct {
    const char* name;
    AffineTransform transform;
    Rect frame;
    Size bounds;
  } cases[] = {
      {"scaled", AffineTransform::makeScale(2, 0.5), Rect(10, 20, 300, 100), {150, 200}},
      {"quarter turn", AffineTransform::makeRotation(std::numbers::pi / 2), Rect(0, 20, 320, 460), {460, 320}},
      {"half turn", AffineTransform::makeRotation(std::numbers::pi), Rect(5, 5, 60, 40), {60, 40}},
      {"moved", AffineTransform::makeTranslation(30, -10), Rect(0, 0, 50, 50), {50, 50}},
      {"slanted keeps its size", AffineTransform::makeRotation(std::numbers::pi / 4), Rect(0, 0, 10, 10), {100, 50}},
  };
  // Each case starts from a fresh 100x50 view so no earlier transform carries over.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto view = std::make_shared<View>(Rect(0, 0, 100, 50));
    view->setTransform(c.transform);
    view->setFrame(c.frame);
    EXPECT_EQ(view->transform(), c.transform);
    EXPECT_NEAR(view->bounds().width(), c.bounds.width, 1e-6);
    EXPECT_NEAR(view->bounds().height(), c.bounds.height, 1e-6);
    // When the view is rotated by an eighth of a turn, its frame cannot be given an arbitrary box
    // shape, so the bounds keep their 100x50 size and only the frame's origin is checked.
    if (std::string(c.name) == "slanted keeps its size") {
      EXPECT_NEAR(view->frame().minX(), c.frame.minX(), 1e-6);
      EXPECT_NEAR(view->frame().minY(), c.frame.minY(), 1e-6);
    } else {
      expectRect(view->frame(), c.frame);
    }
  }
}

// A scaled parent (frame 0,0 200x200 from bounds 100x100) holding a child at (10, 10, 20, 20) of its bounds.
struct ViewScene {
  // The parent's 100x100 bounds, scaled by 2 and centred at (100, 100), fill window coordinates
  // (0, 0) to (200, 200).
  std::shared_ptr<View> parent = std::make_shared<View>(Rect(0, 0, 100, 100));
  std::shared_ptr<View> child = std::make_shared<View>(Rect(10, 10, 20, 20));
  explicit ViewScene(pf::Window& window) {
    parent->setTransform(AffineTransform::makeScale(2, 2));
    parent->setCenter({100, 100});
    parent->addSubview(child);
    window.addSubview(parent);
  }
};

TEST_F(ViewTest, ConvertsPointsAndRectsThroughTransformedViews) {
  ViewScene scene(*window);

  // A nullptr target gives the same results as converting to the window. The child's (0, 0) is
  // (10, 10) in the parent, which is doubled to (20, 20) in the window.
  EXPECT_EQ(scene.child->convertPointToView({0, 0}, nullptr), (Point{20, 20}));
  EXPECT_EQ(scene.child->convertPointFromView({60, 60}, nullptr), (Point{20, 20}));
  // Converting to the parent only adds the child's origin: (5, 5) becomes (15, 15), with no
  // scaling.
  EXPECT_EQ(scene.child->convertPointToView({5, 5}, scene.parent.get()), (Point{15, 15}));
  expectRect(scene.child->convertRectToView(scene.child->bounds(), window.get()), Rect(20, 20, 40, 40));
  // Converting from the window into the child gives the same result whichever view the call is
  // made on.
  expectRect(window->convertRectToView(Rect(20, 20, 40, 40), scene.child.get()), Rect(0, 0, 20, 20));
  expectRect(scene.child->convertRectFromView(Rect(20, 20, 40, 40), window.get()), Rect(0, 0, 20, 20));
}

TEST_F(ViewTest, HitTestFindsTheDeepestTouchableViewThroughTransforms) {
  ViewScene scene(*window);

  // (25, 25) is (12.5, 12.5) in the parent, inside the child's 10 to 30 range. (70, 70) is (35,
  // 35), inside the parent but outside the child. (250, 250) lies beyond the parent's 200x200
  // frame, so the window itself is returned.
  EXPECT_EQ(window->hitTest({25, 25}, nullptr), scene.child);
  EXPECT_EQ(window->hitTest({70, 70}, nullptr), scene.parent);
  EXPECT_EQ(window->hitTest({250, 250}, nullptr), window);
}

TEST_F(ViewTest, HitTestSkipsHiddenTransparentAndUntouchableViews) {
  ViewScene scene(*window);
  struct Case {
    std::string what;
    std::function<void(View&)> change;
  };
  // Each change must make a view untouchable. Alpha 0.01 is expected to be skipped just as alpha 0
  // is.
  const std::vector<Case> cases{
      {"hidden", [](View& v) { v.setHidden(true); }},
      {"alpha zero", [](View& v) { v.setAlpha(0); }},
      {"alpha 0.01", [](View& v) { v.setAlpha(0.01); }},
      {"no interaction", [](View& v) { v.setUserInteractionEnabled(false); }},
  };
  for (const auto& c : cases) {
    // The extra child is added last, so it sits above scene.child at the same spot, and the hit
    // must pass through it.
    auto child = std::make_shared<View>(Rect(10, 10, 20, 20));
    scene.parent->addSubview(child);
    c.change(*child);
    EXPECT_EQ(window->hitTest({25, 25}, nullptr), scene.child) << c.what;
    // Removing the extra child keeps each case independent of the ones before it.
    child->removeFromSuperview();
  }
  scene.parent->setHidden(true);
  EXPECT_EQ(window->hitTest({25, 25}, nullptr), window) << "a hidden parent hides its subviews";
}

// The clipping view covers 0 to 50 and the overhanging subview covers 30 to 90. (40, 40) lies in
// both, while (80, 80) lies only in the part outside the clip.
TEST_F(ViewTest, ASubviewOutsideItsSuperviewIsNotHitThere) {
  auto clip = std::make_shared<View>(Rect(0, 0, 50, 50));
  clip->setClipsToBounds(true);
  auto overhang = std::make_shared<View>(Rect(30, 30, 60, 60));
  clip->addSubview(overhang);
  window->addSubview(clip);

  EXPECT_EQ(window->hitTest({40, 40}, nullptr), overhang);
  EXPECT_EQ(window->hitTest({80, 80}, nullptr), window);
}

// Records each move and layout hook by name. log must point to a vector before the view is moved
// or laid out, since every hook writes through it.
class RecordingView : public View {
 public:
  using View::View;
  std::vector<std::string>* log = nullptr;
  void willMoveToSuperview(View* s) override {
    log->push_back(s ? "willMoveToSuperview" : "willMoveToSuperview nil");
  }
  void didMoveToSuperview() override { log->push_back("didMoveToSuperview"); }
  void willMoveToWindow(pf::Window* w) override {
    log->push_back(w ? "willMoveToWindow" : "willMoveToWindow nil");
  }
  void didMoveToWindow() override { log->push_back("didMoveToWindow"); }
  void layoutSubviews() override { log->push_back("layoutSubviews"); }
};

// When a view moves, its subviews get only the window hooks, because their own superview does not
// change.
TEST_F(ViewTest, MoveHooksRunInOrderAndReachSubviews) {
  std::vector<std::string> log, innerLog;
  auto view = std::make_shared<RecordingView>(Rect(0, 0, 10, 10));
  auto inner = std::make_shared<RecordingView>(Rect(0, 0, 5, 5));
  view->log = &log;
  inner->log = &innerLog;
  view->addSubview(inner);
  // Clears the hooks that ran when inner was added to view, so that only the move into the window
  // is checked.
  innerLog.clear();

  window->addSubview(view);
  EXPECT_THAT(
      log, ElementsAre("willMoveToSuperview", "willMoveToWindow", "didMoveToWindow", "didMoveToSuperview"));
  EXPECT_THAT(innerLog, ElementsAre("willMoveToWindow", "didMoveToWindow"));
  EXPECT_EQ(inner->window(), window);

  log.clear();
  view->removeFromSuperview();
  // On removal the will hooks get a null argument, and didMoveToWindow still runs.
  EXPECT_THAT(log, ElementsAre("willMoveToSuperview nil", "willMoveToWindow nil", "didMoveToWindow",
                               "didMoveToSuperview"));
  EXPECT_EQ(inner->window(), nullptr);
}

// setNeedsLayout does not lay out at once. Several calls before the next drain() give a single
// layoutSubviews.
TEST_F(ViewTest, LayoutRunsOnTheNextTurnOfTheMainLoopOnce) {
  std::vector<std::string> log;
  auto view = std::make_shared<RecordingView>(Rect(0, 0, 10, 10));
  view->log = &log;
  window->addSubview(view);
  // Clears out the layout queued when the view was added, so the log starts empty.
  drain();
  log.clear();

  view->setNeedsLayout();
  view->setNeedsLayout();
  EXPECT_TRUE(log.empty());
  drain();
  EXPECT_THAT(log, ElementsAre("layoutSubviews"));

  log.clear();
  // A size change followed by layoutIfNeeded lays out right away, without a drain().
  view->setFrame(Rect(0, 0, 20, 20));
  view->layoutIfNeeded();
  EXPECT_THAT(log, ElementsAre("layoutSubviews"));
}

// Trace: after the adds and inserts the order is [3, 4, 1, 2]. Bringing 3 to the front gives [4,
// 1, 2, 3], sending 2 to the back gives [2, 4, 1, 3], and swapping indexes 0 and 3 gives [3, 4, 1,
// 2]. Moving 2 below 4 first removes 2 and then inserts it, giving [3, 2, 4, 1].
TEST_F(ViewTest, SubviewOrderOperationsKeepLayersInStep) {
  auto parent = std::make_shared<View>(Rect(0, 0, 100, 100));
  std::vector<std::shared_ptr<View>> views;
  for (int tag = 1; tag <= 4; ++tag) {
    views.push_back(std::make_shared<View>(Rect()));
    views.back()->setTag(tag);
  }
  parent->addSubview(views[0]);
  parent->addSubview(views[1]);
  parent->insertSubview(views[2], 0);
  parent->insertSubviewAbove(views[3], views[2].get());
  // Besides reading the tags, each call checks that the parent's sublayers are in the same order
  // as its subviews' layers.
  const auto tags = [&] {
    std::vector<int> order;
    for (auto& v : parent->subviews()) order.push_back(v->tag());
    for (size_t i = 0; i < order.size(); ++i)
      EXPECT_EQ(parent->layer()->sublayers().at(i), parent->subviews()[i]->layer()) << "layer order at " << i;
    return order;
  };
  EXPECT_THAT(tags(), ElementsAre(3, 4, 1, 2));
  parent->bringSubviewToFront(views[2].get());
  EXPECT_THAT(tags(), ElementsAre(4, 1, 2, 3));
  parent->sendSubviewToBack(views[1].get());
  EXPECT_THAT(tags(), ElementsAre(2, 4, 1, 3));
  parent->exchangeSubviewAtIndex(0, 3);
  EXPECT_THAT(tags(), ElementsAre(3, 4, 1, 2));
  parent->insertSubviewBelow(views[1], views[3].get());
  EXPECT_THAT(tags(), ElementsAre(3, 2, 4, 1));

  EXPECT_EQ(parent->viewWithTag(4), views[3]);
  EXPECT_EQ(parent->viewWithTag(9), nullptr);
  EXPECT_TRUE(views[0]->isDescendantOfView(parent.get()));
  // Adding a view to itself is ignored, so the view is left with no superview.
  parent->addSubview(parent);
  EXPECT_EQ(parent->superview(), nullptr) << "a view cannot hold itself";
}

TEST_F(ViewTest, SizeToFitTakesTheFittingSize) {
  struct Fixed : View {
    using View::View;
    Size sizeThatFits(Size) const override { return {42, 7}; }
  };
  // Only the bounds size is checked: sizeToFit takes the size from sizeThatFits.
  auto view = std::make_shared<Fixed>(Rect(5, 5, 10, 10));
  view->sizeToFit();
  EXPECT_EQ(view->bounds().size, (Size{42, 7}));
}

TEST_F(ViewTest, ResponderChainRunsThroughControllerSuperviewWindowAndApplication) {
  auto parent = std::make_shared<View>(Rect(0, 0, 10, 10));
  auto child = std::make_shared<View>(Rect(0, 0, 5, 5));
  auto controller = std::make_shared<pf::Responder>();
  parent->addSubview(child);
  window->addSubview(parent);

  // With no controller the next responder is the superview. A controller set on the view takes
  // that place, the window follows a top-level view, and the shared application follows the
  // window.
  EXPECT_EQ(child->nextResponder(), parent);
  child->setViewController(controller);
  EXPECT_EQ(child->nextResponder(), controller);
  EXPECT_EQ(parent->nextResponder(), window);
  EXPECT_EQ(window->nextResponder().get(), &pf::Application::sharedApplication());
}

TEST_F(ViewTest, RemovingAViewResignsAFirstResponderInside) {
  struct Field : View {
    using View::View;
    bool canBecomeFirstResponder() const override { return true; }
  };
  auto box = std::make_shared<View>(Rect(0, 0, 10, 10));
  auto field = std::make_shared<Field>(Rect(0, 0, 5, 5));
  box->addSubview(field);
  window->addSubview(box);
  ASSERT_TRUE(field->becomeFirstResponder());
  // A plain View does not accept first responder status, so the container refuses it while the
  // field inside holds it.
  EXPECT_FALSE(box->becomeFirstResponder());

  // Removing a container that holds the first responder resigns it, and no global first responder
  // is left.
  box->removeFromSuperview();

  EXPECT_FALSE(field->isFirstResponder());
  EXPECT_EQ(pf::Responder::firstResponder(), nullptr);
}

}  // namespace
