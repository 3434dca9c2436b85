// Signing in to the stand-in serving the demo folder with the app's own login service, over the HTTP
// engine: the demo users' menus, the refusal of a user without modules, and the password change.

#include <gtest/gtest.h>

#include <memory>

#include "app/model/AppClasses.h"
#include "app/service/cms/DownloadService.h"
#include "app/service/lgn/LoginService.h"
#include "core/open/ErrorInfo.h"
#include "core/open/OpenError.h"
#include "core/open/RequestUtil.h"
#include "core/open/ServiceManager.h"
#include "core/util/MD5HexDigest.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/ManualReachabilityProvider.h"
#include "tests/app/support/AppSandbox.h"
#include "tests/core/open/ServiceErrorRecorder.h"
#include "tools/devserver/demo/DemoCms.h"
#include "tools/devserver/demo/DemoLgn.h"
#include "tools/devserver/open/OpenDataFolder.h"

namespace app {

namespace {

// Builds the whole app in a sandbox. It sets up the main run loop and a manual reachability
// provider that reports a reachable, direct network. It then starts a server loaded from the demo
// data folder with the login and content methods added, and launches the app on a new database
// pointed at that server.
class DemoLgnTest : public AppSandbox {
 protected:
  void SetUp() override {
    AppSandbox::SetUp();
    pf::RunLoop::setMainThread();
    // install hands back the provider it replaces. That provider is kept so TearDown can put it
    // back.
    previousProvider_ = pf::ReachabilityProvider::install(reachability_);
    reachability_->setFlags(pf::kReachabilityFlagsReachable | pf::kReachabilityFlagsIsDirect);
    std::string problem;
    const auto folder = devserver::OpenDataFolder::read(MARLUNE_DEMO_DATA, &problem);
    // A folder that cannot be read stops SetUp with the reader's explanation. The later ASSERTs on
    // the demo content and on the server start work the same way.
    ASSERT_TRUE(folder) << problem;
    server = std::make_unique<devserver::OpenServer>(folder->settings);
    folder->install(*server);
    devserver::installDemoLgn(*server, MARLUNE_DEMO_DATA);
    ASSERT_TRUE(devserver::installDemoCms(*server, MARLUNE_DEMO_DATA, &problem)) << problem;
    ASSERT_TRUE(server->start());
    // The launch must create its database rather than find one, so no earlier test's data is
    // present.
    ASSERT_EQ(launch(), InitService::DatabaseStart::Created);
    registerAppClasses();
    ServiceConfiguration configuration;
    configuration.appKey = folder->settings.appKey;
    configuration.secret = folder->settings.secret;
    configuration.baseUrl = server->host();
    configuration.autoresetSession = true;
    ServiceManager::initConfiguration(configuration);
    // Cached sessions are cleared, so the first login in each test starts without a session.
    ServiceManager::sessionCache().clear();
    RequestUtil::setTransport(nullptr);
  }
  // Undoes SetUp in reverse order: downloads are unloaded, the server is stopped, sessions and
  // queued main-loop work are cleared, and the earlier reachability provider is restored before
  // the sandbox itself is torn down.
  void TearDown() override {
    DownloadService::unload();
    if (server) server->stop();
    ServiceManager::sessionCache().clear();
    pf::RunLoop::main()->clear();
    pf::ReachabilityProvider::install(previousProvider_);
    AppSandbox::TearDown();
  }

  // Posts a marker block to the main queue and runs the main loop until the marker has run, with a
  // limit of 120. Work queued before the marker therefore gets its turn before the recorded
  // reports are read. Each report becomes the cause of its first error info, or "?" when there is
  // none. The list is then cleared, so the next call sees only new reports.
  std::vector<std::string> reportedCauses() {
    bool drained = false;
    pf::DispatchQueue::main()->async([&] { drained = true; });
    EXPECT_TRUE(pf::RunLoop::main()->runUntilTrue([&] { return drained; }, 120));
    std::vector<std::string> causes;
    for (const auto& report : *delegate->reports) {
      const auto record = OpenError::firstOrDefaultErrorInfo(*report.error);
      causes.push_back(record ? record->cause.value_or("?") : "?");
    }
    delegate->reports->clear();
    return causes;
  }
  // Lists the apps' codes in menu order, with "?" for an app without a code.
  static std::vector<std::string> codes(const UserMobileAppService::Apps& apps) {
    std::vector<std::string> list;
    for (const auto& app : apps) list.push_back(app->appCode.value_or("?"));
    return list;
  }

