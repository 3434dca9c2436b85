// The grid cell on its own: a second content view takes the first one's place, the highlight reaches
// nested labels and pictures and ends with the touch wherever it lifts, edit mode fades the delete
// button in and wobbles, a cell back from the reuse queue shows no highlight, and the delete button's
// look with and without an icon.

#include <gtest/gtest.h>

#include <memory>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Image.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/events/TouchInjector.h"
#include "platform/ui/layers/Animation.h"
#include "platform/ui/layers/Layer.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "tests/platform/ui/UiTest.h"
#include "ui/grid/GridView.h"
#include "ui/grid/GridViewAdditions.h"
#include "ui/grid/GridViewCell.h"

namespace ui {

namespace {

using pf::Rect;

// The cell sits at (20, 40) with size 70 x 100. Its content holds an image view nested inside a
// box, and a name label below, so the tests can see whether state reaches views more than one
// level down.
class GridCellTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    cell = std::make_shared<GridViewCell>(Rect(20, 40, 70, 100));
    content = std::make_shared<pf::View>(Rect(0, 0, 70, 100));
    auto box = std::make_shared<pf::View>(Rect(0, 0, 70, 70));
    icon = std::make_shared<pf::ImageView>(Rect(0, 0, 70, 70));
    box->addSubview(icon);
    content->addSubview(box);
    name = std::make_shared<pf::Label>(Rect(0, 77, 70, 20));
    content->addSubview(name);
    cell->setContentView(content);
    window->addSubview(cell);
  }

  std::shared_ptr<GridViewCell> cell;
  std::shared_ptr<pf::View> content;
  std::shared_ptr<pf::ImageView> icon;
  std::shared_ptr<pf::Label> name;
};

// A new content view takes the previous one's frame (5, 5, 60, 90), and the previous one is
// detached from the cell.
TEST_F(GridCellTest, ASecondContentViewTakesTheFirstOnesFrame) {
  content->setFrame(Rect(5, 5, 60, 90));
  auto second = std::make_shared<pf::View>(Rect(0, 0, 10, 10));
  cell->setContentView(second);
  EXPECT_EQ(second->frame(), Rect(5, 5, 60, 90));
  EXPECT_EQ(content->superview(), nullptr);
  // The delete button stays on top.
  ASSERT_FALSE(cell->subviews().empty());
  // The delete button has to remain the last subview, so it is drawn above the new content.
  EXPECT_EQ(cell->subviews().back(), cell->deleteButton());
}

// The window point (50, 60) lies inside the cell's frame (20..90, 40..140). The highlight has to
// reach the nested icon and the label, and it has to clear when the finger lifts far outside the
// cell at (300, 400), and also when the touch is cancelled.
TEST_F(GridCellTest, AHighlightReachesNestedViewsAndEndsWhereverTheTouchLifts) {
  pf::TouchInjector fingers(window);
  fingers.press(0, {50, 60});
  EXPECT_TRUE(cell->isHighlighted());
  EXPECT_TRUE(icon->isHighlighted());
  EXPECT_TRUE(name->isHighlighted());
  fingers.move(0, {300, 400});
  fingers.lift(0);
  EXPECT_FALSE(cell->isHighlighted());
  EXPECT_FALSE(icon->isHighlighted());
  EXPECT_FALSE(name->isHighlighted());
  fingers.press(0, {50, 60});
  fingers.cancelAll();
  EXPECT_FALSE(name->isHighlighted());
}

// By default the button overhangs the top-left corner at (-5, -5) with size 35 x 35, titled "X"
// and hidden at alpha 0. Animated editing adds a 0.2 s opacity fade and a 0.13 s autoreversing
// shake under kShakeAnimationKey, and turns off touches on the content.
TEST_F(GridCellTest, EditingFadesTheDeleteButtonInAndWobblesOnlyOnAChange) {
  auto button = cell->deleteButton();
  EXPECT_EQ(button->frame(), Rect(-5, -5, 35, 35));
  EXPECT_EQ(button->titleForState(0), "X");
  EXPECT_EQ(button->alpha(), 0);
  cell->setEditing(true, true);
  EXPECT_EQ(button->alpha(), 1);
  auto fade = button->layer()->animationForKey("opacity");
  ASSERT_NE(fade, nullptr);
  EXPECT_DOUBLE_EQ(fade->duration, 0.2);
  auto shake = cell->layer()->animationForKey(GridViewAdditions::kShakeAnimationKey);
  ASSERT_NE(shake, nullptr);
  EXPECT_DOUBLE_EQ(shake->duration, 0.13);
  EXPECT_TRUE(shake->autoreverses);
  EXPECT_FALSE(content->isUserInteractionEnabled());
  // The same value again neither animates nor touches the wobble.
  cell->layer()->removeAnimationForKey(GridViewAdditions::kShakeAnimationKey);
  cell->setEditing(true, true);
  EXPECT_EQ(cell->layer()->animationForKey(GridViewAdditions::kShakeAnimationKey), nullptr);
  // Leaving edit mode without animation hides the button at once and turns the content's touches
  // back on.
  cell->setEditing(false, false);
  EXPECT_EQ(button->alpha(), 0);
  EXPECT_TRUE(content->isUserInteractionEnabled());
}

