// The user's module menu over a scripted network: the rows replaced at each sign-in, the side menu
// with the square entry, the app square, the first screen and the root screens of the app codes.

#include "app/service/cmn/UserMobileAppService.h"

#include <gtest/gtest.h>

#include "app/util/ViewUtil.h"
#include "platform/runtime/ClassBuilder.h"
#include "tests/app/support/RemoteServiceSandbox.h"

namespace app {

namespace {

// A screen made from its interface file, and the navigation container around one.
class StandInScreen : public pf::Object {
  PF_OBJECT(StandInScreen, pf::Object)
  std::string nibName;
};
class StandInNavigation : public pf::Object {
  PF_OBJECT(StandInNavigation, pf::Object)
  pf::ObjectPtr root;
};

std::string nibOf(const pf::ObjectPtr& screen) {
  auto standIn = std::dynamic_pointer_cast<StandInScreen>(screen);
  return standIn ? standIn->nibName : "(not a screen)";
}

// One entry of the server's list.
std::string app(const std::string& code, bool ios, bool left, int leftOrder, bool square, int squareOrder,
                bool first = false, const std::string& type = "DEFAULT") {
  // Renders a bool as a JSON literal, without quotes.
  auto flag = [](bool b) { return b ? "true" : "false"; };
  // Builds one JSON object in which the code also forms the id and name: code "wb_user" gives
  // appId "id-wb_user" and appName "name-wb_user". Every entry carries a reminder of 4, and the
  // trailing defaults give an entry that is not marked as the first screen and is of type DEFAULT.
  return R"({"appId": "id-)" + code + R"(", "appCode": ")" + code + R"(", "appName": "name-)" + code +
         R"(", "appType": ")" + type + R"(", "iosApp": )" + flag(ios) + R"(, "leftMenu": )" + flag(left) +
         R"(, "leftMenuOrder": )" + std::to_string(leftOrder) + R"(, "appSquare": )" + flag(square) +
         R"(, "appSquareOrder": )" + std::to_string(squareOrder) + R"(, "existIndex": )" + flag(first) +
         R"(, "reminder": 4})";
}

// Lists the app codes in the order given, with "?" for an entry without one, so a whole ordering
// compares in one assertion.
std::vector<std::string> codes(const UserMobileAppService::Apps& apps) {
  std::vector<std::string> list;
  for (const auto& a : apps) list.push_back(a->appCode.value_or("?"));
  return list;
}

class UserMobileAppServiceTest : public RemoteServiceSandbox {
 protected:
  void SetUp() override {
    RemoteServiceSandbox::SetUp();
    // Each of these six screen names gets a factory that records the name it was asked for, so a
    // test can read back through nibOf which screen the service chose.
    for (const char* screen : {"CmsMainViewController", "BlgMainViewController", "AnsMainViewController",
                               "QsmAllViewController", "EmsAllViewController", "AppPlazaViewController"}) {
      ViewUtil::registerScreenClass(screen, [](const std::string& nibName) {
        auto made = std::make_shared<StandInScreen>();
        made->nibName = nibName;
        return made;
      });
    }
    ViewUtil::registerNavigationController([](const pf::ObjectPtr& root) {
      auto navigation = std::make_shared<StandInNavigation>();
      navigation->root = root;
      return navigation;
    });
    // The service reports through the sandbox's delegate, and U1 is signed in before each test so
    // that reads of the menu have a current user.
    service = std::make_unique<UserMobileAppService>(delegate);
    signInAs("U1");
  }
  void TearDown() override {
    // Clears the factories registered in SetUp so they do not carry into other tests.
    ViewUtil::resetScreenClasses();
    RemoteServiceSandbox::TearDown();
  }

  // Makes the given id the current user for everything that reads it through CommonService.
  static void signInAs(const std::string& userId) {
    auto user = std::make_shared<User>();
    user->userId = userId;
    CommonService().updateCurrentUser(user);
  }
  // The server answers this list of entries.
  void serverLists(const std::vector<std::string>& entries) {
    std::string body = "[";
    // Joins the entries with commas. The first goes in with none because the body is then just "["
    // of size 1, so {a, b} gives "[a,b]" and an empty list gives "[]".
    for (const auto& entry : entries) body += (body.size() > 1 ? "," : "") + entry;
    // Every request after this gets the same answer until it is replaced.
    transport->answerAll(FakeTransport::ok(body + "]"));
  }
  // Reads back one user's stored rows in insertion order, so the order the server listed can be
  // checked.
  static pf::Array storedRows(const std::string& userId) {
    return VelkDBHelper::instance()->queryForList(MobileApp::kClassName,
                                                  "select * from mobile_app where user_id = ? order by rowid",
                                                  {pf::Value(userId)});
  }

