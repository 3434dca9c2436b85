// A learner signed in offline on a working link, the stand-in cut off and then back: the sign-in says
// so once, and a pull on any list tries the server (when it answers the app is online again and the
// list shows the server's rows), says the server cannot be reached while it cannot, and says the
// network is down, without a call, where the device has no link.

#include <gtest/gtest.h>

#include <algorithm>

#include "app/controller/cmn/AppNavigatorViewController.h"
#include "app/controller/cmn/BaseTableViewController.h"
#include "app/controller/cmn/ScreenErrors.h"
#include "app/journey/JourneyScreen.h"
#include "core/util/CommonUtil.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/views/TableView.h"
#include "tests/app/journey/LearnerJourneyTest.h"
#include "tests/app/support/RefusingPort.h"

namespace app {

namespace back_online_journey_test {

constexpr char kNoNetwork[] = "当前网络不可用";
constexpr char kNoServer[] = "无法连接服务器！";

// A list a learner pulls down, where it shows, and the call that fills it.
struct PulledList {
  const char* name;
  const char* menuRow;  // the module's row in the menu
  const char* tab;      // the tab to pick in the module, if any
  const char* listClass;
  const char* path;
};

class BackOnlineJourneyTest : public LearnerJourneyTest {
 protected:
  BackOnlineJourneyTest() : LearnerJourneyTest(pf::Screen::Profile::Phone) {}

  // The network is the fixture's own here (setOnline), not a journey's.
  void SetUp() override {
    LearnerJourneyTest::SetUp();
    journey.reset();
  }

