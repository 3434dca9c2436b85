#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/views/TableView.h"
#include "platform/ui/views/TableViewCell.h"
#include "tests/app/components/stackedpanels/StackedPanelsTest.h"

namespace app {

namespace {

constexpr double kDragStop = -130;
constexpr double kDragWidth = 600;

class StackedPanelsDragTest : public StackedPanelsTest {
 protected:
  // Three panels 400 wide in a container 600 wide: the first two piled at the stop, the third at 200.
  void stackThree() {
    makeContainer(kDragWidth);
    panels = stackPanels(3, 400);
  }
  std::shared_ptr<pf::View> view(size_t i) const { return panels.at(i)->view(); }
  // The view's horizontal position on screen, relative to its model position.
  static double shownShift(const std::shared_ptr<pf::View>& v) {
    return v->layer()->presentationOrSelf()->position().x - v->layer()->position().x;
  }
  std::vector<std::shared_ptr<pf::ViewController>> panels;
};

struct EndCase {
  const char* name;
  double leftStart;  // the second panel, the third beside it
  double from;
  double to;
  double leftEnd;
  double rightEnd;
  double leftBounce;
};

// Catches a leftward release that snaps to the wrong places: the table of the two visible panels'
// end positions by where the left one was released and where it started.
TEST_F(StackedPanelsDragTest, ALeftwardReleaseSnapsByWhereTheLeftPanelStands) {
  const EndCase cases[] = {
      {"released at 300: left to the right edge", 400, 300, 200, 200, 600, -10},
      {"released at 450, started beyond 200", 500, 300, 250, kDragStop, 270, 0},
      {"released at 100, started short of 200", 150, 300, 250, kDragStop, 200, 0},
      {"released at 100, started beyond 200", 250, 300, 150, kDragStop, 270, 0},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    stackThree();
    placeAt(view(1), c.leftStart);
    placeAt(view(2), c.leftStart + 400);
    dragThrough(c.from, {c.to});
    EXPECT_EQ(container->dragDirection(), "");
    EXPECT_EQ(container->lastTouchPoint(), -1);
    EXPECT_EQ(x(view(1)), c.leftEnd);
    EXPECT_EQ(x(view(2)), c.rightEnd);
    runUntil(pf::Clock::now() + 0.2 + 0.2);  // the snap, then the bounce at its far end
    EXPECT_NEAR(shownShift(view(1)), c.leftBounce, 0.5);
    settle();
    container->view()->removeFromSuperview();
  }
}

// Catches a rightward release that pulls the left panel out of the pile to the wrong place.
TEST_F(StackedPanelsDragTest, ARightwardReleasePullsTheLeftPanelOutByWhereTheRightOneStarted) {
  struct Case {
    const char* name;
    double leftStart;
    std::vector<double> path;
    double leftEnd;
  };
  const Case cases[] = {
      {"right panel started at 200", kDragStop, {260, 270}, 200},
      {"right panel started at 350", -50, {120}, 270},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    stackThree();
    placeAt(view(1), c.leftStart);
    placeAt(view(2), c.leftStart == kDragStop ? 200 : c.leftStart + 400);
    dragThrough(20, c.path, false);
    EXPECT_EQ(x(view(1)), 50);
    EXPECT_EQ(x(view(2)), 450);
    runUntil(pf::Clock::now() + 0.02);
    fingers->lift(0);
    EXPECT_EQ(x(view(1)), c.leftEnd);
    EXPECT_EQ(x(view(2)), kDragWidth);
    runUntil(pf::Clock::now() + 0.2 + 0.2);
    EXPECT_NEAR(shownShift(view(1)), 10, 0.5);
    EXPECT_NEAR(shownShift(view(0)), 10, 0.5);
    EXPECT_FALSE(view(0)->isHidden());
    settle();
    container->view()->removeFromSuperview();
  }
}

// Catches a right panel that drags the left one out of the pile on the same event it reaches its edge.
TEST_F(StackedPanelsDragTest, TheRightPanelStopsAtTheLeftPanelsEdgeBeforeThePileOpens) {
  stackThree();
  dragThrough(20, {260}, false);
  EXPECT_EQ(x(view(2)), kDragStop + 400);
  EXPECT_EQ(x(view(1)), kDragStop);
  runUntil(pf::Clock::now() + 0.02);
  fingers->move(0, {261, 200});
  EXPECT_EQ(x(view(2)), 441);
  EXPECT_EQ(x(view(1)), 41);
  fingers->lift(0);
}

// Catches a jump when the finger turns: the panels go on from where they are.
TEST_F(StackedPanelsDragTest, TurningTheFingerMakesNoJump) {
  stackThree();
  placeAt(view(1), 0);
  placeAt(view(2), 400);
  dragThrough(100, {150}, false);
  EXPECT_EQ(x(view(1)), 50);
  runUntil(pf::Clock::now() + 0.02);
  fingers->move(0, {140, 200});
  EXPECT_EQ(x(view(1)), 50);
  EXPECT_EQ(x(view(2)), 450);
  runUntil(pf::Clock::now() + 0.02);
  fingers->move(0, {130, 200});
  EXPECT_EQ(x(view(1)), 40);
  EXPECT_EQ(container->dragDirection(), "LEFT");
  fingers->lift(0);
}

// Catches a snap without the bounce, a bounce that does not come back, or one a new touch leaves running.
TEST_F(StackedPanelsDragTest, ASnapBouncesTenPointsAndBackUnlessANewTouchStopsIt) {
  stackThree();
  dragThrough(100, {130});
  EXPECT_EQ(x(view(2)), kDragStop + 400);  // "RIGHT-WITH-RIGHT"
  EXPECT_EQ(x(view(1)), kDragStop);
  runUntil(pf::Clock::now() + 0.2 + 0.1);
  EXPECT_NEAR(shownShift(view(2)), 5, 1);
  runUntil(pf::Clock::now() + 0.1);
  EXPECT_NEAR(shownShift(view(2)), 10, 0.5);
  EXPECT_NEAR(shownShift(view(1)), 10, 0.5);
  runUntil(pf::Clock::now() + 0.2);
  EXPECT_NEAR(shownShift(view(2)), 0, 0.5);

  container->view()->removeFromSuperview();
  stackThree();
  dragThrough(100, {130});
  runUntil(pf::Clock::now() + 0.2 + 0.1);
  ASSERT_TRUE(view(2)->layer()->animationForKey("bounceAnimationRight"));
  dragThrough(100, {}, false);
  EXPECT_FALSE(view(2)->layer()->animationForKey("bounceAnimationRight"));
  EXPECT_FALSE(view(1)->layer()->animationForKey("bounceAnimationLeft"));
  fingers->lift(0);
}

// Catches a cancelled drag that leaves the direction and the last touch behind, and the panels half-way.
TEST_F(StackedPanelsDragTest, ACancelledDragSnapsAndResets) {
  stackThree();
  dragThrough(100, {130}, false);
  EXPECT_EQ(x(view(2)), 230);
  fingers->cancelAll();
  EXPECT_EQ(container->dragDirection(), "");
  EXPECT_EQ(container->lastTouchPoint(), -1);
  EXPECT_EQ(x(view(2)), kDragStop + 400);
  settle();
  // The next drag starts afresh: no direction or last touch carried over.
  dragThrough(100, {130}, false);
  EXPECT_EQ(x(view(2)), 300);
  EXPECT_EQ(x(view(1)), -100);
  fingers->lift(0);
}

// Rows of a table that count how often each row was made.
class CountingRows : public pf::TableViewDataSource {
 public:
  long numberOfRowsInSection(pf::TableView&, long) override { return 3; }
  std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(pf::TableView&, const pf::IndexPath& path) override {
    ++made[path.row];
    return std::make_shared<pf::TableViewCell>(pf::TableViewCell::CellStyle::Default, std::nullopt);
  }
  int made[3] = {0, 0, 0};
};

// Catches a first panel brought home without dropping the others, or dropping them when it was
// released short of the unscaled 200 points, and a table selection left marked.
TEST_F(StackedPanelsDragTest, TheFirstPanelComesHomeAndDropsTheRestOnlyWhenReleasedCloseToHome) {
  struct Case {
    double to;
    double firstEnd;
    size_t stackLeft;
    bool reloaded;
  };
  for (const Case& c : {Case{205, 5, 1, true}, Case{199, -1, 2, false}}) {
    SCOPED_TRACE(c.firstEnd);
    makeContainer(kDragWidth);
    auto first = makePanel(200);
    auto rows = std::make_shared<CountingRows>();
    auto table = std::make_shared<pf::TableView>(pf::Rect(0, 0, 200, 400));
    table->setDataSource(rows);
    first->view()->addSubview(table);
    table->reloadData();
    table->layoutIfNeeded();
    table->selectRowAtIndexPath(pf::IndexPath::forRow(1, 0), false, pf::TableView::ScrollPosition::None);
    container->addViewInSlider(first, nullptr, true);
    auto second = makePanel(400);
    container->addViewInSlider(second, first, false);
    settle();
    placeAt(first->view(), -100);
    placeAt(second->view(), 100);
    const int before = rows->made[1];
    dragThrough(100, {c.to}, false);
    EXPECT_EQ(x(first->view()), c.firstEnd);
    runUntil(pf::Clock::now() + 0.02);
    fingers->lift(0);
    EXPECT_EQ(x(first->view()), 0);
    EXPECT_EQ(container->viewControllersStack().size(), c.stackLeft);
    if (c.stackLeft == 2) {
      EXPECT_EQ(x(second->view()), 200);
    }
    table->layoutIfNeeded();
    EXPECT_EQ(rows->made[1] > before, c.reloaded);
    runUntil(pf::Clock::now() + 0.3);
    EXPECT_FALSE(first->view()->layer()->hasAnimations());  // no bounce
    container->view()->removeFromSuperview();
  }
}

// Catches a single panel dragged left that stays where the finger left it.
TEST_F(StackedPanelsDragTest, ASinglePanelDraggedLeftReturnsHome) {
  makeContainer(kDragWidth);
  auto only = stackPanels(1, 300);
  dragThrough(200, {120});
  EXPECT_EQ(x(only[0]->view()), 0);
  EXPECT_LT(shownX(only[0]->view()), 0);
  runUntil(pf::Clock::now() + 0.21);
  EXPECT_EQ(shownX(only[0]->view()), 0);
}

}  // namespace

namespace {

// Catches a snap's did-stop, a bounce or the delayed line arrangement keeping a closed container
// alive or calling into it once it is gone.
TEST_F(StackedPanelsDragTest, AContainerClosedMidSnapIsFreedAndNotCalledBack) {
  stackThree();
  dragThrough(20, {260, 270});  // "RIGHT-WITH-LEFT": its bounce arranges the lines 0.4 s later
  std::weak_ptr<StackedPanelsController> weak = container;
  container->view()->removeFromSuperview();
  container.reset();
  panels.clear();
  fingers.reset();
  runUntil(pf::Clock::now() + 1);
  EXPECT_TRUE(weak.expired());
}

}  // namespace

}  // namespace app