  std::unique_ptr<UserMobileAppService> service;
};

TEST_F(UserMobileAppServiceTest, ASecondSignInLeavesOnlyTheSecondListUnderFreshKeys) {
  serverLists({app("up_my_course", true, true, 1, false, 0), app("wb_user", true, true, 2, false, 0)});
  ASSERT_TRUE(service->saveAndUpdateUserMobileAppsWithUserID("U1"));
  // The platform goes to the server as a JSON string.
  EXPECT_EQ(sentParameters().at("platForm"), "\"IOS\"");
  std::set<std::string> firstKeys;
  // Keys of the first save, used to tell replaced rows from rows that were kept and updated.
  for (const auto& row : storedRows("U1")) firstKeys.insert(*row.objectAs<MobileApp>()->sid);

  // up_my_course comes again but in second place, so keeping or reusing its old row would show in
  // the order or in the key.
  serverLists({app("qa_wenda", true, true, 1, false, 0), app("up_my_course", true, true, 2, false, 0)});
  ASSERT_TRUE(service->saveAndUpdateUserMobileAppsWithUserID("U1"));
  const pf::Array rows = storedRows("U1");
  std::vector<std::string> stored;
  for (const auto& row : rows) {
    const auto entry = row.objectAs<MobileApp>();
    stored.push_back(*entry->appCode);
    EXPECT_EQ(entry->userId, "U1");
    EXPECT_EQ(entry->sid->size(), 32u);
    // No key of the first save survives: the second list is written as new rows once the old ones
    // are gone.
    EXPECT_FALSE(firstKeys.contains(*entry->sid));
  }
  EXPECT_EQ(stored, (std::vector<std::string>{"qa_wenda", "up_my_course"}));
}

TEST_F(UserMobileAppServiceTest, AnEmptyOrFailedListKeepsThePreviousMenu) {
  serverLists({app("up_my_course", true, true, 1, false, 0)});
  ASSERT_TRUE(service->saveAndUpdateUserMobileAppsWithUserID("U1"));
  serverLists({});
  // An empty list is reported as a failure and does not clear the stored menu, the same as the
  // failed connection below.
  EXPECT_FALSE(service->saveAndUpdateUserMobileAppsWithUserID("U1"));
  transport->answerAll(FakeTransport::failure(HttpRequestErrorCode::ConnectionFailure));
  EXPECT_FALSE(service->saveAndUpdateUserMobileAppsWithUserID("U1"));
  // The row of the first save is still the only one.
  EXPECT_EQ(storedRows("U1").size(), 1u);
}

TEST_F(UserMobileAppServiceTest, AFailedInsertRollsBackTheDeletionAndKeepsThePreviousMenu) {
  serverLists({app("up_my_course", true, true, 1, false, 0)});
  ASSERT_TRUE(service->saveAndUpdateUserMobileAppsWithUserID("U1"));
  // Any new row of this user now fails to insert.
  ASSERT_TRUE(VelkDBHelper::instance()->executeUpdate(
      "CREATE TRIGGER refuse_menu BEFORE INSERT ON mobile_app BEGIN SELECT RAISE(ABORT, 'full'); END"));
  // The save has to drop the old row and insert two new ones. The inserts abort, so the check
  // below shows the drop undone along with them.
  serverLists({app("wb_user", true, true, 1, false, 0), app("qa_wenda", true, true, 2, false, 0)});
  EXPECT_FALSE(service->saveAndUpdateUserMobileAppsWithUserID("U1"));
  const pf::Array rows = storedRows("U1");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows.front().objectAs<MobileApp>()->appCode, "up_my_course");
}

