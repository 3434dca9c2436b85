// A learner's day with the stand-in cut off and then reachable again, its data kept: signed in
// offline on a working link, the app is offline everywhere (a held course opens and its downloaded
// unit plays), and once the server answers again the study made offline reaches it at the next sync.

#include <gtest/gtest.h>

#include <algorithm>

#include "app/controller/cmn/ScreenErrors.h"
#include "app/controller/cms/browse/CmsAllTableViewController.h"
#include "app/controller/cms/browse/CmsCourseTableViewController.h"
#include "app/journey/JourneyScreen.h"
#include "app/service/cms/CourseService.h"
#include "app/service/cms/CourseSyncService.h"
#include "core/util/CommonUtil.h"
#include "platform/ui/views/TableView.h"
#include "tests/app/journey/LearnerJourneyTest.h"
#include "tests/app/support/RefusingPort.h"

namespace app {

namespace offline_day_journey_test {

constexpr char kRecordSyncPath[] = "/v1/els/phonecoursestudyrecord/sync";
constexpr char kHeldCourse[] = "CRS-001";
constexpr char kHeldCourseTitle[] = "高效沟通的艺术";
constexpr char kDownloadedUnit[] = "SCO-001-03";
constexpr long kDownloadedUnitRow = 3;

class OfflineDayJourneyTest : public LearnerJourneyTest {
 protected:
  OfflineDayJourneyTest() : LearnerJourneyTest(pf::Screen::Profile::Phone) {}

  static void pointAt(const std::string& host) {
    ServiceConfiguration configuration = *ServiceManager::configuration();
    configuration.baseUrl = host;
    ServiceManager::initConfiguration(configuration);
  }
  static int unitPosition() {
    auto course = CourseService().getCourseViewInfoWithCourseID(kHeldCourse);
    if (!course) return -1;
    for (const auto& unit : course->scoInfoList)
      if (unit->scoId == kDownloadedUnit) return unit->currentPosition;
    return -1;
  }
  std::string topClass() const {
    auto top = journey->topScreen();
    return top ? top->className() : "nothing";
  }
  // Whether the screen on top is of the class or shows inside one.
  bool showing(const std::string& className) const {
    for (auto shown = journey->topScreen(); shown; shown = shown->parentViewController())
      if (shown->className() == className) return true;
    return false;
  }
  static std::shared_ptr<pf::TableView> tableIn(const std::shared_ptr<pf::View>& view, long minRows) {
    if (!view || view->isHidden()) return nullptr;
    if (auto table = std::dynamic_pointer_cast<pf::TableView>(view); table && table->numberOfRowsInSection(0) >= minRows)
      return table;
    for (const auto& sub : view->subviews())
      if (auto table = tableIn(sub, minRows)) return table;
    return nullptr;
  }
  static bool told(const std::vector<std::string>& messages, const std::string& text) {
    return std::find(messages.begin(), messages.end(), text) != messages.end();
  }
  bool recordDelivered(size_t since, int position) const {
    const auto calls = server->calls(kRecordSyncPath);
    for (size_t i = since; i < calls.size(); ++i)
      for (const auto& [name, value] : calls[i].parameters)
        if (value.find(kDownloadedUnit) != std::string::npos &&
            value.find(std::to_string(position)) != std::string::npos)
          return true;
    return false;
  }
};

// Faults caught: an offline sign-in that is offline only at sign-in (the permission check of a held
// course failing on the cut-off server and read as a refusal, the catalogue's load failing behind
// the offline notice), study made offline that never reaches the server once it answers again.
TEST_F(OfflineDayJourneyTest, CoursesOpenOfflineAndTheStudyArrivesOnceTheServerAnswers) {
  walk("sign-in");
  walk("play-unit");
  walk("download-unit");
  ASSERT_FALSE(HasFailure());

  const RefusingPort refusing;
  ASSERT_FALSE(refusing.host().empty());
  pointAt(refusing.host());
  ScreenErrors::backToLoginViewController();
  settle();
  JourneyScreen screen(window);
  auto login = std::dynamic_pointer_cast<LoginViewController>(root->viewControllers().front());
  ASSERT_TRUE(login);
  fill(*login, "demo", "learner", "learner123");
  tapView(login->loginBtn.lock());
  ASSERT_TRUE(deck()) << "the offline sign-in did not reach the modules";
  EXPECT_FALSE(CommonUtil::isOnline()) << "the link is up, but the server is out of reach";
  // The learner reads the notice before he goes on.
  screen.wait(3);

  ASSERT_TRUE(screen.tapText(kHeldCourseTitle));
  screen.wait(2);
  ASSERT_TRUE(showing("CmsDetailViewController")) << "the held course did not open offline: " << topClass();
  ASSERT_TRUE(screen.tapText("学习"));
  screen.wait(1);
  auto units = tableIn(journey->topScreen()->view(), kDownloadedUnitRow + 1);
  ASSERT_TRUE(units && screen.tapRow(*units, kDownloadedUnitRow));
  screen.wait(2);
  EXPECT_NE(topClass().find("MediaPlayerViewController"), std::string::npos) << "the unit opened " << topClass();
  const int before = unitPosition();
  screen.wait(20);
  screen.tap(journey->topScreen()->view());
  ASSERT_TRUE(screen.tapText("返回"));
  screen.wait(2);
  const int studied = unitPosition();
  EXPECT_GT(studied, before) << "the downloaded unit did not play offline";
  ASSERT_TRUE(screen.tapText("返回"));
  screen.wait(1);
  ASSERT_TRUE(screen.tapText("全部课程"));
  screen.wait(3);

  const auto offline = screen.takeMessages();
  EXPECT_TRUE(told(offline, LoginViewController::kWorkingOffline));
  for (const char* wrong : {CmsCourseTableViewController::kRestricted, CmsAllTableViewController::kLoadFailed})
    EXPECT_FALSE(told(offline, wrong)) << wrong << " while offline";

  pointAt(server->host());
  const size_t syncsBefore = server->calls(kRecordSyncPath).size();
  CourseSyncService(delegate).syncCourseInfoAndStudyRecord();
  settle();
  EXPECT_TRUE(CommonUtil::isOnline()) << "the server answered, yet the app stays offline";
  EXPECT_TRUE(recordDelivered(syncsBefore, studied)) << "the study made offline never reached the server";
}

}  // namespace offline_day_journey_test

}  // namespace app
