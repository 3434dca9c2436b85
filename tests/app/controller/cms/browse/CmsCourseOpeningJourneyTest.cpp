// A course opened for the first time on the device asks the server for its units: a call that fails
// says why, in one box, and only a list the server really sent empty says the course has no units.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/controller/cmn/ScreenErrors.h"
#include "app/controller/cms/detail/CmsDetailViewController.h"
#include "app/controller/cms/detail/CmsRecommandViewController.h"
#include "app/model/cms/PopularizeResource.h"
#include "app/util/ViewUtil.h"
#include "core/db/VelkDBHelper.h"
#include "core/open/ServiceManager.h"
#include "platform/host/HeadlessHost.h"
#include "tests/app/controller/cms/browse/CmsBrowseJourneyTest.h"
#include "tests/app/support/RefusingPort.h"
#include "tools/devserver/Answers.h"

namespace app {

namespace cms_course_opening_journey_test {

constexpr char kUnitListPath[] = "/v1/lcms/courseinfo/getCourseScoList";

struct OpeningCourse {
  const char* name;
  size_t tab;
  const char* courseId;
};

// An online-package course the learner holds, opened from his courses, and a two-screen course of the
// catalogue he does not hold.
const OpeningCourse kCourses[] = {
    {"online package, my courses", 1, "CRS-004"},
    {"two-screen, catalogue", 0, "CRS-002"},
};

class CmsCourseOpeningJourneyTest : public CmsBrowseJourneyTest {
 protected:
  std::shared_ptr<CmsCourseTableViewController> listOf(const OpeningCourse& course) const {
    if (course.tab == 1) return myList();
    return allList();
  }