// Queueing a cell for reuse clears its highlight (down to the nested label), its edit state, its
// full-size view and its delete block. actionDelete on the reused cell therefore no longer reaches
// the old counter, and the queue is empty afterwards.
TEST_F(GridCellTest, ACellBackFromTheReuseQueueShowsNoHighlightEditStateOrDeleteBlock) {
  auto grid = std::make_shared<GridView>(Rect(0, 0, 320, 400));
  cell->setHighlighted(true);
  cell->setEditing(true);
  int deletes = 0;
  cell->setDeleteBlock([&](GridViewCell&) { ++deletes; });
  cell->setFullSizeView(std::make_shared<pf::View>());
  grid->queueReusableCell(cell);
  auto reused = grid->dequeueReusableCell();
  ASSERT_EQ(reused, cell);
  EXPECT_FALSE(reused->isHighlighted());
  EXPECT_FALSE(name->isHighlighted());
  EXPECT_FALSE(reused->isEditing());
  EXPECT_EQ(reused->fullSizeView(), nullptr);
  reused->actionDelete();
  EXPECT_EQ(deletes, 0);
  EXPECT_EQ(grid->dequeueReusableCell(), nullptr);
}

// A dequeue by identifier returns only a cell with that identifier, and each cell only once; the
// plain dequeue then returns the remaining cell, which has no identifier.
TEST_F(GridCellTest, TheReuseQueueHandsOutCellsByIdentifier) {
  auto grid = std::make_shared<GridView>(Rect(0, 0, 320, 400));
  auto other = std::make_shared<GridViewCell>();
  other->setReuseIdentifier("icon");
  grid->queueReusableCell(cell);
  grid->queueReusableCell(other);
  EXPECT_EQ(grid->dequeueReusableCellWithIdentifier("badge"), nullptr);
  EXPECT_EQ(grid->dequeueReusableCellWithIdentifier("icon"), other);
  EXPECT_EQ(grid->dequeueReusableCellWithIdentifier("icon"), nullptr);
  EXPECT_EQ(grid->dequeueReusableCell(), cell);
}

// An icon sizes the button to its bitmap (24 x 20) at the set offset and removes the title. A null
// icon brings back 35 x 35 and "X" at the same offset.
TEST_F(GridCellTest, TheDeleteIconSetsTheButtonsSizeAndNilBringsBackTheX) {
  cell->setDeleteButtonOffset({4, 6});
  auto bitmap = pf::Bitmap::create(24, 20);
  cell->setDeleteButtonIcon(pf::Image::withBitmap(bitmap));
  auto button = cell->deleteButton();
  EXPECT_EQ(button->frame(), Rect(4, 6, 24, 20));
  EXPECT_EQ(button->titleForState(0), std::nullopt);
  EXPECT_NE(cell->deleteButtonIcon(), nullptr);
  cell->setDeleteButtonIcon(nullptr);
  EXPECT_EQ(button->frame(), Rect(4, 6, 35, 35));
  EXPECT_EQ(button->titleForState(0), "X");
  EXPECT_EQ(cell->deleteButtonOffset(), (pf::Point{4, 6}));
}

// The walk visits parents before their children. Setting stop at a1 ends only a's level, so a2 is
// skipped while b, a sibling of a, is still visited.
TEST_F(GridCellTest, TheSubviewWalkStopsOnlyTheLevelThatAskedItTo) {
  // root: a (a1, a2), b; stopping at a1 skips a2 but not b.
  auto root = std::make_shared<pf::View>();
  auto a = std::make_shared<pf::View>();
  auto a1 = std::make_shared<pf::View>();
  auto a2 = std::make_shared<pf::View>();
  auto b = std::make_shared<pf::View>();
  a->addSubview(a1);
  a->addSubview(a2);
  root->addSubview(a);
  root->addSubview(b);
  std::vector<pf::View*> seen;
  GridViewAdditions::recursiveEnumerateSubviewsUsingBlock(*root, [&](pf::View& view, bool& stop) {
    seen.push_back(&view);
    stop = &view == a1.get();
  });
  EXPECT_EQ(seen, (std::vector<pf::View*>{a.get(), a1.get(), b.get()}));
}

}  // namespace

}  // namespace ui
