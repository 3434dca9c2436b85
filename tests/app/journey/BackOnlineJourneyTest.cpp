// A learner signed in offline on a working link, the stand-in cut off and then back: the sign-in says
// so once, and a pull on any list tries the server (when it answers the app is online again and the
// list shows the server's rows), says the server cannot be reached while it cannot, and says the
// network is down, without a call, where the device has no link. So does each screen's own call the
// learner asks for: the categories, the blog's editors, detail and user page, the recommendations and
// the course search.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "app/controller/blg/detail/BlgCommentEditViewController.h"
#include "app/controller/blg/detail/BlgDetailViewController.h"
#include "app/controller/blg/detail/BlgForwardEditViewController.h"
#include "app/controller/blg/detail/WriteBlogViewController.h"
#include "app/controller/blg/feeds/BlgUserInfoViewController.h"
#include "app/controller/cmn/AppNavigatorViewController.h"
#include "app/controller/cmn/BaseTableViewController.h"
#include "app/controller/cmn/ScreenErrors.h"
#include "app/controller/cms/browse/CmsSearchResultTableViewController.h"
#include "app/controller/cms/browse/CmsSearchViewController.h"
#include "app/controller/cms/detail/CmsRecommandViewController.h"
#include "app/journey/JourneyScreen.h"
#include "app/model/blg/Blog.h"
#include "app/util/ViewUtil.h"
#include "core/util/CommonUtil.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/controls/BarButtonItem.h"
#include "platform/ui/controls/NavigationItem.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/controls/TabBar.h"
#include "platform/ui/textinput/TextView.h"
#include "platform/ui/views/Label.h"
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
    if (auto side = std::dynamic_pointer_cast<PanelDeckController>(from))
      next.push_back(side->centerController());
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
    const auto at =
        std::find_if(rows.begin(), rows.end(), [&](const auto& app) { return app->appName == list.menuRow; });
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
    screen.drag({frame.midX(), frame.minY() + 10},
                {frame.midX(), frame.minY() + std::min(300.0, frame.height() - 10)});
    EXPECT_TRUE(screen.waitFor([&] { return !list.isRefreshing(); }));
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
      {"catalogue", "我的课程", "全部课程", "CmsAllTableViewController",
       "/v1/lcms/courseinfo/loadCourseInfoList"},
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

// Faults caught: back online after a pull elsewhere, the catalogue loaded at the offline sign-in
// showing "暂无数据" until the learner pulls it.
TEST_F(BackOnlineJourneyTest, BackOnlineTheCatalogueLoadsWhenItShows) {
  const PulledList mine{"my courses", "我的课程", nullptr, "CmsMyTableViewController", nullptr};
  constexpr char kCataloguePath[] = "/v1/lcms/courseinfo/loadCourseInfoList";
  JourneyScreen screen(window);
  const RefusingPort refusing;
  ASSERT_FALSE(refusing.host().empty());
  pointAt(server->host());
  signInAgain(screen);
  pointAt(refusing.host());
  signInAgain(screen);
  ASSERT_FALSE(CommonUtil::isOnline());
  auto list = open(screen, mine);
  ASSERT_TRUE(list) << "the list did not show offline";
  auto catalogue =
      std::dynamic_pointer_cast<BaseTableViewController>(findFrom(root, "CmsAllTableViewController"));
  ASSERT_TRUE(catalogue) << "the catalogue is made with the module";
  ASSERT_EQ(rowsOf(*catalogue), 0) << "offline the catalogue has nothing";

  pointAt(server->host());
  pull(screen, *list);
  ASSERT_TRUE(CommonUtil::isOnline());
  const size_t calls = server->calls(kCataloguePath).size();
  ASSERT_TRUE(screen.tapText("全部课程"));
  settle();
  ASSERT_TRUE(screen.waitFor([&] { return !catalogue->isRefreshing(); }));
  EXPECT_EQ(server->calls(kCataloguePath).size(), calls + 1) << "the catalogue asked the server once";
  EXPECT_GT(rowsOf(*catalogue), 0) << "the catalogue stays empty until pulled";
}

// A call of a screen the learner asks for: the list whose module the screen lives in, the screen, the
// learner's act on it, the call it makes and whether the screen shows the server's answer.
struct LearnerCall {
  const char* name;
  PulledList module;
  std::function<std::shared_ptr<pf::ViewController>(BaseTableViewController& list)> screenFrom;
  std::function<void(JourneyScreen&, pf::ViewController&)> act;
  const char* path;
  std::function<bool(pf::ViewController&, const std::vector<std::string>& boxes)> answered;
  // What the screen shows when the server is out of reach; none: only the box is checked.
  std::function<bool(pf::ViewController&)> shownWhenRefused = {};
};

