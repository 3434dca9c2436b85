// The catalogue tab against the stand-in: its total in the title, paging to the end, a failed page
// asked again, the catalogue's open rule, and the categories button while offline.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "app/components/meter/ShapeMeterView.h"
#include "app/controller/cmn/TableFooterView.h"
#include "app/controller/cms/browse/CmsAllCell.h"
#include "app/controller/cms/detail/CmsDetailViewController.h"
#include "app/service/cms/CourseService.h"
#include "core/db/VelkDBHelper.h"
#include "platform/ui/views/ImageView.h"
#include "tests/app/controller/cms/browse/CmsBrowseJourneyTest.h"
#include "tools/devserver/Answers.h"

namespace app {

namespace cms_catalogue_journey_test {

class CmsCatalogueJourneyTest : public CmsBrowseJourneyTest {
 protected:
  void loadNextPage() {
    ASSERT_TRUE(allList()->loadMore());
    waitForList(allList());
  }
  bool endLabelShown() {
    auto footer = std::dynamic_pointer_cast<TableFooterView>(allList()->tableView()->tableFooterView());
    return footer && footer->infoLabel && !footer->infoLabel->isHidden();
  }
};

// Faults caught: a total missing from the title or changed by a load-more, a skipped or repeated page,
// paging that stops after page 2 (the server counts page 1 only), no end label after the last page, a
// failed page that moves the next ask one page on.
TEST_F(CmsCatalogueJourneyTest, PagesTheGeneratedCatalogueToItsEndAndRetriesAFailedPage) {
  serveGeneratedCatalogue(45, 25, "沟通");
  ASSERT_TRUE(signIn());
  pickTab(0);
  EXPECT_EQ(titleOf(*cms->allCourseViewController), "全部课程(45)");
  EXPECT_EQ(allList()->resourceArr->size(), 20u);
  EXPECT_FALSE(endLabelShown());

  server->planFaults(kCataloguePath, {devserver::answers::text(500, "down")});
  loadNextPage();
  EXPECT_TRUE(waitForBox(CmsAllTableViewController::kLoadFailed));
  EXPECT_EQ(allList()->resourceArr->size(), 20u);
  loadNextPage();
  ASSERT_EQ(allList()->resourceArr->size(), 40u);
  ASSERT_TRUE(heldCourse(*allList(), 20));
  EXPECT_EQ(heldCourse(*allList(), 20)->id, "GEN-20") << "the failed page is asked again, not skipped";
  EXPECT_TRUE(allList()->canLoadMore()) << "a further page, answered uncounted, keeps page 1's total";
  ASSERT_FALSE(server->calls(kCataloguePath).empty());
  EXPECT_EQ(server->calls(kCataloguePath).back().parameters.count("page"), 1u);
  loadNextPage();
  EXPECT_EQ(allList()->resourceArr->size(), 45u);
  EXPECT_FALSE(allList()->canLoadMore());
  EXPECT_TRUE(endLabelShown());
  EXPECT_EQ(titleOf(*cms->allCourseViewController), "全部课程(45)") << "load-more leaves the title";
}

// Faults caught: every course paged in kept with its data; courses scrolled back to left empty, filled
// with other courses or moved; a course shown again that opens another.
TEST_F(CmsCatalogueJourneyTest, ACataloguePagedFarHoldsTheCoursesNearTheScreenAndShowsThemBack) {
  serveGeneratedCatalogue(300, 5, "沟通");
  ASSERT_TRUE(signIn());
  pickTab(0);
  auto list = allList();
  auto table = list->tableView();
  const auto scrollTo = [&](double y) {
    table->setContentOffset({0, y});
    JourneyDriver::settle(0.1);
  };
  while (list->canLoadMore()) {
    scrollTo(table->contentSize().height - table->bounds().height());
    loadNextPage();
  }
  ASSERT_EQ(table->numberOfRowsInSection(0), 300);
  const auto held = [&] {
    return std::count_if(list->resourceArr->begin(), list->resourceArr->end(), [](const auto& row) { return row.isHeld(); });
  };
  EXPECT_LE(held(), 6 * 20);
  EXPECT_FALSE(list->resourceArr->front().isHeld()) << "the first courses are far above";
  const double contentHeight = table->contentSize().height;

  scrollTo(0);
  ASSERT_TRUE(loop->runUntilTrue([&] { return list->resourceArr->at(24).isHeld() && list->resourceArr->front().isHeld(); }, 120));
  for (long row = 0; row < 300; ++row) {
    if (const auto course = heldCourse(*list, row)) EXPECT_EQ(course->id, "GEN-" + std::to_string(row));
    EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath(pf::IndexPath::forRow(row, 0)).minY(),
                     row * CmsCourseTableViewController::rowHeight());
  }
  EXPECT_DOUBLE_EQ(table->contentSize().height, contentHeight);
  EXPECT_LE(held(), 6 * 20);

