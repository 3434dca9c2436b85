// The app square's paged grid, driven through the headless host on the phone and the tablet: pages
// swiped one at a time load and recycle only what enters and leaves the three-page range, a tap opens
// the item under it, a touch lights the item's name until it lifts, a pull past the first page shows
// the delegate a negative offset; reloads, memory warnings and a turning status bar; and the
// single-item changes with each animation bit.

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/ui/layers/Animation.h"
#include "platform/ui/layers/Layer.h"
#include "platform/ui/layers/Transition.h"
#include "tests/ui/grid/SquareGridFixture.h"

namespace ui {

namespace {

using squaregrid::SquareGridTest;

// Returns the half-open run first to end - 1 in order, to compare with loadedPositions, which
// sorts; the size is clamped so an end at or before first gives an empty vector. For example (12,
// 30) gives places 12 to 29, eighteen in all.
std::vector<long> gridPositionsFrom(long first, long end) {
  std::vector<long> positions(size_t(std::max(0L, end - first)));
  std::iota(positions.begin(), positions.end(), first);
  return positions;
}

// With 14 items at six a page there are three pages, so the content is three screens wide. The
// three-page range covers every item, and cellsMade equal to cellCalls shows no cell was reused at
// set-up.
TEST_P(SquareGridTest, TheSquaresGridPagesSixItemsAtATime) {
  makeSquare(14);
  EXPECT_TRUE(grid->isPagingEnabled());
  EXPECT_EQ(grid->contentSize(), (pf::Size{3 * width(), grid->bounds().height()}));
  EXPECT_EQ(loadedPositions(), gridPositionsFrom(0, 14));
  EXPECT_EQ(source->cellsMade, 14);
  EXPECT_EQ(source->cellCalls, 14);
  // The first row of page 1 starts at item 6, one page width on.
  EXPECT_EQ(grid->layoutStrategy()->originForItemAtPosition(6).x,
            width() + grid->layoutStrategy()->originForItemAtPosition(0).x);
  expectCellsShowTheirItems("after set-up");
}

TEST_P(SquareGridTest, SwipingPageByPageRecyclesThePageLeftBehindAndMakesTheOneAhead) {
  makeSquare(40);
  // At page 0 the first three pages are loaded: 3 x 6 = 18 places.
  ASSERT_EQ(loadedPositions(), gridPositionsFrom(0, 18));
  const int made = source->cellsMade;
  // Reset after each swipe, so the difference counts only the cells asked for by that swipe.
  int calls = source->cellCalls;
  for (long page = 1; page <= 6; ++page) {
    swipePages(+1);
    const std::string at = "page " + std::to_string(page);
    // An assertion, not an expectation, so the loop stops once a swipe fails to land exactly one
    // page on.
    ASSERT_DOUBLE_EQ(grid->contentOffset().x, double(page) * width()) << at;
    EXPECT_EQ(source->page, page) << at;
    // Pages page - 1 to page + 1 are loaded; only page + 1 is new (nothing new from page 0 to 1).
    EXPECT_EQ(loadedPositions(), gridPositionsFrom((page - 1) * 6, std::min((page + 2) * 6, 40L))) << at;
    // Worked through: page 5 asks for min(42, 40) - min(36, 40) = 4 new cells, page 6 asks for 40
    // - 40 = 0, and page 2 asks for 24 - 18 = 6.
    const int fresh = page == 1 ? 0 : int(std::min((page + 2) * 6, 40L) - std::min((page + 1) * 6, 40L));
    EXPECT_EQ(source->cellCalls - calls, fresh) << at;
    calls = source->cellCalls;
    EXPECT_EQ(source->cellsMade, made) << at << ": recycled cells are reused, none remade";
    expectCellsShowTheirItems(at);
  }
  // Going back from page 6 to page 5 brings page 4 in again, so 24 to 39 are loaded and no cell is
  // made.
  swipePages(-1);
  EXPECT_EQ(loadedPositions(), gridPositionsFrom(24, 40));
  EXPECT_EQ(source->cellsMade, made);
}

TEST_P(SquareGridTest, ATapOnAnItemOpensItAndATapBesideItemsOpensNothing) {
  makeSquare(14);
  // Item 7 is on page 1, and windowPointOfItem converts through the grid, so the scrolled offset
  // is included.
  swipePages(+1);
  host->tap(windowPointOfItem(7));
  // Lets the tap finish before the recorded taps are read.
  host->advance(0.5);
  EXPECT_EQ(source->taps, std::vector<long>{7});
  // The spacing between items 7 and 8.
  const pf::Point gap = windowPointOfItem(7, 1.0, 0.3);
  host->tap({gap.x + grid->itemSpacing() / 2.0, gap.y});
  host->advance(0.5);
  EXPECT_EQ(source->taps, std::vector<long>{7});
}

TEST_P(SquareGridTest, ATouchLightsTheNameUntilItLiftsAlsoOutsideTheItem) {
  makeSquare(14);
  swipePages(+1);
  auto cell = grid->cellForItemAtIndex(7);
  ASSERT_NE(cell, nullptr);
  auto name = squaregrid::nameLabelOf(*cell);
  // The first touch presses and lifts at the item's centre column, so it counts as a tap of 7.
  fingers->press(0, windowPointOfItem(7));
  host->advance(0.2);
  EXPECT_TRUE(name->isHighlighted());
  EXPECT_TRUE(squaregrid::iconViewOf(*cell)->isHighlighted());
  fingers->lift(0);
  host->advance(0.5);
  EXPECT_FALSE(name->isHighlighted());
  EXPECT_EQ(source->taps, std::vector<long>{7});

  // Pressed by the right edge, slid a few points off the item, lifted there.
  const pf::Point edge = windowPointOfItem(7, 0.97, 0.5);
  fingers->press(0, edge);
  host->advance(0.2);
  EXPECT_TRUE(name->isHighlighted());
  // Nine points past 0.97 of the width is outside the item. Taps staying {7} shows a lift there
  // opens nothing, though the name still goes dark.
  fingers->move(0, {edge.x + 9, edge.y});
  host->advance(0.05);
  fingers->lift(0);
  host->advance(0.5);
  EXPECT_FALSE(name->isHighlighted());
  EXPECT_EQ(source->taps, std::vector<long>{7});
}

TEST_P(SquareGridTest, PullingPastTheFirstPageShowsTheDelegateANegativeOffset) {
  makeSquare(14);
  const double y = headerHeight() + 30;
  // A rightward drag on page 0 pulls before the first page. The delegate must see some offset
  // below zero, and once settled the grid is back at 0.
  host->drag({{width() * 0.15, y}, {width() * 0.6, y}}, 0.3);
  ASSERT_FALSE(source->offsets.empty());
  EXPECT_LT(*std::min_element(source->offsets.begin(), source->offsets.end()), 0);
  host->advance(1.0);
  EXPECT_DOUBLE_EQ(grid->contentOffset().x, 0);
  EXPECT_EQ(source->page, 0);
}

TEST_P(SquareGridTest, AReloadKeepsTheOffsetWhereItCanElseTheNearestOne) {
  struct Case {
    long count;
    double page;
    size_t loaded;
  };
  // Each case is {count, expected page, loaded}. With 14 items page 2 keeps pages 1 and 2 (items 6
  // to 13, eight cells). With 7 items there are only ceil(7 / 6) = 2 pages, so the offset falls
  // back to page 1 with all 7 loaded. With none, it is page 0 and nothing is loaded.
  for (const Case c : {Case{14, 2, 8}, Case{7, 1, 7}, Case{0, 0, 0}}) {
    makeSquare(14);
    swipePages(+1);
    swipePages(+1);
    ASSERT_DOUBLE_EQ(grid->contentOffset().x, 2 * width());
    source->items.resize(size_t(c.count));
    grid->reloadData();
    host->render();
    const std::string what = std::to_string(c.count) + " items";
    EXPECT_DOUBLE_EQ(grid->contentOffset().x, c.page * width()) << what;
    EXPECT_EQ(loadedPositions().size(), c.loaded) << what;
    EXPECT_DOUBLE_EQ(grid->contentSize().width, std::ceil(c.count / 6.0) * width()) << what;
    expectCellsShowTheirItems(what);
    // Taken out of the window so the next pass's grid is the only one in it.
    grid->removeFromSuperview();
  }
}

TEST_P(SquareGridTest, AMemoryWarningEmptiesTheReuseQueue) {
  makeSquare(14);
  swipePages(+1);
  swipePages(+1);
  const int made = source->cellsMade;
  // At page 2 pages 1 and 2 are loaded and page 0's cells wait in the reuse queue. The warning
  // must empty that queue.
  pf::Application::sharedApplication().receiveMemoryWarning();
  EXPECT_EQ(grid->dequeueReusableCell(), nullptr);
  swipePages(-1);
  EXPECT_EQ(loadedPositions(), gridPositionsFrom(0, 14));
  // Back on page 1, page 0 comes in again and the queue is empty, so its six cells are made
  // afresh.
  EXPECT_EQ(source->cellsMade, made + 6);
  expectCellsShowTheirItems("after the warning");
}

TEST_P(SquareGridTest, ATurningStatusBarFadesTheGridAndSnapsItToAPage) {
  makeSquare(14);
  swipePages(+1);
  // Ten points past page 1's origin, so the snap after the turn has to move the grid. It moves up
  // to page 2.
  grid->setContentOffset({width() + 10, 0});
  // Read before the turn, so the item size can be shown to be asked for exactly once for it.
  const int sizeCalls = source->sizeCalls;
  // The grid hears of the turn before it happens.
  std::optional<pf::Application::InterfaceOrientation> before;
  auto observation = pf::NotificationCenter::defaultCenter().addObserver(
      pf::Application::kWillChangeStatusBarOrientationNotification, nullptr, [&](const pf::Notification&) {
        // Reads the orientation inside the will-change notification, which must still be Portrait.
        before = pf::Application::sharedApplication().statusBarOrientation();
      });
  pf::Application::sharedApplication().setStatusBarOrientation(
      pf::Application::InterfaceOrientation::LandscapeLeft);
  EXPECT_EQ(before, pf::Application::InterfaceOrientation::Portrait);
  host->render();
  EXPECT_EQ(source->sizeCalls, sizeCalls + 1);
  // The grid fades its layer under the rotation key for 0.25 seconds. The later advance of 0.5
  // lets the fade end before the offset is checked.
  auto fade = std::dynamic_pointer_cast<const pf::Transition>(
      grid->layer()->animationForKey(GridView::kRotationAnimationKey));
  ASSERT_NE(fade, nullptr);
  EXPECT_EQ(fade->type, pf::Transition::kFade);
  EXPECT_DOUBLE_EQ(fade->duration, 0.25);
  host->advance(0.5);
  // Snapped up to the next page origin.
  EXPECT_DOUBLE_EQ(grid->contentOffset().x, 2 * width());
  expectCellsShowTheirItems("after turning");
}

TEST_P(SquareGridTest, InsertingShowsTheNewItemFadingOrScrollingAsAsked) {
  makeSquare(14);
  source->items.insert(source->items.begin() + 2, 100);
  grid->insertObjectAtIndex(2, kGridItemAnimationFade);
  auto inserted = grid->cellForItemAtIndex(2);
  ASSERT_NE(inserted, nullptr);
  // Fades in after the others have moved aside.
  host->advance(0.45);
  EXPECT_GT(inserted->layer()->presentationOrSelf()->opacity(), 0.0);
  EXPECT_LT(inserted->layer()->presentationOrSelf()->opacity(), 1.0);
  host->advance(1.0);
  EXPECT_EQ(inserted->layer()->presentationOrSelf()->opacity(), 1.0);
  EXPECT_EQ(grid->numberTotalItems(), 15);
  expectCellsShowTheirItems("after a fading insert");

  // Animated: scrolls to the item, no fade.
  source->items.insert(source->items.begin() + 14, 101);
  // With true alone there is no fade bit, so the cell is fully opaque at once. There are now 16
  // items, and item 14 lies on page 14 / 6 = 2, which the grid scrolls to.
  grid->insertObjectAtIndex(14, true);
  host->advance(0.1);
  ASSERT_TRUE(grid->cellForItemAtIndex(14));
  EXPECT_EQ(grid->cellForItemAtIndex(14)->layer()->presentationOrSelf()->opacity(), 1.0);
  host->advance(1.0);
  EXPECT_DOUBLE_EQ(grid->contentOffset().x, 2 * width());
  expectCellsShowTheirItems("after an animated insert");
}

TEST_P(SquareGridTest, InsertingBeforeTheLoadedPagesKeepsEveryCellOnItsItem) {
  makeSquare(40);
  for (int i = 0; i < 3; ++i) swipePages(+1);
  // Three swipes reach page 3, where pages 2 to 4 (places 12 to 29) are loaded.
  ASSERT_EQ(loadedPositions(), gridPositionsFrom(12, 30));
  source->items.insert(source->items.begin(), 100);
  grid->insertObjectAtIndex(0, kGridItemAnimationNone);
  host->advance(0.5);
  expectCellsShowTheirItems("after inserting item 0");
  // Inserting at 0 shifts every item by one place. The loaded places stay the same, but each cell
  // must now show the item shifted into its place.
  EXPECT_EQ(loadedPositions(), gridPositionsFrom(12, 30));
}

TEST_P(SquareGridTest, RemovingTakesTheCellAwayWithoutFadeOrScrollWhenOnlyAnimated) {
  makeSquare(14);
  auto removed = grid->cellForItemAtIndex(3);
  ASSERT_TRUE(removed);
  source->items.erase(source->items.begin() + 3);
  grid->removeObjectAtIndex(3, true);
  // The leaving tag is set at the call, before any time passes. The cell is out of the view 0.05
  // seconds later, with the offset unchanged and 13 places loaded.
  EXPECT_EQ(removed->tag(), GridView::kLeavingTag);
  host->advance(0.05);
  EXPECT_EQ(removed->superview(), nullptr);
  EXPECT_DOUBLE_EQ(grid->contentOffset().x, 0);
  EXPECT_EQ(loadedPositions(), gridPositionsFrom(0, 13));
  expectCellsShowTheirItems("after removing");

  auto faded = grid->cellForItemAtIndex(12);
  ASSERT_TRUE(faded);
  source->items.erase(source->items.begin() + 12);
  // Item 12 is the last of the 13. Removing it with the fade bit keeps the cell in view, partly
  // transparent, at 0.15 seconds, and it is gone by 0.65.
  grid->removeObjectAtIndex(12, kGridItemAnimationFade);
  host->advance(0.15);
  EXPECT_NE(faded->superview(), nullptr);
  EXPECT_LT(faded->layer()->presentationOrSelf()->opacity(), 1.0);
  host->advance(0.5);
  EXPECT_EQ(faded->superview(), nullptr);
  expectCellsShowTheirItems("after a fading removal");
}

TEST_P(SquareGridTest, SwappingExchangesTheCellsAndAPlaceOutOfRangeLeavesNoHole) {
  makeSquare(40);
  std::swap(source->items[1], source->items[4]);
  grid->swapObjectAtIndex(1, 4, kGridItemAnimationFade);
  host->advance(0.5);
  expectCellsShowTheirItems("after swapping 1 and 4");

  // Place 30 is beyond the three pages in range.
  std::swap(source->items[2], source->items[30]);
  grid->swapObjectAtIndex(2, 30, kGridItemAnimationNone);
  host->advance(0.5);
  // The out-of-range swap leaves the loaded places at 0 to 17, and place 2 shows item 30.
  EXPECT_EQ(loadedPositions(), gridPositionsFrom(0, 18));
  expectCellsShowTheirItems("after swapping 2 and 30");
  // Five swipes reach page 5. Its range, 24 to 39, includes place 30, which must now show the item
  // swapped out of place 2.
  for (int i = 0; i < 5; ++i) swipePages(+1);
  EXPECT_EQ(loadedPositions(), gridPositionsFrom(24, 40));
  expectCellsShowTheirItems("on page 5");
}

TEST_P(SquareGridTest, ReloadingAnItemFadesInItsNewCell) {
  makeSquare(14);
  auto old = grid->cellForItemAtIndex(5);
  ASSERT_TRUE(old);
  source->items[5] = 200;
  grid->reloadObjectAtIndex(5, kGridItemAnimationFade);
  auto fresh = grid->cellForItemAtIndex(5);
  ASSERT_TRUE(fresh);
  // Reloading gives the place a different cell. The old one is tagged as leaving until the new one
  // has faded in.
  ASSERT_NE(fresh, old);
  EXPECT_EQ(old->tag(), GridView::kLeavingTag);
  host->advance(0.15);
  EXPECT_GT(fresh->layer()->presentationOrSelf()->opacity(), 0.0);
  EXPECT_LT(fresh->layer()->presentationOrSelf()->opacity(), 1.0);
  host->advance(0.5);
  EXPECT_EQ(old->superview(), nullptr);
  expectCellsShowTheirItems("after reloading 5");
}

TEST_P(SquareGridTest, WrongIndexesAndAMissingCellAreContractFaults) {
  makeSquare(14);
  // Returns the ContractViolation's text, or "no fault" when the call raises nothing.
  const auto message = [](const std::function<void()>& call) {
    try {
      call();
    } catch (const pf::ContractViolation& fault) {
      return std::string(fault.what());
    }
    return std::string("no fault");
  };
  EXPECT_EQ(message([&] { grid->reloadObjectAtIndex(14, false); }), "Invalid index");
  // Insertion allows the index one past the end, so 16 is the first bad index for 14 items, while
  // reload already rejects 14.
  EXPECT_EQ(message([&] { grid->insertObjectAtIndex(16, false); }), "Invalid index specified");
  EXPECT_EQ(message([&] { grid->removeObjectAtIndex(-1, false); }), "Invalid index specified");
  EXPECT_EQ(message([&] { grid->swapObjectAtIndex(-1, 0, false); }), "Invalid index1 specified");
  EXPECT_EQ(message([&] { grid->swapObjectAtIndex(0, 99, false); }), "Invalid index2 specified");
  // The rejected calls leave the item count at 14.
  EXPECT_EQ(grid->numberTotalItems(), 14);
  // The source returns no cell for place 3. The fault raised by the reload must name that index.
  source->nilCellAt = 3;
  const std::string missing = message([&] { grid->reloadData(); });
  EXPECT_NE(missing.find("3"), std::string::npos) << missing;
}

// Runs every SquareGridTest once for each profile, with the profile's name as the suffix of the
// test name.
INSTANTIATE_TEST_SUITE_P(Profiles, SquareGridTest, testing::ValuesIn(squaregrid::kProfiles),
                         squaregrid::profileName);

}  // namespace

}  // namespace ui
