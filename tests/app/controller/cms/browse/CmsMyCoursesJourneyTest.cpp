// The learner's own courses against the demo stand-in: the module opens on them, they synchronise
// once per sign-in and on every pull, the rows show progress, and a course opens into its detail by
// the learner's rule while the side menu stays locked.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>

#include "app/controller/cms/browse/CmsMyCell.h"
#include "app/controller/cms/detail/CmsDetailViewController.h"
#include "app/service/cmn/CommonService.h"
#include "app/service/cms/CourseSyncService.h"
#include "core/open/ServiceManager.h"
#include "platform/ui/controls/RefreshControl.h"
#include "platform/ui/controls/TabBar.h"
#include "platform/ui/events/TouchInjector.h"
#include "platform/ui/views/ActivityIndicatorView.h"
#include "platform/ui/views/ImageView.h"
#include "tests/app/controller/cms/browse/CmsBrowseJourneyTest.h"
#include "tests/app/support/RefusingPort.h"
#include "tests/support/HeldAnswer.h"
#include "tools/devserver/Answers.h"

namespace app {

namespace cms_my_courses_journey_test {

class CmsMyCoursesJourneyTest : public CmsBrowseJourneyTest {};

// Faults caught: a sync on every appearance (or none at all), the module opening on another tab, the
// catalogue not loading until its tab is shown, a title without the count.
TEST_F(CmsMyCoursesJourneyTest, OpensOnMyCoursesSyncedOnceAndNotAgainOnReturn) {
  ASSERT_TRUE(signIn());
  EXPECT_EQ(cms->tabBarCon->selectedIndex(), 1u);
  EXPECT_EQ(cms->currentItem, 1u);
  EXPECT_EQ(callsTo(kSyncCoursePath), 1u);
  EXPECT_EQ(callsTo(kSyncRecordPath), 1u);
  EXPECT_GE(callsTo(kCataloguePath), 1u) << "the catalogue tab loads while my courses show";
  EXPECT_EQ(titleOf(*cms->myCourseViewController), "我的课程(3)");
  EXPECT_EQ(idsOf(*myList()), (std::vector<std::string>{"CRS-004", "CRS-001", "CRS-007"}));

  pickTab(0);
  EXPECT_EQ(cms->currentItem, 0u);
  pickTab(1);
  waitForList(myList());
  EXPECT_EQ(callsTo(kSyncCoursePath), 1u) << "coming back reads the local rows only";
  EXPECT_EQ(titleOf(*cms->myCourseViewController), "我的课程(3)");

  myList()->refreshData();
  waitForList(myList());
  EXPECT_EQ(callsTo(kSyncCoursePath), 2u) << "a pull synchronises";
  EXPECT_EQ(callsTo(kSyncRecordPath), 2u);
}

// Faults caught: one pull synchronising again on every move past the height once the first sync has
// ended (a dozen syncs for one pull); a pull that draws nothing while the finger holds the list down
// (no arrow, no text) or a refresh without its spinner and text.
TEST_F(CmsMyCoursesJourneyTest, OnePullSynchronisesOnceAndShowsItsState) {
  ASSERT_TRUE(signIn());
  // The pull's sync is held at the stand-in until the refresh under way has been looked at: answered
  // at once, the whole sync could end within the pull's last turns on a loaded machine.
  pf_test::HeldAnswer held;
  auto heldSyncs = std::make_shared<std::atomic<int>>(0);
  server->planFaults(kSyncCoursePath, {[hold = held.hold(), heldSyncs](devserver::Exchange& exchange) {
                       ++*heldSyncs;
                       hold.wait();
                       exchange.respond(200, R"({"addList":[],"deleteList":[],"updateList":[]})",
                                        {{"Content-Type", "application/json"}});
                     }});
  auto list = myList();
  auto control = list->refreshControl();
  ASSERT_TRUE(control);
  const size_t before = callsTo(kSyncCoursePath);
  const pf::Rect frame = list->tableView()->convertRectToView(list->tableView()->bounds(), nullptr);
  const pf::Point from{frame.midX(), frame.minY() + 10};
  pf::TouchInjector fingers(window);
  // The content follows half the finger's way past the top. The held sync holds the virtual clock:
  // each step lets the screen's own work run and goes on, the clock where it stands.
  auto pullTo = [&](double pull) {
    for (int step = 1; step <= 10; ++step) {
      loop->runUntil(pf::Clock::now() + 0.02);
      fingers.move(0, {from.x, from.y + 2 * pull * step / 10});
    }
    loop->runUntil(pf::Clock::now() + 0.1);
  };
  // Grey marks (the arrow, the text) the control draws in its own band of the window.
  auto greyMarks = [&] {
    pf::HeadlessHost host(window);
    host.render();
    writeSnapshot(host, "pull_to_refresh_" + std::to_string(control->isRefreshing()) + ".png");
    const pf::Rect band = control->convertRectToView(control->bounds(), nullptr);
    int marks = 0;
    for (double y = std::max(0.0, band.minY()); y < band.maxY(); y += 1)
      for (double x = band.minX(); x < band.maxX(); x += 1) {
        const pf::Pixel pixel = host.pixelAt({x, y});
        if (std::abs(pixel.red - 128) < 40 && std::abs(pixel.green - 128) < 40 && std::abs(pixel.blue - 128) < 40) ++marks;
      }
    return marks;
  };
  fingers.press(0, from);
  pullTo(45);
  EXPECT_FALSE(control->isRefreshing());
  EXPECT_GT(control->arrowProgress(), 0.3);
  EXPECT_LT(control->arrowProgress(), 1);
  EXPECT_EQ(control->attributedTitle(), BaseTableViewController::kPullToRefresh);
  EXPECT_GT(greyMarks(), 40) << "the arrow and the text are drawn while pulling";

  pullTo(80);
  EXPECT_TRUE(control->isRefreshing());
  EXPECT_TRUE(control->spinner()->isAnimating());
  EXPECT_EQ(control->attributedTitle(), BaseTableViewController::kRefreshing);
  EXPECT_GT(greyMarks(), 40) << "the spinner and the text are drawn while refreshing";
  // The sync reaches the stand-in from a worker, which posts nothing to the loop: a look every 50 ms,
  // for a minute at most.
  for (int looks = 0; looks < 1200 && held.arrived() == 0; ++looks)
    loop->runUntilTrue([&] { return held.arrived() > 0; }, 0.05);
  ASSERT_EQ(held.arrived(), 1) << "the pull's sync reached the stand-in";
  // The sync ends while the finger still holds the content down past the height and moves on.
  held.open();
  ASSERT_TRUE(waitFor([&] { return !list->isRefreshing(); })) << "the refresh ends with its sync";
  for (double pull : {90, 85, 95, 100}) pullTo(pull);
  fingers.lift(0);
  waitForList(list);
  JourneyDriver::settle(2);
  EXPECT_EQ(callsTo(kSyncCoursePath) - before + *heldSyncs, 1u) << "one pull, one sync";
  EXPECT_EQ(held.held(), 1) << "the sync was held while the refresh was looked at";
  EXPECT_FALSE(control->isRefreshing());
  EXPECT_EQ(control->attributedTitle(), BaseTableViewController::kPullToRefresh);
}

// Faults caught: the tab bar or the shown tab's first screen still taking touches under the open
// menu, or staying dead after it closed; the menu opening by a drag over an opened course.
TEST_F(CmsMyCoursesJourneyTest, TheMenuMakesTheTabsInertAndAnOpenCourseLocksIt) {
  ASSERT_TRUE(signIn());
  deck()->openLeftView(false);
  settle();
  EXPECT_FALSE(cms->tabBarCon->tabBar()->isUserInteractionEnabled());
  EXPECT_FALSE(cms->myCourseViewController->view()->isUserInteractionEnabled());
  EXPECT_TRUE(cms->allCourseViewController->view()->isUserInteractionEnabled()) << "only the shown tab";
  deck()->closeLeftView(false);
  settle();
  EXPECT_TRUE(cms->tabBarCon->tabBar()->isUserInteractionEnabled());
  EXPECT_TRUE(cms->myCourseViewController->view()->isUserInteractionEnabled());

  openCourse(myList(), "CRS-001");
  settle();
  auto detail = std::dynamic_pointer_cast<CmsDetailViewController>(tabStack(1)->topViewController());
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->viewType, CmsDetailViewController::kViewTypeMyCourses);
  EXPECT_TRUE(detail->hidesBottomBarWhenPushed());
  EXPECT_FALSE(detail->courseViewInfo()->scoInfoList.empty());
  EXPECT_FALSE(deck()->isEnabled());
  pf::HeadlessHost(window).drag({{2, 240}, {60, 240}, {200, 240}}, 0.3);
  settle();
  EXPECT_FALSE(deck()->isSideOpen(DeckSide::Left)) << "an edge drag over the course";