  openCourse(list, "GEN-3");
  auto detail = std::dynamic_pointer_cast<CmsDetailViewController>(tabStack(0)->topViewController());
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->courseViewInfo()->id, "GEN-3");
}

// The demo catalogue spans two pages. Faults caught: a catalogue row without stars or score, a course
// without cover showing nothing.
TEST_F(CmsCatalogueJourneyTest, TheDemoCatalogueFillsMoreThanAPageWithRatedRows) {
  ASSERT_TRUE(signIn());
  pickTab(0);
  EXPECT_EQ(titleOf(*cms->allCourseViewController), "全部课程(23)");
  EXPECT_TRUE(allList()->canLoadMore());
  auto cell = std::dynamic_pointer_cast<CmsAllCell>(ViewUtil::viewFromNib(CmsAllCell::kClassName, allList()));
  ASSERT_TRUE(cell);
  cell->commonInit();
  CourseViewInfo course;
  course.avgPoint = 3.56f;
  cell->fillWithCourse(course);
  EXPECT_EQ(cell->scoreLabel.lock()->text(), "3.5");
  EXPECT_FLOAT_EQ(cell->starView.lock()->progress(), 3.56f / 5);
  EXPECT_EQ(cell->starView.lock()->meterType(), 2);
  EXPECT_EQ(cell->courseImage.lock()->image(),
            pf::Image::named(CmsCourseCell::kPlaceholderImage, pf::Screen::mainScreen().scale()));
}

// Faults caught: a desktop course reaching the server, a refused course opened, a selected course
// opened without the learner's copy, a course without units opened, the side menu left unlocked.
TEST_F(CmsCatalogueJourneyTest, TheCataloguesOpenRule) {
  ASSERT_TRUE(signIn());
  pickTab(0);
  allList()->loadMore();
  waitForList(allList());
  const size_t purview = callsTo(kPurviewPath);

  // The server leaves desktop courses out of the catalogue; a row of one still never reaches it.
  ASSERT_TRUE(heldCourse(*allList(), 0));
  auto desktop = std::make_shared<CourseViewInfo>(*heldCourse(*allList(), 0));
  desktop->id = "CRS-008";
  desktop->courseStandard = "DOWNLOAD";
  allList()->resourceArr->insert(allList()->resourceArr->begin(), desktop);
  allList()->tableView()->reloadData();
  openCourse(allList(), "CRS-008");
  EXPECT_TRUE(waitForBox(CmsCourseTableViewController::kNotForMobile));
  EXPECT_EQ(callsTo(kPurviewPath), purview);

  openCourse(allList(), "CRS-005");  // OLINEURL without units
  EXPECT_TRUE(waitForBox(CmsCourseTableViewController::kNotForMobile));
  EXPECT_EQ(tabStack(0)->viewControllers().size(), 1u);

  openCourse(allList(), "CRS-018");  // refused by the server, but not selected: no check
  settle();
  EXPECT_EQ(callsTo(kPurviewPath), purview) << "only a selected course is checked";
  ASSERT_TRUE(std::dynamic_pointer_cast<CmsDetailViewController>(tabStack(0)->topViewController()));
  EXPECT_FALSE(deck()->isEnabled());
  tabStack(0)->popViewControllerAnimated(false);
  settle();
  EXPECT_TRUE(deck()->isEnabled());

  openCourse(allList(), "CRS-004");  // selected: the learner's copy, after the check
  settle();
  EXPECT_EQ(callsTo(kPurviewPath), purview + 1);
  auto detail = std::dynamic_pointer_cast<CmsDetailViewController>(tabStack(0)->topViewController());
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->viewType, CmsDetailViewController::kViewTypeCatalogue);
  EXPECT_EQ(detail->courseViewInfo()->obtainedWay, "SELF") << "the learner's own copy";
  tabStack(0)->popViewControllerAnimated(false);
  settle();

  setOnline(false);
  openCourse(allList(), "CRS-004");
  settle();
  EXPECT_EQ(callsTo(kPurviewPath), purview + 1) << "offline the check is skipped";
  EXPECT_TRUE(std::dynamic_pointer_cast<CmsDetailViewController>(tabStack(0)->topViewController()));
}