  // Taps the course's row as the first open on this device does (no units stored) and answers every
  // box that showed.
  std::vector<std::string> boxesOfOpening(const OpeningCourse& course, const std::string& snapshot = "") {
    forgetUnits(course.courseId);
    pickTab(course.tab);
    auto list = listOf(course);
    const long row = rowOf(*list, course.courseId);
    if (row < 0) {
      ADD_FAILURE() << course.courseId << " is not listed";
      return {};
    }
    return boxesOf([&] { tapRow(*list->tableView(), row); }, [&] { return list->isOpeningCourse(); },
                   snapshot);
  }
  static void forgetUnits(const std::string& courseId) {
    VelkDBHelper::instance()->executeUpdate("delete from course_sco where course_id = ?",
                                            {pf::Value(courseId)});
  }
  // Every box that showed from the start until the work ended and the boxes were quiet for a while; the
  // screen half a second after the work ended is pictured under the snapshot's name.
  std::vector<std::string> boxesOf(const std::function<void()>& start, const std::function<bool()>& busy,
                                   const std::string& snapshot = "") {
    EXPECT_TRUE(loop->runUntilTrue([&] { return !boxText(); }, 120));
    std::vector<std::string> seen;
    std::optional<std::string> last;
    const auto record = [&] {
      const auto now = boxText();
      if (now && now != last) seen.push_back(*now);
      last = now;
    };
    start();
    EXPECT_TRUE(loop->runUntilTrue([&] { return record(), !busy(); }, 120));
    // A second box would follow the first once it hid (1.5 s); a box shows far longer than a look.
    const double ended = pf::Clock::now();
    bool pictured = snapshot.empty();
    for (const double quiet = ended + 6; pf::Clock::now() < quiet; record()) {
      JourneyDriver::settle(0.1);
      // Once the first box has faded in.
      if (!pictured && pf::Clock::now() > ended + 0.5) {
        pf::HeadlessHost host(window);
        writeSnapshot(host, snapshot);
        pictured = true;
      }
    }
    return seen;
  }
};

// Faults caught: a unit list the server never gave told as a course without units ("该课程不支持移动端
// 学习" after an HTTP 500), a cut connection told twice (its cause, then "not for mobile" or "获取章节
// 失败！"), a failed call opening an empty course.
TEST_F(CmsCourseOpeningJourneyTest, AUnitListThatFailsSaysWhyInOneBox) {
  ASSERT_TRUE(signIn());
  using namespace devserver::answers;
  const RefusingPort refusing;
  ASSERT_FALSE(refusing.host().empty());
  const std::string served = ServiceManager::configuration()->baseUrl;
  const struct {
    const char* name;
    std::optional<devserver::Handler> fault;  // none: the server is not there
    const char* said;
  } failures[] = {
      {"500", text(500, "<html>down</html>", {{"Content-Type", "text/html"}}), "服务器响应错误！"},
      {"junk", text(200, "<html>sign in first</html>", {{"Content-Type", "text/html"}}), "请求数据出错！"},
      {"garbage", text(200, R"([{"scoId": "SCO-)", {{"Content-Type", "application/json;charset=UTF-8"}}),
       "请求数据出错！"},
      {"cut", resetMidBody(R"([{"scoId": "SCO-004-01", "scoName": "x"}])", 9), "无法连接服务器！"},
      {"refused", std::nullopt, "无法连接服务器！"},
  };
  for (const auto& course : kCourses) {
    for (const auto& failure : failures) {
      SCOPED_TRACE(std::string(course.name) + " with " + failure.name);
      ServiceConfiguration configuration = *ServiceManager::configuration();
      configuration.baseUrl = failure.fault ? served : refusing.host();
      ServiceManager::initConfiguration(configuration);
      if (failure.fault) server->planFaults(kUnitListPath, {*failure.fault});
      const size_t stacked = tabStack(course.tab)->viewControllers().size();
      const std::string snapshot =
          std::string("course-open-") + course.courseId + "-" + failure.name + ".png";
      EXPECT_EQ(boxesOfOpening(course, snapshot), std::vector<std::string>{failure.said});
      EXPECT_EQ(tabStack(course.tab)->viewControllers().size(), stacked) << "a course opened without units";
      server->clearFaultPlans();
    }
  }
  ServiceConfiguration configuration = *ServiceManager::configuration();
  configuration.baseUrl = served;
  ServiceManager::initConfiguration(configuration);
}

// Faults caught: an expired session while a course's units are listed told in a box of the failure's own
// words, the learner left on the courses signed in to nothing, instead of the sign-in road: the one box
// "登录信息失效，请重新登录!", then the login screen.
TEST_F(CmsCourseOpeningJourneyTest, AnExpiredSessionWhileTheUnitsAreListedTakesTheSignInRoad) {
  const auto expired = devserver::answers::text(
      200, R"([{"errorCode": "open.session.expired", "cause": "会话已过期，请重新登录！"}])",
      {{"Content-Type", "application/json;charset=UTF-8"}, {"hasException", "true"}});
  for (const auto& course : kCourses) {
    SCOPED_TRACE(course.name);
    ASSERT_TRUE(signIn());
    server->planFaults(kUnitListPath, {expired});
    EXPECT_EQ(boxesOfOpening(course), std::vector<std::string>{ScreenErrors::kSessionExpiredText});
    EXPECT_TRUE(waitFor([&] { return root->viewControllers().size() == 1; })) << "not back at the login screen";
    EXPECT_EQ(root->viewControllers().front()->className(), ScreenErrors::kLoginScreenClass);
    server->clearFaultPlans();
  }
}

// Faults caught: a list the server sent empty told as a failure, or the course opened without units;
// the message not by the course's standard.
TEST_F(CmsCourseOpeningJourneyTest, AnEmptyUnitListSaysWhatTheCoursesStandardSays) {
  ASSERT_TRUE(signIn());
  const char* said[] = {CmsCourseTableViewController::kNotForMobile, CmsCourseTableViewController::kNoUnits};
  for (size_t i = 0; i < std::size(kCourses); ++i) {
    SCOPED_TRACE(kCourses[i].name);
    server->planFaults(kUnitListPath, {devserver::answers::text(
                                          200, "[]", {{"Content-Type", "application/json;charset=UTF-8"}})});
    EXPECT_EQ(boxesOfOpening(kCourses[i], std::string("course-open-") + kCourses[i].courseId + "-empty.png"),
              std::vector<std::string>{said[i]});
    EXPECT_EQ(tabStack(kCourses[i].tab)->viewControllers().size(), 1u);
  }
}

// Faults caught: a promoted course whose unit list failed told twice (the failure, then "获取章节失败！"
// or "not for mobile").
TEST_F(CmsCourseOpeningJourneyTest, APromotedCourseWhoseUnitListFailsSaysWhyInOneBox) {
  ASSERT_TRUE(signIn());
  pickTab(0);
  auto featured = std::dynamic_pointer_cast<CmsRecommandViewController>(
      ViewUtil::viewControllerFromNibOfClass(CmsRecommandViewController::kClassName));
  ASSERT_TRUE(featured);
  tabStack(0)->pushViewController(featured, false);
  ASSERT_TRUE(waitFor([&] { return !featured->resourceArr.empty(); }));
  ASSERT_EQ(featured->resourceArr.front()->courseId, "CRS-004");
  using namespace devserver::answers;
  const struct {
    const char* name;
    devserver::Handler fault;
    const char* said;
  } failures[] = {
      {"500", text(500, "<html>down</html>", {{"Content-Type", "text/html"}}), "服务器响应错误！"},
      {"cut", resetMidBody(R"([{"scoId": "SCO-004-01", "scoName": "x"}])", 9), "无法连接服务器！"},
  };
  for (const auto& failure : failures) {
    SCOPED_TRACE(failure.name);
    forgetUnits("CRS-004");
    server->planFaults(kUnitListPath, {failure.fault});
    const size_t stacked = tabStack(0)->viewControllers().size();
    // The overlay over the tab's stack shows while the course is asked for.
    EXPECT_EQ(boxesOf([&] { featured->pressedBtnWithTag(0); },
                      [&] { return ProgressHUD::HUDForView(*tabStack(0)->view()) != nullptr; }),
              std::vector<std::string>{failure.said});
    EXPECT_EQ(tabStack(0)->viewControllers().size(), stacked) << "a course opened without units";
    server->clearFaultPlans();
  }
}

}  // namespace cms_course_opening_journey_test

}  // namespace app
