// The deck's model and geometry before and after it shows: defaults, sizes, limits, sliding frames,
// the preview bounce's positions.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>

#include "platform/foundation/Error.h"
#include "platform/ui/controls/Slider.h"
#include "tests/ui/deck/DeckFixture.h"

namespace ui {

namespace decktest {
namespace {

using pf::Rect;

// plain() supplies a bare view controller wherever a test needs some controller but not a
// journalling Page.
class PanelDeckModelTest : public DeckFixture {
 protected:
  std::shared_ptr<pf::ViewController> plain() { return std::make_shared<pf::ViewController>(); }
};

// Offsets the delegate heard.
class OffsetListener : public PanelDeckControllerDelegate {
 public:
  // Offsets are kept in the order they were heard, so a duplicate notification shows up as a
  // repeated entry.
  std::vector<double> offsets;
  // Only the offset is recorded; the orientation and animated flag are ignored.
  void didChangeOffset(PanelDeckController&, double offset, DeckOffsetOrientation, bool) override {
    offsets.push_back(offset);
  }
};

// A side is a DeckSide: a bare number (a mode, an index) passed as a side no longer compiles.
static_assert(!std::is_invocable_v<decltype(&PanelDeckController::ledge), const PanelDeckController&, unsigned>);
// setController likewise refuses an unsigned value in the side position, so it cannot be called
// with an index or mode.
static_assert(!std::is_invocable_v<decltype(&PanelDeckController::setController), PanelDeckController&,
                                   PanelDeckController::Controller, unsigned>);
// Nor does a side pass for a number (an index into some other table).
static_assert(!std::is_convertible_v<DeckSide, unsigned>);

// A deck made with create from a centre and a left side gets ledge 44 on every side, one side
// controller and two controllers in all.
TEST_F(PanelDeckModelTest, DeckBuiltWithCentreAndLeftHasTheDefaults) {
  auto centerController = plain();
  deck = PanelDeckController::create(centerController, plain());
  for (DeckSide side : kDeckSides) EXPECT_EQ(deck->ledge(side), 44);
  EXPECT_EQ(deck->sideControllerCount(), 1);
  EXPECT_EQ(deck->controllers().size(), 2u);
  EXPECT_EQ(deck->leftSize(), 44);
  EXPECT_TRUE(deck->canPanOverViewsOfClass(pf::Slider::staticClass()));
  // The centre is not a side, so looking it up returns kNotFound.
  EXPECT_EQ(deck->sideForController(centerController.get()), PanelDeckController::kNotFound);
  EXPECT_EQ(deck->openSlideAnimationDuration(), 0.3);
  EXPECT_EQ(deck->bounceDurationFactor(), 0.3);
  EXPECT_EQ(deck->shadowLayer()->shadowRadius(), 10);
  EXPECT_EQ(deck->shadowLayer()->shadowOpacity(), 0.5);
  EXPECT_EQ(PanelDeckController::oppositeOfSide(DeckSide::Top), DeckSide::Bottom);
  // The out-of-range value DeckSide(7) gets empty answers instead of failing: opposite None, no
  // controller and a ledge offset of 0.
  EXPECT_EQ(PanelDeckController::oppositeOfSide(DeckSide(7)), DeckSide::None);
  EXPECT_EQ(deck->controllerForSide(DeckSide(7)), nullptr);
  EXPECT_EQ(deck->ledgeOffsetForSide(DeckSide(9)), 0);
}

// Fault caught: the default ledges set only by create(), so a deck made with its constructor had
// ledges 0 and an opened side left nothing of the centre to tap.
TEST_F(PanelDeckModelTest, ADeckMadeWithItsConstructorHasTheDefaultLedges) {
  // This deck is built through the constructor rather than create.
  auto made = std::make_shared<PanelDeckController>();
  const double width = pf::Screen::mainScreen().bounds().width();
  const double height = pf::Screen::mainScreen().bounds().height();
  for (DeckSide side : kDeckSides) EXPECT_EQ(made->ledge(side), 44) << sideName(side);
  // The left offset is width minus ledge: 320 - 44 = 276 on this screen. The bottom offset is
  // negative, 44 - 480 = -436, because the centre moves up.
  EXPECT_EQ(made->ledgeOffsetForSide(DeckSide::Left), width - 44);
  EXPECT_EQ(made->ledgeOffsetForSide(DeckSide::Bottom), 44 - height);
  EXPECT_EQ(made->ledge(DeckSide::None), 0);
}

TEST_F(PanelDeckModelTest, SizesBeforeTheFirstAppearanceAreStoredWithoutAnimation) {
  deck = PanelDeckController::create(plain(), plain());
  bool completed = false;
  // Before the first appearance the size is only stored. The completion never runs, even after
  // settle.
  deck->setLeftSize(50, [&](bool) { completed = true; });
  settle();
  EXPECT_FALSE(completed);
  EXPECT_EQ(deck->ledge(DeckSide::Left), 50);
  // The left view's size is width minus ledge: 320 - 50 = 270.
  EXPECT_EQ(deck->leftViewSize(), 270);
  // In view size mode the given number is the side view's size, so the ledge becomes 320 - 200 =
  // 120 while leftSize reports 200.
  deck->setSizeMode(DeckSizeModeView);
  deck->setLeftSize(200);
  EXPECT_EQ(deck->ledge(DeckSide::Left), 120);
  EXPECT_EQ(deck->leftSize(), 200);
  deck->setSize(10, DeckSide(5));  // no such side: nothing stored
  EXPECT_EQ(deck->ledge(DeckSide(5)), 0);
}

TEST_F(PanelDeckModelTest, MaxSizeLimitsOneSideAndIsRefusedWithTwo) {
  deck = PanelDeckController::create(plain(), plain());
  // With no maximum size set, the offset 276 passes unchanged.
  EXPECT_EQ(deck->limitOffset(276, DeckOffsetHorizontal), 276);
  deck->setMaxSize(100);
  // A maximum size of 100 caps the offset at width minus 100, so 320 - 100 = 220. The negative
  // offset below passes through untouched.
  EXPECT_EQ(deck->limitOffset(276, DeckOffsetHorizontal), 220);
  EXPECT_EQ(deck->limitOffset(-50, DeckOffsetHorizontal), -50);

  // With both sides present, setMaxSize is refused: its completion is not called, maxSize stays 0,
  // and offsets stay unlimited.
  auto both = PanelDeckController::create(plain(), plain(), plain());
  bool completed = false;
  both->setMaxSize(100, [&](bool) { completed = true; });
  EXPECT_FALSE(completed);
  EXPECT_EQ(both->maxSize(), 0);
  EXPECT_EQ(both->limitOffset(276, DeckOffsetHorizontal), 276);
}

TEST_F(PanelDeckModelTest, SlidingRectShrinksInsteadOfMovingWhenResizing) {
  deck = PanelDeckController::create(plain(), plain(), plain());
  // By default the centre moves and keeps its width: origin -100, width 320.
  EXPECT_EQ(deck->slidingRectForOffset(-100, DeckOffsetHorizontal), (Rect{{-100, 0}, {320, 480}}));
  deck->setResizesCenterView(true);
  // When resizing, the width shrinks by the offset's size to 220. A negative offset keeps the
  // origin at 0, and a positive one moves it to 100.
  EXPECT_EQ(deck->slidingRectForOffset(-100, DeckOffsetHorizontal), (Rect{{0, 0}, {220, 480}}));
  EXPECT_EQ(deck->slidingRectForOffset(100, DeckOffsetHorizontal), (Rect{{100, 0}, {220, 480}}));
}

TEST_F(PanelDeckModelTest, BounceFactorIsClamped) {
  deck = PanelDeckController::create(plain());
  // The factor is clamped to between 0 and 0.99: -1 becomes 0, 0.5 is kept, and 1.5 becomes 0.99.
  for (auto [given, kept] : std::vector<std::pair<double, double>>{{-1, 0}, {0.5, 0.5}, {1.5, 0.99}}) {
    deck->setBounceDurationFactor(given);
    EXPECT_EQ(deck->bounceDurationFactor(), kept);
  }
}

TEST_F(PanelDeckModelTest, PreviewBouncePositionsFollowTheDampedSwing) {
  showAppDeck();
  // The values are absolute layer positions, so each is compared after subtracting the resting x.
  const double base = deck->slidingControllerView()->layer()->position().x;
  // Duration 1.2 yields 100 positions; the 0.5 call below yields 50.
  auto values = deck->bouncingValuesForViewSide(DeckSide::Left, 40, 4, 0.4f, 1.2);
  ASSERT_TRUE(values);
  ASSERT_EQ(values->size(), 100u);
  // The first twelve offsets climb from 0 and level off near 39, and by index 25 they are back at
  // 0.
  const std::vector<double> start = {0, 8, 16, 22, 28, 32, 35, 38, 39, 39, 39, 38};
  for (size_t i = 0; i < start.size(); ++i) EXPECT_EQ((*values)[i] - base, start[i]) << i;
  EXPECT_EQ((*values)[25] - base, 0);
  // Every swing goes the same way; right and bottom go the other way.
  for (double v : *values) EXPECT_GE(v - base, 0);
  ASSERT_TRUE(deck->bouncingValuesForViewSide(DeckSide::Left, 40, 4, 0.4f, 0.5));
  EXPECT_EQ(deck->bouncingValuesForViewSide(DeckSide::Left, 40, 4, 0.4f, 0.5)->size(), 50u);
  // A side out of range yields an empty optional.
  EXPECT_FALSE(deck->bouncingValuesForViewSide(DeckSide(5), 40, 4, 0.4f, 1.2));
  // Damping outside its range behaves as its nearest end.
  EXPECT_EQ(deck->bouncingValuesForViewSide(DeckSide::Left, 40, 4, 0, 1.2).value(),
            deck->bouncingValuesForViewSide(DeckSide::Left, 40, 4, 0.0001f, 1.2).value());
  // Damping 3 gives the same positions as 0.9999, and 0 gives the same as 0.0001.
  EXPECT_EQ(deck->bouncingValuesForViewSide(DeckSide::Left, 40, 4, 3, 1.2).value(),
            deck->bouncingValuesForViewSide(DeckSide::Left, 40, 4, 0.9999f, 1.2).value());
  // A maximum size bounds every swing.
  deck->setMaxSize(deck->referenceBounds().size.width - 20);
  // The maximum size is width - 20, so the cap on offsets is 20 and no swing may pass it.
  const auto limited = deck->bouncingValuesForViewSide(DeckSide::Left, 40, 4, 0.4f, 1.2);
  ASSERT_TRUE(limited);
  for (double v : *limited) EXPECT_LE(v - base, 20);
}

TEST_F(PanelDeckModelTest, PreviewBounceShakesWithoutMovingTheModelAndRefusesASecond) {
  showAppDeck();
  bool completed = false;
  // The first preview is accepted. A second one on the same side while it runs is refused, and so
  // is the right side, which has no controller.
  EXPECT_TRUE(deck->previewBounceView(DeckSide::Left, [&](PanelDeckController&, bool ok) { completed = ok; }));
  EXPECT_FALSE(deck->previewBounceView(DeckSide::Left));
  EXPECT_FALSE(deck->previewBounceView(DeckSide::Right)) << "no right controller";
  settle(0.1);
  // shownX reads the presented position, which moves during the shake, while slidingX, the model
  // value, stays 0.
  EXPECT_GT(shownX(), 0);
  EXPECT_EQ(slidingX(), 0);
  // After 1.5 s the completion has run with ok set and the view is back at 0.
  settle(1.5);
  EXPECT_TRUE(completed);
  EXPECT_EQ(shownX(), 0);
}

TEST_F(PanelDeckModelTest, OffsetChangeIsToldOncePerChange) {
  showAppDeck();
  auto listener = std::make_shared<OffsetListener>();
  deck->setDelegate(listener);
  // Offset 0 equals the current one, so nothing is told. Setting 100 twice is told once.
  deck->setSlidingFrameForOffset(0, DeckOffsetHorizontal, false);
  EXPECT_TRUE(listener->offsets.empty());
  deck->setSlidingFrameForOffset(100, DeckOffsetHorizontal, false);
  deck->setSlidingFrameForOffset(100, DeckOffsetHorizontal, false);
  EXPECT_EQ(listener->offsets, std::vector<double>{100});
}

TEST_F(PanelDeckModelTest, SideViewsHideOnlyWithTwoSides) {
  showAppDeck();
  settle();
  EXPECT_FALSE(menu->view()->isHidden()) << "a single side stays visible under the centre";
  auto right = std::make_shared<Page>("right", journal, kOtherColor);
  deck->setRightController(right);
  // The method is called directly. Once both sides exist, both side views are hidden.
  deck->hideAppropriateSideViews();
  EXPECT_TRUE(menu->view()->isHidden());
  EXPECT_TRUE(right->view()->isHidden());
}

// The behaviour may change freely before the deck shows. After showAppDeck, a change throws
// ContractViolation.
TEST_F(PanelDeckModelTest, NavigationBehaviourIsFixedOnceShown) {
  deck = PanelDeckController::create(plain(), plain());
  deck->setNavigationControllerBehavior(DeckNavigationIntegrated);
  deck->setNavigationControllerBehavior(DeckNavigationContained);
  showAppDeck();
  EXPECT_THROW(deck->setNavigationControllerBehavior(DeckNavigationIntegrated), pf::ContractViolation);
}

TEST_F(PanelDeckModelTest, SizeChangeWhileOpenSlidesToTheNewOffset) {
  showAppDeck();
  deck->openLeftView();
  settle();
  bool finished = false;
  deck->setLeftSize(100, [&](bool done) { finished = done; });
  // The model jumps straight to 320 - 100 = 220 while the slide animates. The completion gets true
  // once settle lets the slide end.
  EXPECT_EQ(slidingX(), deck->referenceBounds().size.width - 100);
  settle();
  EXPECT_TRUE(finished);
  EXPECT_TRUE(deck->isSideOpen(DeckSide::Left));
}

}  // namespace
}  // namespace decktest

}  // namespace ui