class BackOnlineScreensTest : public BackOnlineJourneyTest {
 protected:
  // A screen of the class made from its interface file, pushed above the list.
  template <typename Screen>
  static std::shared_ptr<Screen> pushed(BaseTableViewController& list,
                                        const std::function<void(Screen&)>& set = {}) {
    auto screen =
        std::dynamic_pointer_cast<Screen>(ViewUtil::viewControllerFromNibOfClass(Screen::kClassName));
    if (!screen) return nullptr;
    if (set) set(*screen);
    screen->setHidesBottomBarWhenPushed(true);
    auto navigation = navigationOf(list);
    if (!navigation) return nullptr;
    navigation->pushViewController(screen, false);
    return screen;
  }
  static std::shared_ptr<pf::NavigationController> navigationOf(pf::ViewController& screen) {
    return screen.navigationController();
  }
  void tapRight(pf::ViewController& screen) {
    tapView(screen.navigationItem()->rightBarButtonItem()->customView());
  }
  void typeInto(const std::shared_ptr<pf::View>& field, const std::string& text) {
    tapView(field);
    pf::HeadlessHost(window).typeText(text);
  }
  // Acts and lets what it started end; answers the boxes it showed.
  std::vector<std::string> actOn(JourneyScreen& screen, const LearnerCall& c, pf::ViewController& target) {
    screen.takeMessages();
    c.act(screen, target);
    settle();
    screen.wait(3);
    return screen.takeMessages();
  }
  // Back to the screen, above anything the act pushed.
  void backTo(const std::shared_ptr<pf::ViewController>& target) {
    if (auto navigation = navigationOf(*target)) navigation->popToViewController(target, false);
    settle();
  }
};