TEST_F(UserMobileAppServiceTest, SideMenuBySideOrderWithTheSquareEntryLastAndOnlyTheUsersRows) {
  serverLists({app("ems_my_exam", true, true, 3, false, 0), app("up_my_course", true, true, 1, false, 0),
               app("android-only", false, true, 2, true, 1),
               app("ext-app", true, false, 0, true, 2, false, "URL")});
  // Only iOS entries marked for the side menu count. android-only is marked but not iOS, and
  // ext-app is iOS but not marked. That leaves up_my_course (order 1) and ems_my_exam (order 3),
  // sorted by order rather than by list position.
  ASSERT_TRUE(service->saveAndUpdateUserMobileAppsWithUserID("U1"));
  serverLists({app("wb_user", true, true, 1, true, 1)});
  // These rows are saved for U2 while U1 is signed in. The menu below reads only U1's rows, so
  // wb_user must not appear.
  ASSERT_TRUE(service->saveAndUpdateUserMobileAppsWithUserID("U2"));

  const auto menu = service->getLeftMenuApps();
  // square_app goes last because U1 has an iOS entry for the square, ext-app.
  EXPECT_EQ(codes(menu), (std::vector<std::string>{"up_my_course", "ems_my_exam", "square_app"}));
  ASSERT_FALSE(menu.empty());
  // The square entry has a fixed name and the DEFAULT type.
  EXPECT_EQ(menu.back()->appName, "应用广场");
  EXPECT_EQ(menu.back()->appType, "DEFAULT");
  // Offered on the other platform only: not in the square even though marked for it.
  EXPECT_EQ(codes(service->getSquareApps()), std::vector<std::string>{"ext-app"});
}

TEST_F(UserMobileAppServiceTest, WithoutSquareEntriesTheMenuHasNoSquareEntry) {
  serverLists({app("up_my_course", true, true, 1, false, 0), app("android-only", false, false, 0, true, 1)});
  ASSERT_TRUE(service->saveAndUpdateUserMobileAppsWithUserID("U1"));
  // The only square entry is not for iOS, so the square is empty and the side menu gets no square
  // entry.
  EXPECT_EQ(codes(service->getLeftMenuApps()), std::vector<std::string>{"up_my_course"});
  EXPECT_TRUE(service->getSquareApps().empty());
}

TEST_F(UserMobileAppServiceTest, OnlySquareEntriesGiveJustTheSquareEntryWhichOpensFirst) {
  serverLists({app("ext-b", true, false, 0, true, 2, false, "URL"),
               app("ext-a", true, false, 0, true, 1, false, "URL")});
  ASSERT_TRUE(service->saveAndUpdateUserMobileAppsWithUserID("U1"));
  // With no side-menu entries, the square entry is the whole menu. The square lists by square
  // order, ext-a (1) before ext-b (2), not by list position.
  EXPECT_EQ(codes(service->getLeftMenuApps()), std::vector<std::string>{"square_app"});
  EXPECT_EQ(codes(service->getSquareApps()), (std::vector<std::string>{"ext-a", "ext-b"}));
  // The first screen falls to the only menu entry, which is the square screen.
  EXPECT_EQ(nibOf(service->firstViewController()), "AppPlazaViewController");
}

TEST_F(UserMobileAppServiceTest, FirstScreenIsTheMarkedModuleElseTheFirstMenuEntryElseNone) {
  serverLists({app("up_my_course", true, true, 1, false, 0), app("qa_wenda", true, true, 2, false, 0, true)});
  ASSERT_TRUE(service->saveAndUpdateUserMobileAppsWithUserID("U1"));
  // qa_wenda is marked as the first screen, so it wins over up_my_course despite its order of 2.
  EXPECT_EQ(nibOf(service->firstViewController()), "AnsMainViewController");

  serverLists({app("wb_user", true, true, 1, false, 0), app("up_my_course", true, true, 2, false, 0)});
  ASSERT_TRUE(service->saveAndUpdateUserMobileAppsWithUserID("U1"));
  // Nothing is marked, so the first menu entry by order, wb_user at 1, gives the blog screen.
  EXPECT_EQ(nibOf(service->firstViewController()), "BlgMainViewController");

  signInAs("nobody");
  // A user without stored rows has no menu and so no first screen.
  EXPECT_EQ(service->firstViewController(), nullptr);
}

