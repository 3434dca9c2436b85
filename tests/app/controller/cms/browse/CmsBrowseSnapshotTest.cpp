// Pictures of the course module's browsing screens on the phone and the tablet, for a person to look
// at (MARLUNE_SNAPSHOT_DIR), checked by sampled pixels: the learning-type tags, the completed mark,
// the gold stars, the panels of the categories and the search results.

#include <gtest/gtest.h>

#include "app/components/meter/ShapeMeterView.h"
#include "app/components/stackedpanels/StackedPanelsController.h"
#include "app/controller/cms/browse/CmsAllCell.h"
#include "app/controller/cms/browse/CmsCategoryDataTableViewController.h"
#include "app/controller/cms/browse/CmsCategoryDataViewController.h"
#include "app/controller/cms/browse/CmsCategoryViewController.h"
#include "app/controller/cms/browse/CmsMyCell.h"
#include "app/controller/cms/browse/CmsSearchResultTableViewController.h"
#include "platform/graphics/Bitmap.h"
#include "platform/ui/views/ImageView.h"
#include "tests/app/controller/cms/browse/CmsBrowseJourneyTest.h"

namespace app {

namespace cms_browse_snapshot_test {

// Each case runs once for every screen profile given at instantiation, with the sign-in journey
// built for that profile.
class CmsBrowseSnapshotTest : public CmsBrowseJourneyTest, public testing::WithParamInterface<pf::Screen::Profile> {
 protected:
  CmsBrowseSnapshotTest() : CmsBrowseJourneyTest(GetParam()) {}

