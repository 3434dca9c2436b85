/*
 * Tests the shared list screen base: its empty-data picture and separator style, the end-of-list
 * footer label, the guards on refresh and load-more, the scroll point that triggers load-more, and
 * pull-to-refresh. RowsList turns every switch on, lets each test set the row count and whether
 * more can load, and counts only the refreshes and loads that get past the base guards. The
 * fixture shows a list as the root of a navigation controller in the window. Its reloadWith sets
 * the rows, reloads and lays out the table, then completes a refresh, which is the point where the
 * empty picture and footer are updated.
 */
#include "app/controller/cmn/BaseTableViewController.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/controller/cmn/NodataBgView.h"
#include "app/controller/cmn/TableFooterView.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/RefreshControl.h"
#include "platform/ui/views/ActivityIndicatorView.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "tests/app/controller/cmn/CmnScreenTest.h"

namespace app {

namespace {

// A list with every switch on and rows set by the test.
class RowsList : public BaseTableViewController {
 public:
  bool enableRefresh() const override { return true; }
  bool enableLoadmore() const override { return true; }
  bool displayNodataViewIfNeeded() const override { return true; }
  // `more` drives both the footer's end-of-list label and whether a scroll near the end may call
  // loadMore.
  bool canLoadMore() const override { return more; }
  bool refreshData() override {
    // The base returns false while a refresh is still running, so `refreshes` counts only
    // refreshes that actually started.
    if (!BaseTableViewController::refreshData()) return false;
    ++refreshes;
    return true;
  }
  bool loadMore() override {
    if (!BaseTableViewController::loadMore()) return false;
    ++loads;
    return true;
  }
  long numberOfRowsInSection(pf::TableView&, long) override { return rows; }
  std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(pf::TableView&, const pf::IndexPath&) override {
    return std::make_shared<pf::TableViewCell>();
  }