TEST_F(UserMobileAppServiceTest, AppCodesNameTheirRootScreensAndIcons) {
  struct Case {
    const char* code;
    const char* screen;
    bool navigated;
    const char* icon;
  };
  // Each known code maps to a root screen, to whether that screen is wrapped in a navigation
  // container, and to the stem of its icon names. qsm_user and ems_my_exam are the wrapped ones.
  for (const Case& c : {Case{"up_my_course", "CmsMainViewController", false, "cms"},
                        Case{"wb_user", "BlgMainViewController", false, "blg"},
                        Case{"qa_wenda", "AnsMainViewController", false, "ans"},
                        Case{"qsm_user", "QsmAllViewController", true, "qsm"},
                        Case{"ems_my_exam", "EmsAllViewController", true, "ems"},
                        Case{"square_app", "AppPlazaViewController", false, "square"}}) {
    SCOPED_TRACE(c.code);
    const pf::ObjectPtr made = service->viewControllerWithAppCode(std::string(c.code));
    const auto navigation = std::dynamic_pointer_cast<StandInNavigation>(made);
    EXPECT_EQ(navigation != nullptr, c.navigated);
    // Unwraps a container to compare its root screen, so the screen name is checked in both
    // shapes.
    EXPECT_EQ(nibOf(navigation ? navigation->root : made), c.screen);
    // Normal icons end in _n.png and highlighted ones in _p.png, around the same stem.
    EXPECT_EQ(UserMobileAppService::normalImageWithAppCode(std::string(c.code)),
              std::string("CMN_NAVI_") + c.icon + "_n.png");
    EXPECT_EQ(UserMobileAppService::hightlightImageWithAppCode(std::string(c.code)),
              std::string("CMN_NAVI_") + c.icon + "_p.png");
  }
  // An unknown code and an absent one both give no screen and the default icon stem.
  EXPECT_EQ(service->viewControllerWithAppCode(std::string("ext-app")), nullptr);
  EXPECT_EQ(service->viewControllerWithAppCode(std::nullopt), nullptr);
  EXPECT_EQ(UserMobileAppService::normalImageWithAppCode(std::string("ext-app")), "CMN_NAVI_default_n.png");
  EXPECT_EQ(UserMobileAppService::hightlightImageWithAppCode(std::nullopt), "CMN_NAVI_default_p.png");
}

TEST_F(UserMobileAppServiceTest, FreshBadgeCountsFillOnlyBuiltInModules) {
  // Each reminder path answers its own count. Any other request fails, so a call to an unlisted
  // path can't produce a number.
  transport->setScript([](const FakeTransport::Request& request) {
    const std::string path = FakeTransport::methodPath(request);
    if (path == "/v1/lcms/courseinfo/myCourseReminder") return FakeTransport::ok("1");
    if (path == "/v1/wb/blog/reminder") return FakeTransport::ok("2");
    if (path == "/v1/qa/question/reminder") return FakeTransport::ok("3");
    if (path == "/v1/qsm/survey/reminder") return FakeTransport::ok("5");
    if (path == "/v1/ems/exam/myExamReminder") return FakeTransport::ok("6");
    if (path == "/v1/ems/exam/judgingExamReminder") return FakeTransport::ok("7");
    return FakeTransport::failure(HttpRequestErrorCode::ConnectionFailure);
  });
  // Every entry starts at 9, so a 9 in the result marks an entry whose count was left as it was.
  std::vector<std::shared_ptr<MobileApp>> apps;
  for (const auto& [code, type] :
       std::vector<std::pair<std::string, std::string>>{{"up_my_course", "DEFAULT"},
                                                        {"wb_user", "DEFAULT"},
                                                        {"qa_wenda", "DEFAULT"},
                                                        {"qsm_user", "DEFAULT"},
                                                        {"ems_my_exam", "DEFAULT"},
                                                        {"square_app", "DEFAULT"},
                                                        {"up_my_course", "URL"},
                                                        {"other", "DEFAULT"}}) {
    auto entry = std::make_shared<MobileApp>();
    entry->appCode = code;
    entry->appType = type;
    entry->reminder = 9;
    apps.push_back(entry);
  }
  const auto counted = service->reminderService().getMobileAppsAddreminderWithApps(apps);
  std::vector<int> badges;
  for (const auto& entry : counted) badges.push_back(entry->reminder);
  // The five built-in DEFAULT codes get fresh counts, with ems_my_exam taking the my-exam reminder
  // (6) and not the judging one. The square entry, a URL entry sharing a built-in code, and an
  // unknown code all keep 9.
  EXPECT_EQ(badges, (std::vector<int>{1, 2, 3, 5, 6, 9, 9, 9}));
  // The judging-exam count is read on its own.
  EXPECT_EQ(service->reminderService().judgingExamReminder(), 7);
}

}  // namespace

}  // namespace app