  // Each profile writes its own picture file, so the phone and tablet runs never overwrite each
  // other's snapshots.
  std::string suffix() const { return GetParam() == pf::Screen::Profile::Phone ? "_phone.png" : "_tablet.png"; }
  // Sampled points are taken in window coordinates, so every view's rectangle is converted to them
  // through a null target view before a pixel is read.
  static pf::Rect inWindow(const std::shared_ptr<pf::View>& view) {
    return view->convertRectToView(view->bounds(), nullptr);
  }
  // Finds the course's row by id, scrolls it to the top without animation, settles the loop, then
  // asks the table for that row's cell; null when no held row has the course or the cell is not a
  // Cell.
  template <typename Cell, typename List>
  std::shared_ptr<Cell> shownCell(List& list, const std::string& courseId) {
    const long row = rowOf(list, courseId);
    if (row < 0) return nullptr;
    list.tableView()->scrollToRowAtIndexPath(pf::IndexPath::forRow(row, 0), pf::TableView::ScrollPosition::Top, false);
    settle();
    return std::dynamic_pointer_cast<Cell>(list.tableView()->cellForRowAtIndexPath(pf::IndexPath::forRow(row, 0)));
  }
  // Taps row 1 of each of the first three panels in turn; at() throws unless each tap has put the
  // next panel on the stack before the loop reads it.
  void walkPanels(const std::shared_ptr<StackedPanelsController>& stack) {
    for (size_t panel = 0; panel < 3; ++panel) {
      auto data = std::dynamic_pointer_cast<CmsCategoryDataViewController>(stack->viewControllersStack().at(panel));
      auto table = data->categoryDataTableViewCon.lock()->tableView();
      // The row's rectangle is taken into window coordinates so the host's tap lands on its
      // centre.
      const pf::Rect rect = table->convertRectToView(table->rectForRowAtIndexPath(pf::IndexPath::forRow(1, 0)), nullptr);
      pf::HeadlessHost(window).tap({rect.midX(), rect.midY()});
      settle();
    }
  }
};

// Faults caught: an interface file that does not load on a profile, a tag without its colour, no
// completed mark, stars not drawn, an empty categories screen, results not shown.
TEST_P(CmsBrowseSnapshotTest, TheBrowsingScreensShowTheirContent) {
  ASSERT_TRUE(signIn());
  pf::HeadlessHost host(window);
  settle();
  // An elective course, whose learning-type tag is drawn green.
  auto selective = shownCell<CmsMyCell>(*myList(), "CRS-004");
  ASSERT_TRUE(selective);
  host.render();
  writeSnapshot(host, "cms_my" + suffix());
  const pf::Rect tag = inWindow(selective->learningTypeImageView.lock());
  // Two points in from the tag's left edge at mid height; green must exceed red by more than 80.
  const pf::Pixel green = host.pixelAt({tag.minX() + 2, tag.midY()});
  EXPECT_GT(green.green, green.red + 80) << "the green tag of an elective course";
  auto done = shownCell<CmsMyCell>(*myList(), "CRS-007");
  ASSERT_TRUE(done);
  EXPECT_FALSE(done->completeImgView.lock()->isHidden());
  // Rendered again because shownCell scrolled the table since the last picture.
  host.render();
  const pf::Rect mark = inWindow(done->completeImgView.lock());
  // A point 30% down the mark is compared with one 30 points to its right; a difference means the
  // mark drew something over the row's ground.
  const pf::Pixel markPixel = host.pixelAt({mark.midX(), mark.minY() + mark.height() * 0.3});
  EXPECT_NE(markPixel, host.pixelAt({mark.maxX() + 30, mark.midY()})) << "the completed mark drawn";

  pickTab(0);
  settle();
  // With a rating of 5, the point a tenth of the way across the stars falls on a filled star.
  auto rated = shownCell<CmsAllCell>(*allList(), "CRS-009");  // rated 5
  ASSERT_TRUE(rated);
  host.render();
  writeSnapshot(host, "cms_catalogue" + suffix());
  const pf::Rect stars = inWindow(rated->starView.lock());
  const pf::Pixel star = host.pixelAt({stars.minX() + stars.width() * 0.1, stars.midY()});
  // Gold here means red above 200, green above 150 and blue below 140.
  EXPECT_GT(star.red, 200);
  EXPECT_GT(star.green, 150);
  EXPECT_LT(star.blue, 140) << "a gold star";

  cms->allCourseViewController->rightBtnPressed();
  auto categories = std::dynamic_pointer_cast<CmsCategoryViewController>(tabStack(0)->topViewController());
  ASSERT_TRUE(categories);
  // The categories' panels fill after the push, so the test waits up to 120 s for the first one.
  ASSERT_TRUE(loop->runUntilTrue([&] { return !categories->stackedPanelsController->viewControllersStack().empty(); }, 120));
  settle();
  walkPanels(categories->stackedPanelsController);
  host.render();
  writeSnapshot(host, "cms_categories" + suffix());
  auto right = categories->stackedPanelsController->viewAtRight();
  ASSERT_TRUE(right);
  const pf::Rect panel = inWindow(right);
  // Six points in from the rightmost panel's bottom-right corner; red above 240 is read as its
  // white ground.
  const pf::Pixel inPanel = host.pixelAt({panel.maxX() - 6, panel.maxY() - 6});
  EXPECT_GT(inPanel.red, 240) << "the panel's white ground";

  // Tab 0 goes back to its root so the categories screen is not left above the catalogue.
  tabStack(0)->popToRootViewControllerAnimated(false);
  pickTab(2);
  auto search = cms->searchCourseViewController;
  // The search is begun as the bar's delegate would see it, then run directly with the text the
  // bar holds.
  search->searchBarTextDidBeginEditing(*search->mainSearchBar.lock());
  search->mainSearchBar.lock()->setText(std::string("管理"));
  search->updateTableResourceWithText("管理");
  waitForList(search->searchResultTableViewController.lock());
  settle();
  host.render();
  writeSnapshot(host, "cms_search" + suffix());
  EXPECT_GE(search->searchResultTableViewController.lock()->resourceArr->size(), 2u);
  const pf::Rect bar = inWindow(search->mainSearchBar.lock());
  const pf::Rect results = inWindow(search->searchResultTableViewController.lock()->tableView());
  // The results table must start at or below the search bar's bottom edge.
  EXPECT_GE(results.minY(), bar.maxY()) << "the results below the search bar";
}

INSTANTIATE_TEST_SUITE_P(Profiles, CmsBrowseSnapshotTest,
                         testing::Values(pf::Screen::Profile::Phone, pf::Screen::Profile::Tablet),
                         [](const testing::TestParamInfo<pf::Screen::Profile>& info) {
                           // Names the instances Phone and Tablet instead of index numbers.
                           return info.param == pf::Screen::Profile::Phone ? "Phone" : "Tablet";
                         });

}  // namespace cms_browse_snapshot_test

}  // namespace app