  // Read by numberOfRowsInSection; a change takes effect only after the table reloads, as
  // reloadWith does.
  long rows = 0;
  bool more = true;
  int refreshes = 0;
  int loads = 0;
};

class BaseTableViewControllerTest : public CmnScreenTest {
 protected:
  std::shared_ptr<RowsList> shownList() {
    auto list = std::make_shared<RowsList>();
    window->setRootViewController(std::make_shared<pf::NavigationController>(list));
    // Lets the loop load and lay out the list before any test reads its views.
    runUntil(1);
    return list;
  }
  std::shared_ptr<TableFooterView> footer(RowsList& list) {
    // Null when the footer is not a TableFooterView, so tests assert on it before dereferencing.
    return std::dynamic_pointer_cast<TableFooterView>(list.tableView()->tableFooterView());
  }
  void reloadWith(RowsList& list, long rows) {
    list.rows = rows;
    list.tableView()->reloadData();
    list.tableView()->layoutIfNeeded();
    // Completing the refresh comes last because the empty picture stays hidden until a refresh
    // completes.
    list.refreshDataComplete();
  }
};

TEST_F(BaseTableViewControllerTest, AnEmptyListShowsThePictureWithoutSeparatorsAndDataRestoresThem) {
  auto list = shownList();
  ASSERT_TRUE(list->nodataBgView());
  EXPECT_TRUE(list->nodataBgView()->isHidden()) << "hidden until a refresh completes";
  EXPECT_EQ(list->viewName(), "BaseTableViewController");
  // Zero rows shows the picture and drops separators; three rows hides it and brings SingleLine
  // back.
  reloadWith(*list, 0);
  EXPECT_FALSE(list->nodataBgView()->isHidden());
  EXPECT_EQ(list->tableView()->separatorStyle(), pf::TableView::SeparatorStyle::None);
  reloadWith(*list, 3);
  EXPECT_TRUE(list->nodataBgView()->isHidden());
  EXPECT_EQ(list->tableView()->separatorStyle(), pf::TableView::SeparatorStyle::SingleLine);
  list->resetNodataViewImageName("ANS_TOPI_no_topic.png", "还没有话题");
  EXPECT_EQ(list->nodataBgView()->centerLabel.lock()->text(), "还没有话题");
  EXPECT_EQ(list->nodataBgView()->centerImageView.lock()->image(), pf::Image::named("ANS_TOPI_no_topic.png", 2));
}

// Placed once, when added: by the list's size as it loads (the application frame).
TEST_F(BaseTableViewControllerTest, TheEmptyPictureSitsJustAboveTheMiddleOfTheList) {
  auto list = shownList();
  auto picture = list->nodataBgView()->centerImageView.lock();
  auto label = list->nodataBgView()->centerLabel.lock();
  const pf::Rect table = pf::Screen::mainScreen().applicationFrame();
  const double pair = picture->frame().height() + label->frame().height();
  EXPECT_DOUBLE_EQ(picture->frame().minX(), table.width() / 2 - picture->frame().width() / 2);
  // Worked example: with a 460-point table, a 100-point picture and a 20-point label, the
  // picture's top is at 230 - 120 = 110 and the label's top at 110 + 5 + 100 = 215.
  EXPECT_DOUBLE_EQ(picture->frame().minY(), table.height() / 2 - pair);
  EXPECT_DOUBLE_EQ(label->frame().minY(), table.height() / 2 - pair + 5 + picture->frame().height());
}

// The end-of-list text shows only for a list with data that can load no more.
TEST_F(BaseTableViewControllerTest, TheFooterLabelShowsWhenNothingMoreCanBeLoaded) {
  auto list = shownList();
  ASSERT_TRUE(footer(*list) && footer(*list)->infoLabel);
  list->more = false;
  reloadWith(*list, 5);
  EXPECT_FALSE(footer(*list)->infoLabel->isHidden());
  list->more = true;
  reloadWith(*list, 5);
  EXPECT_TRUE(footer(*list)->infoLabel->isHidden());
  list->more = false;
  // Even with nothing more to load, zero rows keeps the end text hidden.
  reloadWith(*list, 0);
  EXPECT_TRUE(footer(*list)->infoLabel->isHidden()) << "no data: no end-of-list text";
}

TEST_F(BaseTableViewControllerTest, RefreshAndLoadMoreAreGuardedUntilTheyComplete) {
  auto list = shownList();
  EXPECT_TRUE(list->refreshData());
  EXPECT_FALSE(list->refreshData());
  // A refresh in progress does not block load-more; each has its own flag.
  EXPECT_TRUE(list->loadMore()) << "the two flags are independent";
  EXPECT_TRUE(footer(*list)->activityIndicator->isAnimating());
  EXPECT_FALSE(list->loadMore());
  EXPECT_EQ(list->loads, 1);
  // Cleared before completion so the footer switches from spinner to end text.
  list->more = false;
  list->loadMoreCompleted();
  EXPECT_FALSE(footer(*list)->activityIndicator->isAnimating());
  EXPECT_FALSE(footer(*list)->infoLabel->isHidden());
  EXPECT_FALSE(list->isLoadingMore());
  list->refreshDataComplete();
  EXPECT_TRUE(list->refreshData());
  // Two, not three: the refusal at the second refreshData was not counted.
  EXPECT_EQ(list->refreshes, 2);
}

// Load-more fires strictly inside the footer's height from the end: not at it, not past the end.
TEST_F(BaseTableViewControllerTest, TheLoadMoreTriggerIsStrictAtBothEnds) {
  auto list = shownList();
  reloadWith(*list, 30);
  auto table = list->tableView();
  const double footerHeight = table->tableFooterView()->frame().height();
  // Largest offset before scrolling past the end; remaining distance is end minus offset.
  const double end = table->contentSize().height - table->frame().height();
  struct Case {
    double offset;
    int loads;
  };
  // Remaining distances are footerHeight (no load), footerHeight - 1 (load), and -5 (no load).
  const Case cases[] = {
      {end - footerHeight, 0},      // remaining == footer height
      {end - footerHeight + 1, 1},  // one point closer
      {end + 5, 0},                 // past the end
  };
  for (const auto& c : cases) {
    list->loads = 0;
    table->setContentOffset({0, c.offset});
    list->scrollViewDidScroll(*table);
    EXPECT_EQ(list->loads, c.loads) << "offset " << c.offset;
    // Releases the load-more guard so the next case can trigger again.
    list->loadMoreCompleted();
  }
}

// An empty list (its first load failed) is pulled down like a full one: the learner's way to retry.
TEST_F(BaseTableViewControllerTest, PullingDownRefreshesThroughTheRefreshControl) {
  // A fresh list per row count, so the refresh counters start at zero each time.
  for (long rows : {3L, 0L}) {
    SCOPED_TRACE(std::to_string(rows) + " rows");
    auto list = shownList();
    reloadWith(*list, rows);
    ASSERT_TRUE(list->refreshControl());
    pf::HeadlessHost host;
    // A 180-point downward drag from y 120 to 300 over half a second pulls the refresh control.
    host.drag({{160, 120}, {160, 260}, {160, 300}}, 0.5);
    runUntil(3);
    EXPECT_EQ(list->refreshes, 1);
    // Still refreshing until the list reports completion.
    EXPECT_TRUE(list->refreshControl()->isRefreshing());
    list->refreshDataComplete();
    EXPECT_FALSE(list->refreshControl()->isRefreshing());
  }
}

TEST_F(BaseTableViewControllerTest, SnapshotOfAnEmptyList) {
  auto list = shownList();
  reloadWith(*list, 0);
  runUntil(2);
  pf::HeadlessHost host;
  host.render();
  auto picture = list->nodataBgView()->centerImageView.lock();
  const pf::Rect inWindow = picture->convertRectToView(picture->bounds(), nullptr);
  // The tray's outline is grey; its inside and the list around it are not.
  bool outlined = false;
  // Scans a vertical line at a tenth of the picture's width in from its left edge.
  for (double y = inWindow.minY(); y < inWindow.maxY(); y += 1) {
    const pf::Pixel p = host.pixelAt({inWindow.midX() - inWindow.width() * 0.4, y});
    // Counts as grey outline when red lies in 100–180 and red and blue differ by under 40.
    if (p.red < 180 && p.red > 100 && std::abs(p.red - p.blue) < 40) outlined = true;
  }
  EXPECT_TRUE(outlined) << "the empty-list picture is drawn";
  // The PNG is written only when that environment variable names a folder.
  if (const char* folder = std::getenv("MARLUNE_SNAPSHOT_DIR")) host.writePng(std::string(folder) + "/empty-list.png");
}

}  // namespace

}  // namespace app