  static void pointAt(const std::string& host) {
    ServiceConfiguration configuration = *ServiceManager::configuration();
    configuration.baseUrl = host;
    ServiceManager::initConfiguration(configuration);
  }
  // Back to the login screen and signed in again with the server the app now points at.
  void signInAgain(JourneyScreen& screen) {
    ScreenErrors::backToLoginViewController();
    settle();
    auto login = std::dynamic_pointer_cast<LoginViewController>(root->viewControllers().front());
    ASSERT_TRUE(login);
    fill(*login, "demo", "learner", "learner123");
    screen.takeMessages();
    tapView(login->loginBtn.lock());
    ASSERT_TRUE(deck()) << "the sign-in did not reach the modules";
  }
  static std::shared_ptr<pf::ViewController> findFrom(const std::shared_ptr<pf::ViewController>& from,
                                                      const std::string& className) {
    if (!from) return nullptr;
    if (from->className() == className) return from;
    std::vector<std::shared_ptr<pf::ViewController>> next = from->childViewControllers();
    if (auto side = std::dynamic_pointer_cast<PanelDeckController>(from)) next.push_back(side->centerController());
    if (auto stack = std::dynamic_pointer_cast<pf::NavigationController>(from))
      next.insert(next.end(), stack->viewControllers().begin(), stack->viewControllers().end());
    if (auto tabs = std::dynamic_pointer_cast<pf::TabBarController>(from))
      next.insert(next.end(), tabs->viewControllers().begin(), tabs->viewControllers().end());
    for (const auto& child : next)
      if (auto found = findFrom(child, className)) return found;
    return nullptr;
  }
  // Opens the list through the menu (and the module's tab) as the learner does; null when it did not show.
  std::shared_ptr<BaseTableViewController> open(JourneyScreen& screen, const PulledList& list) {
    auto side = deck();
    if (!side) return nullptr;
    side->openLeftView(false);
    settle();
    auto menu = std::dynamic_pointer_cast<AppNavigatorViewController>(side->leftController());
    if (!menu) return nullptr;
    const auto& rows = menu->resourceArr();
    const auto at = std::find_if(rows.begin(), rows.end(), [&](const auto& app) { return app->appName == list.menuRow; });
    if (at == rows.end() || !screen.tapRow(*menu->tableView, at - rows.begin())) return nullptr;
    settle();
    if (list.tab && !screen.tapText(list.tab)) return nullptr;
    settle();
    auto shown = std::dynamic_pointer_cast<BaseTableViewController>(findFrom(root, list.listClass));
    if (shown) screen.waitFor([&] { return !shown->isRefreshing(); });
    return shown;
  }
  // Pulls the list down past its refresh control and lets the refresh end; answers the boxes it showed.
  std::vector<std::string> pull(JourneyScreen& screen, BaseTableViewController& list) {
    screen.takeMessages();
    auto table = list.tableView();
    const pf::Rect frame = table->convertRectToView(table->bounds(), nullptr);
    screen.drag({frame.midX(), frame.minY() + 10}, {frame.midX(), frame.minY() + std::min(300.0, frame.height() - 10)});
    screen.waitFor([&] { return !list.isRefreshing(); });
    screen.wait(3);
    return screen.takeMessages();
  }
  static long rowsOf(BaseTableViewController& list) {
    auto table = list.tableView();
    return table->numberOfSections() > 0 ? table->numberOfRowsInSection(0) : 0;
  }
  static bool told(const std::vector<std::string>& messages, const std::string& text) {
    return std::find(messages.begin(), messages.end(), text) != messages.end();
  }
  static std::string joined(const std::vector<std::string>& messages) {
    std::string all;
    for (const auto& message : messages) all += "[" + message + "] ";
    return all;
  }
};

// Faults caught: a second box a moment after the offline one ("当前网络不可用" from a list loading
// behind it while the link works).
TEST_F(BackOnlineJourneyTest, AnOfflineSignInShowsOneBox) {
  JourneyScreen screen(window);
  signInAgain(screen);
  const RefusingPort refusing;
  ASSERT_FALSE(refusing.host().empty());
  pointAt(refusing.host());
  signInAgain(screen);
  ASSERT_FALSE(CommonUtil::isOnline());
  screen.wait(6);
  EXPECT_EQ(screen.takeMessages(), std::vector<std::string>{LoginViewController::kWorkingOffline});
}

// Faults caught: a pull back online that makes no call and says the network is down (the app offline
// until the settings' sync), a server still out of reach told as a network that is down or hiding the
// rows shown, a pull without a link that calls anyway.
TEST_F(BackOnlineJourneyTest, APullTriesTheServerOnceTheLinkWorks) {
  const PulledList lists[] = {
      {"my courses", "我的课程", nullptr, "CmsMyTableViewController", "/v1/lcms/courseinfo/syncCourse"},
      {"catalogue", "我的课程", "全部课程", "CmsAllTableViewController", "/v1/lcms/courseinfo/loadCourseInfoList"},
      {"exams", "我的考试", nullptr, "EmsAllTableViewController", "/v1/ems/exam/loadExamsAfter"},
      {"questions", "问答", nullptr, "AnsQuesViewController", "/v1/qa/question/loadQuestions"},
      {"blog", "微博", nullptr, "BlgAllTableViewController", "/v1/wb/blog/loadMyConcernBlogs"},
  };
  JourneyScreen screen(window);
  const RefusingPort refusing;
  ASSERT_FALSE(refusing.host().empty());
  for (const auto& c : lists) {
    SCOPED_TRACE(c.name);
    pointAt(server->host());
    signInAgain(screen);
    auto online = open(screen, c);
    ASSERT_TRUE(online) << "the list did not show";
    const long serverRows = rowsOf(*online);
    ASSERT_GT(serverRows, 0);

    pointAt(refusing.host());
    signInAgain(screen);
    ASSERT_FALSE(CommonUtil::isOnline());
    auto list = open(screen, c);
    ASSERT_TRUE(list) << "the list did not show offline";
    const long deviceRows = rowsOf(*list);

    // The server would answer: only the missing link keeps the call back.
    setOnline(false);
    pointAt(server->host());
    size_t calls = server->calls(c.path).size();
    auto boxes = pull(screen, *list);
    EXPECT_TRUE(told(boxes, kNoNetwork)) << "no link: " << joined(boxes);
    EXPECT_EQ(server->calls(c.path).size(), calls) << "no link, no call";
    EXPECT_EQ(rowsOf(*list), deviceRows);
    setOnline(true);
    pointAt(refusing.host());

    boxes = pull(screen, *list);
    EXPECT_TRUE(told(boxes, kNoServer)) << "server down: " << joined(boxes);
    EXPECT_FALSE(told(boxes, kNoNetwork)) << "the link works";
    EXPECT_EQ(rowsOf(*list), deviceRows) << "the rows shown are kept";
    EXPECT_FALSE(CommonUtil::isOnline());

    pointAt(server->host());
    calls = server->calls(c.path).size();
    boxes = pull(screen, *list);
    EXPECT_EQ(server->calls(c.path).size(), calls + 1) << "one call reaches the server";
    EXPECT_TRUE(CommonUtil::isOnline()) << "the server answered, offline mode ends";
    EXPECT_EQ(rowsOf(*list), serverRows) << "the server's rows";
    EXPECT_FALSE(told(boxes, kNoNetwork)) << joined(boxes);
    EXPECT_FALSE(told(boxes, kNoServer)) << joined(boxes);
  }
}

}  // namespace back_online_journey_test

}  // namespace app