  tabStack(1)->popViewControllerAnimated(false);
  settle();
  EXPECT_TRUE(deck()->isEnabled()) << "back on the tab's first screen";
}

// Faults caught: a refused course opened, the permission asked of a course that never opens on a
// phone, the permission asked offline, a course without units opened.
TEST_F(CmsMyCoursesJourneyTest, TheLearnersOpenRule) {
  ASSERT_TRUE(signIn());
  const size_t purviewCalls = callsTo(kPurviewPath);
  openCourse(myList(), "CRS-007");  // SCORM12
  EXPECT_TRUE(waitForBox(CmsCourseTableViewController::kNotForMobile));
  EXPECT_EQ(callsTo(kPurviewPath), purviewCalls) << "a desktop course never reaches the check";
  EXPECT_EQ(tabStack(1)->viewControllers().size(), 1u);

  server->planFaults(kPurviewPath, {devserver::answers::text(200, "false")});
  openCourse(myList(), "CRS-004");
  EXPECT_TRUE(waitForBox(CmsCourseTableViewController::kRestricted)) << "online, the server's refusal shows";
  EXPECT_EQ(tabStack(1)->viewControllers().size(), 1u) << "a refused course opened";

  setOnline(false);
  openCourse(myList(), "CRS-004");
  settle();
  EXPECT_EQ(callsTo(kPurviewPath), purviewCalls) << "offline the check is skipped";
  EXPECT_TRUE(std::dynamic_pointer_cast<CmsDetailViewController>(tabStack(1)->topViewController()));
  EXPECT_EQ(idsOf(*myList()).front(), "CRS-004");
}

// Faults caught: a permission check the server never answered (it went away after an online sign-in)
// told as a refusal ("该课程已受限！" after "无法连接服务器！"), and such a course opened anyway.
TEST_F(CmsMyCoursesJourneyTest, APermissionCheckWithoutAnAnswerSaysOnlyThatTheServerIsOutOfReach) {
  ASSERT_TRUE(signIn());
  const RefusingPort refusing;
  ASSERT_FALSE(refusing.host().empty());
  ServiceConfiguration configuration = *ServiceManager::configuration();
  configuration.baseUrl = refusing.host();
  ServiceManager::initConfiguration(configuration);
  const struct {
    const char* name;
    size_t tab;
    std::function<std::shared_ptr<CmsCourseTableViewController>()> list;
    const char* courseId;
  } cases[] = {
      {"my courses", 1, [this] { return myList(); }, "CRS-004"},
      {"catalogue, a course he holds", 0, [this] { return allList(); }, "CRS-001"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pickTab(c.tab);
    auto list = c.list();
    ASSERT_TRUE(list);
    const size_t stacked = tabStack(c.tab)->viewControllers().size();
    openCourse(list, c.courseId);
    EXPECT_TRUE(waitForBox("无法连接服务器！"));
    EXPECT_FALSE(waitForBox(CmsCourseTableViewController::kRestricted, 4)) << "no answer is no refusal";
    EXPECT_EQ(tabStack(c.tab)->viewControllers().size(), stacked) << "opened without its check";
  }
}

// Faults caught: an offline pull leaving the spinner on or an offline sign-in showing nothing, and a
// failed sync hiding the local rows or showing no message.
TEST_F(CmsMyCoursesJourneyTest, OfflineAndFailedSyncsStillShowTheLocalRows) {
  ASSERT_TRUE(signIn());
  setOnline(false);
  myList()->resourceArr.reset();
  myList()->refreshData();
  EXPECT_TRUE(waitForBox(CmsCourseTableViewController::kOffline));
  EXPECT_FALSE(myList()->isRefreshing());
  EXPECT_EQ(idsOf(*myList()).size(), 3u) << "read from the device";

  setOnline(true);
  server->planFaults(kSyncCoursePath, {devserver::answers::text(500, "down")});
  server->planFaults(kSyncRecordPath, {devserver::answers::text(500, "down")});
  myList()->refreshData();
  EXPECT_TRUE(waitForBox(CmsMyTableViewController::kSyncFailed));
  waitForList(myList());
  EXPECT_EQ(idsOf(*myList()).size(), 3u);
}

class ThrowingSync : public CourseSyncService {
 public:
  using CourseSyncService::CourseSyncService;
  void syncCourseInfoAndStudyRecord() override { throw std::runtime_error("the store went away"); }
};

// Faults caught: a sync that throws leaving the spinner on for good, saying nothing, or hiding the
// local rows.
TEST_F(CmsMyCoursesJourneyTest, ASyncThatThrowsEndsAsAFailedOne) {
  ASSERT_TRUE(signIn());
  auto list = myList();
  list->courseSyncService = std::make_shared<ThrowingSync>(list->courseSyncService->delegate());
  list->resourceArr.reset();
  list->willBeginRefreshData();
  ASSERT_TRUE(list->refreshData());
  EXPECT_TRUE(list->refreshControl()->isRefreshing());
  EXPECT_TRUE(waitForBox(CmsMyTableViewController::kSyncFailed));
  waitForList(list);
  EXPECT_FALSE(list->refreshControl()->isRefreshing());
  EXPECT_EQ(idsOf(*list).size(), 3u);
}

// Faults caught: a spinner that never ends when the list shows during a sync started elsewhere, and
// rows not read once that sync is over.
TEST_F(CmsMyCoursesJourneyTest, ASyncStartedElsewhereEndsTheSpinnerWhenItIsOver) {
  ASSERT_TRUE(signIn());
  pickTab(0);
  // The other sync's first call goes unanswered until the spinner has been seen, then fails.
  auto seen = std::make_shared<std::atomic<bool>>(false);
  server->planFaults(kSyncCoursePath, {[seen](devserver::Exchange& exchange) {
                       while (!*seen && exchange.pause(0.01)) {
                       }
                       exchange.reset();
                     }});
  std::thread elsewhere([] { CourseSyncService().syncCourseInfoAndStudyRecord(); });
  for (int i = 0; i < 6000 && !CourseSyncService::isSyncCourse(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  myList()->resourceArr.reset();
  // The other sync's request holds the virtual clock, so the tab is waited for, not settled into.
  cms->tabBarCon->tabTapped(1);
  const auto spinning = [&] { return myList()->refreshControl() && myList()->refreshControl()->isRefreshing(); };
  EXPECT_TRUE(waitFor(spinning)) << "the spinner shows while the other sync runs";
  auto spinner = myList()->refreshControl();
  ASSERT_TRUE(spinner);
  *seen = true;
  // The other sync takes real time; the list's watch runs on the virtual clock meanwhile.
  const auto over = [&] { return !spinner->isRefreshing() && idsOf(*myList()).size() == 3; };
  for (int i = 0; i < 1200 && !over(); ++i) {
    JourneyDriver::settle(0.5);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(over()) << "the spinner ends and the rows are read once the sync is over";
  elsewhere.join();
}

// Faults caught: rounding where digits are cut, the completed mark at exactly 99, a reused row
// keeping the last cover, lecturer or tag.
TEST_F(CmsMyCoursesJourneyTest, RowsShowProgressMarkLecturerAndTag) {
  auto cell = std::dynamic_pointer_cast<CmsMyCell>(ViewUtil::viewFromNibOfClass(CmsMyCell::kClassName));
  ASSERT_TRUE(cell);
  struct Case {
    float rate;
    const char* shown;
    bool marked;
  };
  const Case cases[] = {{85.5f, "85.50%", false}, {99.5f, "99.50%", true}, {99, "99.00%", false}, {100, "100.00%", true}};
  CourseViewInfo course;
  course.courseTitle = "标题";
  course.coursePeriod = 2.96;
  course.score = 1.05;
  course.teacher = "王晓明";
  course.courseStudyType = "MUST";
  course.coverPath = server->url("/media/cms/cover/CRS-001.png");
  for (const auto& c : cases) {
    course.studyRate = c.rate;
    cell->fillWithCourse(course);
    EXPECT_EQ(cell->scheduleLabel.lock()->text(), c.shown);
    EXPECT_EQ(!cell->completeImgView.lock()->isHidden(), c.marked) << c.rate;
  }
  EXPECT_EQ(cell->periodLabel.lock()->text(), "2.9小时");
  EXPECT_EQ(cell->gradeLabel.lock()->text(), "1.0学分");
  EXPECT_EQ(cell->learningTypeLabel.lock()->text(), "必修");
  EXPECT_FALSE(cell->learningTypeImageView.lock()->isHidden());
  const double shownX = cell->categoryTitle.lock()->frame().minX();

  course.teacher = "";
  course.coverPath.reset();
  course.courseStudyType = "OTHER";
  cell->fillWithCourse(course);
  EXPECT_EQ(cell->teacherLabel.lock()->text(), "暂无");
  EXPECT_TRUE(cell->learningTypeImageView.lock()->isHidden());
  EXPECT_EQ(cell->categoryTitle.lock()->frame().minX(), cell->learningTypeImageView.lock()->frame().minX());
  EXPECT_LT(cell->categoryTitle.lock()->frame().minX(), shownX);
  EXPECT_EQ(cell->teacherTitle.lock()->frame().minX(), cell->categoryTitle.lock()->frame().minX());
  EXPECT_EQ(cell->categoryLabel.lock()->frame().minX(), cell->categoryTitle.lock()->frame().maxX());
  EXPECT_EQ(cell->courseImage.lock()->image(),
            pf::Image::named(CmsCourseCell::kPlaceholderImage, pf::Screen::mainScreen().scale()));
}

}  // namespace cms_my_courses_journey_test

}  // namespace app