// Faults caught: a refused selected course opened; the units of a selected course missing from the
// device yet opened, or a unit list the server failed to give told as a course without units.
TEST_F(CmsCatalogueJourneyTest, ARefusedOrUnitlessSelectedCourseStaysClosed) {
  ASSERT_TRUE(signIn());
  pickTab(0);
  server->planFaults(kPurviewPath, {devserver::answers::text(200, "false")});
  openCourse(allList(), "CRS-001");
  EXPECT_TRUE(waitForBox(CmsCourseTableViewController::kRestricted));
  EXPECT_EQ(tabStack(0)->viewControllers().size(), 1u);

  VelkDBHelper::instance()->executeUpdate("delete from course_sco where course_id = ?", {pf::Value("CRS-001")});
  server->planFaults("/v1/lcms/courseinfo/getCourseScoList", {devserver::answers::text(500, "down")});
  openCourse(allList(), "CRS-001");
  EXPECT_TRUE(waitForBox("服务器响应错误！"));
  EXPECT_EQ(tabStack(0)->viewControllers().size(), 1u);
}

// Faults caught: a catalogue refreshed offline that says nothing, leaves its spinner on or empties its
// rows.
TEST_F(CmsCatalogueJourneyTest, ARefreshOfflineSaysSoAndKeepsTheRows) {
  ASSERT_TRUE(signIn());
  pickTab(0);
  waitForList(allList());
  const auto shown = idsOf(*allList());
  ASSERT_FALSE(shown.empty());
  setOnline(false);
  ASSERT_TRUE(allList()->refreshData());
  EXPECT_TRUE(waitForBox(CmsCourseTableViewController::kOffline));
  EXPECT_FALSE(allList()->isRefreshing());
  EXPECT_EQ(idsOf(*allList()), shown);
}

class ThrowingCourseService : public CourseService {
 public:
  using CourseService::CourseService;
  std::shared_ptr<Page> getAllCourseWithPage(const std::shared_ptr<Page>&) override {
    throw std::runtime_error("the store went away");
  }
  bool hasSelectedCourse(const std::optional<std::string>&) override { throw std::runtime_error("the store went away"); }
};

// Faults caught: a refresh, load-more or course open whose work throws that leaves its spinner turning
// (or the list refusing further opens), says nothing, or loses the rows.
TEST_F(CmsCatalogueJourneyTest, WorkThatThrowsEndsAsAFailedCall) {
  serveGeneratedCatalogue(45, 5, "沟通");
  ASSERT_TRUE(signIn());
  pickTab(0);
  waitForList(allList());
  const auto shown = idsOf(*allList());
  ASSERT_EQ(shown.size(), 20u);
  const struct {
    const char* step;
    std::function<void(CmsAllTableViewController&)> start;
  } cases[] = {
      {"refresh", [](CmsAllTableViewController& list) { ASSERT_TRUE(list.refreshData()); }},
      {"load more", [](CmsAllTableViewController& list) { ASSERT_TRUE(list.loadMore()); }},
      {"open", [&](CmsAllTableViewController& list) { tapRow(*list.tableView(), 0); }},
  };
  auto list = allList();
  list->courseService = std::make_shared<ThrowingCourseService>(list->courseService->delegate());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    ASSERT_TRUE(loop->runUntilTrue([&] { return !boxText(); }, 120));
    // A tap runs the loop, so the failure may be back before it returns; the box says it came.
    c.start(*list);
    waitForList(list);
    EXPECT_FALSE(list->isRefreshing() || list->isLoadingMore() || list->isOpeningCourse());
    EXPECT_TRUE(waitForBox(CmsAllTableViewController::kLoadFailed));
    EXPECT_EQ(idsOf(*list), shown);
    EXPECT_EQ(tabStack(0)->viewControllers().size(), 1u);
  }
}

// Faults caught: the categories pushed while offline, or without the side menu locked.
TEST_F(CmsCatalogueJourneyTest, CategoriesOnlyOnline) {
  ASSERT_TRUE(signIn());
  pickTab(0);
  setOnline(false);
  cms->allCourseViewController->rightBtnPressed();
  EXPECT_TRUE(waitForBox(CmsCourseTableViewController::kOffline));
  EXPECT_EQ(tabStack(0)->viewControllers().size(), 1u);
  setOnline(true);
  cms->allCourseViewController->rightBtnPressed();
  settle();
  EXPECT_EQ(tabStack(0)->topViewController()->className(), "CmsCategoryViewController");
  EXPECT_FALSE(deck()->isEnabled());
}

}  // namespace cms_catalogue_journey_test

}  // namespace app