  std::unique_ptr<devserver::OpenServer> server;
  // Records the errors that services report. Every service in these tests shares it.
  std::shared_ptr<ServiceErrorRecorder> delegate = std::make_shared<ServiceErrorRecorder>();

 private:
  std::shared_ptr<pf::ManualReachabilityProvider> reachability_ =
      std::make_shared<pf::ManualReachabilityProvider>();
  std::shared_ptr<pf::ReachabilityProvider> previousProvider_;
};

// Beyond the profile, the device stores the password as the 32-character lowercase MD5 hex of the
// plain text. The menu codes must arrive in exactly this order, and the sign-in must report no
// errors.
TEST_F(DemoLgnTest, TheDemoLearnerGetsHisProfileAndEveryModule) {
  LoginService login(delegate);
  ASSERT_TRUE(login.login("learner", "learner123", "demo"));
  const auto user = CommonService().getCurrentUser();
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(user->userId, "U0001");
  EXPECT_EQ(user->corpName, "Marlune 演示公司");
  EXPECT_EQ(user->password, MD5HexDigest::MD5TO32Lower("learner123"));
  EXPECT_FLOAT_EQ(CourseService(delegate).getCorpStudyRate(), 80.0f);
  UserMobileAppService menu(delegate);
  EXPECT_EQ(codes(menu.getLeftMenuApps()),
            (std::vector<std::string>{"up_my_course", "ems_my_exam", "qsm_user", "qa_wenda", "wb_user",
                                      "square_app"}));
  EXPECT_EQ(codes(menu.getSquareApps()), (std::vector<std::string>{"corp_mail", "corp_news"}));
  EXPECT_TRUE(reportedCauses().empty());
}

// A user with only the square gets that single menu entry. A guest with no modules is refused with
// exactly one reported cause and is left with no current user.
TEST_F(DemoLgnTest, AVisitorGetsOnlyTheSquareAndAGuestIsRefused) {
  LoginService login(delegate);
  ASSERT_TRUE(login.login("visitor", "visitor123", "demo"));
  EXPECT_EQ(codes(UserMobileAppService(delegate).getLeftMenuApps()), std::vector<std::string>{"square_app"});
  LoginService::signOut();
  EXPECT_FALSE(login.login("guest", "guest123", "demo"));
  EXPECT_EQ(reportedCauses(), std::vector<std::string>{"您没有使用权限，请联系管理员!"});
  EXPECT_EQ(CommonService().getCurrentUser(), nullptr);
}

// A wrong old password is refused. After a change, the old password no longer signs in and the new
// one does, and the device holds the new password's digest.
TEST_F(DemoLgnTest, AChangedPasswordIsTheOnlyOneTheServerAndTheDeviceTake) {
  LoginService login(delegate);
  ASSERT_TRUE(login.login("ann", "ann123", "acme"));
  EXPECT_FALSE(
      login.modifyUserPasswordWithUserName(std::string("ann"), std::string("x"), std::string("wrong")));
  ASSERT_TRUE(
      login.modifyUserPasswordWithUserName(std::string("ann"), std::string("ann456"), std::string("ann123")));
  LoginService::signOut();
  EXPECT_FALSE(login.login("ann", "ann123", "acme"));
  // Drains the report left by the refused login, so it cannot mix with what follows.
  reportedCauses();
  ASSERT_TRUE(login.login("ann", "ann456", "acme"));
  EXPECT_EQ(CommonService().getCurrentUser()->password, MD5HexDigest::MD5TO32Lower("ann456"));
}

}  // namespace

}  // namespace app