// Faults caught: a screen back online that makes no call when the learner acts and says the network is
// down (the app offline until the settings' sync), a server still out of reach told as a network that
// is down, an act without a link that calls anyway.
TEST_F(BackOnlineScreensTest, TheLearnersCallTriesTheServerOnceTheLinkWorks) {
  const PulledList catalogue{"catalogue", "我的课程", "全部课程", "CmsAllTableViewController", nullptr};
  const PulledList blog{"blog", "微博", nullptr, "BlgAllTableViewController", nullptr};
  const auto found = [this](const char* className) {
    return [this, className](BaseTableViewController&) { return findFrom(root, className); };
  };
  const auto posted = [](pf::ViewController&, const std::vector<std::string>& boxes) {
    return told(boxes, "发布成功！");
  };
  const std::vector<LearnerCall> calls = {
      {"categories", catalogue, found("CmsAllViewController"),
       [this](JourneyScreen&, pf::ViewController& screen) { tapRight(screen); },
       "/v1/lcms/category/getCourseCategory",
       [](pf::ViewController& screen, const std::vector<std::string>&) {
         auto navigation = navigationOf(screen);
         return navigation && navigation->topViewController()->className() == "CmsCategoryViewController";
       }},
      {"new blog", blog, [](BaseTableViewController& list) { return pushed<WriteBlogViewController>(list); },
       [this](JourneyScreen&, pf::ViewController& screen) {
         auto& editor = dynamic_cast<WriteBlogViewController&>(screen);
         if (editor.blogText.lock()->text().empty()) typeInto(editor.blogText.lock(), "回来了");
         tapRight(editor);
       },
       "/v1/wb/blog/post", posted},
      {"comment", blog,
       [](BaseTableViewController& list) {
         return pushed<BlgCommentEditViewController>(list, [](auto& editor) { editor.blogID = "WB-003"; });
       },
       [this](JourneyScreen&, pf::ViewController& screen) {
         auto& editor = dynamic_cast<BlgCommentEditViewController&>(screen);
         if (editor.textView.lock()->text().empty()) typeInto(editor.textView.lock(), "写得好");
         tapRight(editor);
       },
       "/v1/wb/comment/comment", posted},
      {"repost", blog,
       [](BaseTableViewController& list) {
         return pushed<BlgForwardEditViewController>(list,
                                                     [](auto& editor) { editor.originBlgID = "WB-001"; });
       },
       [this](JourneyScreen&, pf::ViewController& screen) { tapRight(screen); }, "/v1/wb/blog/repost",
       posted},
      {"blog detail", blog,
       [](BaseTableViewController& list) {
         return pushed<BlgDetailViewController>(list, [](auto& detail) {
           detail.blog = std::make_shared<Blog>();
           detail.blog->blogId = "WB-001";
         });
       },
       [](JourneyScreen& screen, pf::ViewController& detail) {
         auto bar = dynamic_cast<BlgDetailViewController&>(detail).actionBar.lock();
         const pf::Rect slot =
             bar->convertRectToView(bar->rectForItemAtIndex(BlgDetailViewController::kRefreshTag), nullptr);
         pf::HeadlessHost(screen.window()).tap({slot.midX(), slot.midY()});
       },
       BlgDetailViewController::kGetUri,
       [](pf::ViewController& detail, const std::vector<std::string>&) {
         auto blogShown = dynamic_cast<BlgDetailViewController&>(detail).blog;
         return blogShown && !blogShown->content.value_or("").empty();
       }},
      {"blog user", blog,
       [](BaseTableViewController& list) { return pushed<BlgUserInfoViewController>(list); },
       [this](JourneyScreen&, pf::ViewController& screen) { tapRight(screen); },
       "/v1/wb/bloguser/getUserDetailById",
       [](pf::ViewController& screen, const std::vector<std::string>&) {
         auto name = dynamic_cast<BlgUserInfoViewController&>(screen).userName.lock();
         return name && !name->text().value_or("").empty();
       }},
      {"recommendations", catalogue, found("CmsAllViewController"),
       [](JourneyScreen&, pf::ViewController& screen) {
         auto featured = ViewUtil::viewControllerFromNibOfClass(CmsRecommandViewController::kClassName);
         navigationOf(screen)->pushViewController(std::dynamic_pointer_cast<pf::ViewController>(featured),
                                                  false);
       },
       CmsRecommandViewController::kPromotionsPath,
       [](pf::ViewController& screen, const std::vector<std::string>&) {
         auto featured =
             std::dynamic_pointer_cast<CmsRecommandViewController>(navigationOf(screen)->topViewController());
         return featured && !featured->resourceArr.empty();
       }},
      {"course search",
       {"search", "我的课程", "课程搜索", "CmsSearchResultTableViewController", nullptr},
       found("CmsSearchViewController"),
       [](JourneyScreen&, pf::ViewController& screen) {
         auto& search = dynamic_cast<CmsSearchViewController&>(screen);
         search.mainSearchBar.lock()->setText("沟通");
         search.searchBarSearchButtonClicked(*search.mainSearchBar.lock());
       },
       "/v1/lcms/courseinfo/loadCourseInfoList",
       [](pf::ViewController& screen, const std::vector<std::string>&) {
         auto results = dynamic_cast<CmsSearchViewController&>(screen).searchResultTableViewController.lock();
         return results && !results->isLocalResource && rowsOf(*results) > 0;
       },
       // The device's courses still answer, as they did offline before the server was tried.
       [](pf::ViewController& screen) {
         auto results = dynamic_cast<CmsSearchViewController&>(screen).searchResultTableViewController.lock();
         return results && results->isLocalResource && rowsOf(*results) > 0;
       }},
  };
  JourneyScreen screen(window);
  const RefusingPort refusing;
  ASSERT_FALSE(refusing.host().empty());
  for (const auto& c : calls) {
    SCOPED_TRACE(c.name);
    pointAt(server->host());
    signInAgain(screen);
    pointAt(refusing.host());
    signInAgain(screen);
    ASSERT_FALSE(CommonUtil::isOnline());
    auto list = open(screen, c.module);
    ASSERT_TRUE(list) << "the module did not show offline";
    auto target = c.screenFrom(*list);
    ASSERT_TRUE(target) << "the screen did not show";
    settle();

    // The server would answer: only the missing link keeps the call back.
    setOnline(false);
    pointAt(server->host());
    size_t made = server->calls(c.path).size();
    auto boxes = actOn(screen, c, *target);
    EXPECT_TRUE(told(boxes, kNoNetwork)) << "no link: " << joined(boxes);
    EXPECT_EQ(server->calls(c.path).size(), made) << "no link, no call";
    backTo(target);
    setOnline(true);
    pointAt(refusing.host());

    boxes = actOn(screen, c, *target);
    EXPECT_TRUE(told(boxes, kNoServer)) << "server down: " << joined(boxes);
    EXPECT_FALSE(told(boxes, kNoNetwork)) << "the link works";
    EXPECT_FALSE(CommonUtil::isOnline());
    if (c.shownWhenRefused) EXPECT_TRUE(c.shownWhenRefused(*target)) << "server down: what the device holds";
    backTo(target);

    pointAt(server->host());
    made = server->calls(c.path).size();
    boxes = actOn(screen, c, *target);
    EXPECT_EQ(server->calls(c.path).size(), made + 1) << "one call reaches the server";
    EXPECT_TRUE(CommonUtil::isOnline()) << "the server answered, offline mode ends";
    EXPECT_TRUE(c.answered(*target, boxes)) << "the server's answer shows: " << joined(boxes);
    EXPECT_FALSE(told(boxes, kNoNetwork)) << joined(boxes);
    EXPECT_FALSE(told(boxes, kNoServer)) << joined(boxes);
    backTo(target);
  }
}

}  // namespace back_online_journey_test

}  // namespace app
