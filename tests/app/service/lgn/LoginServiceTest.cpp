// Signing in over a scripted network and offline against the stored profile, the password change,
// the remember-me flag and signing out.

#include "app/service/lgn/LoginService.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/service/cms/DownloadService.h"
#include "core/open/ErrorInfo.h"
#include "core/open/OpenError.h"
#include "core/util/MD5HexDigest.h"
#include "platform/foundation/Log.h"
#include "platform/net/ManualReachabilityProvider.h"
#include "tests/app/support/RemoteServiceSandbox.h"

namespace app {

namespace {

// The password mixes case, a digit and an inner space, so the offline cases below can change one
// detail at a time, such as case or a trailing space.
constexpr char kTyped[] = "Secret-7 pass";

class LoginServiceTest : public RemoteServiceSandbox {
 protected:
  void SetUp() override {
    RemoteServiceSandbox::SetUp();
    // install returns the provider it replaces; TearDown puts that one back so later tests do not
    // inherit the manual provider.
    previousProvider_ = pf::ReachabilityProvider::install(reachability_);
    setOnline(true);
    // The service is made after reachability is set, and the default script is served before any
    // test runs.
    service = std::make_unique<LoginService>(delegate);
    serveServer();
  }
  void TearDown() override {
    // The download service follows the signed-in user (the first test checks its userId), so it is
    // unloaded to keep it from carrying over into the next test.
    DownloadService::unload();
    pf::ReachabilityProvider::install(previousProvider_);
    RemoteServiceSandbox::TearDown();
  }

  void setOnline(bool online) {
    // Online means reachable over a direct route; offline clears every flag.
    reachability_->setFlags(online ? pf::kReachabilityFlagsReachable | pf::kReachabilityFlagsIsDirect : 0);
  }

  // The server of the test: these answers to the profile and the menu, sessions for every sign-in.
  void serveServer(
      const std::string& profile = profileOf("U7", MD5HexDigest::MD5TO32Lower(kTyped)),
      const std::string& menu = R"([{"appCode": "up_my_course", "iosApp": true, "leftMenu": true}])",
      bool passwordChanged = true) {
    // [=] copies the profile, the menu and the flag into the script, so they live on after
    // serveServer returns. Any path not listed fails with ConnectionFailure, so unexpected calls
    // show up as failures.
    transport->setScript([=](const FakeTransport::Request& request) {
      const std::string path = FakeTransport::methodPath(request);
      if (path == "/v1/uc/login/ologin") return FakeTransport::ok(R"("SESSION-1")");
      if (path == "/v1/uc/user/get") return FakeTransport::ok(profile);
      if (path == "/v1/cs/usermobileapp/getMobileApp") return FakeTransport::ok(menu);
      if (path == "/v1/lcms/courseinfo/getCourseRate") return FakeTransport::ok("85.5");
      if (path == "/v1/uc/user/modifyUserPassword")
        return FakeTransport::ok(passwordChanged ? R"({"success": true})" : R"({"success": false})");
      return FakeTransport::failure(HttpRequestErrorCode::ConnectionFailure);
    });
  }
  // The password field holds a digest; by default it is the lower-hex MD5 of kTyped, which is what
  // offline sign-in compares against.
  static std::string profileOf(const std::string& userId, const std::string& digest) {
    return R"({"userId": ")" + userId + R"(", "userName": "王芳", "loginName": "wang", "corpCode": "acme",
               "corpName": "Acme", "password": ")" +
           digest + R"("})";
  }

  // Drains the main queue first, because reports arrive there. Every report must concern ologin
  // and be delivered on the main thread. Each becomes its first error record's cause, "(no cause)"
  // for a record without one, or "(no record)". The list is cleared so the next call sees only new
  // reports.
  std::vector<std::string> reportedMessages() {
    drainMainQueue();
    std::vector<std::string> messages;
    for (const auto& report : *delegate->reports) {
      EXPECT_EQ(report.requestUri, "/v1/uc/login/ologin");
      EXPECT_TRUE(report.onMainThread);
      const auto record = OpenError::firstOrDefaultErrorInfo(*report.error);
      messages.push_back(record ? record->cause.value_or("(no cause)") : "(no record)");
    }
    delegate->reports->clear();
    return messages;
  }

  std::unique_ptr<LoginService> service;

 private:
  std::shared_ptr<pf::ManualReachabilityProvider> reachability_ =
      std::make_shared<pf::ManualReachabilityProvider>();
  std::shared_ptr<pf::ReachabilityProvider> previousProvider_;
};

TEST_F(LoginServiceTest, OnlineSignInStoresTheProfileAndMenuAndRemembersTheSignIn) {
  ASSERT_TRUE(service->login("wang", kTyped, "acme"));
  // An online sign-in makes four calls in this order: sign-in, profile, corp study rate, then the
  // menu.
  EXPECT_EQ(transport->sentPaths(), (std::vector<std::string>{"/v1/uc/login/ologin", "/v1/uc/user/get",
                                                              "/v1/lcms/courseinfo/getCourseRate",
                                                              "/v1/cs/usermobileapp/getMobileApp"}));
  // Parameters are sent JSON-encoded, so strings arrive inside quotes.
  EXPECT_EQ(sentParameters(0).at("loginName"), "\"wang\"");
  EXPECT_EQ(sentParameters(0).at("password"), std::string("\"") + kTyped + "\"");
  CommonService common;
  ASSERT_NE(common.getCurrentUser(), nullptr);
  EXPECT_EQ(common.getCurrentUserId(), "U7");
  EXPECT_EQ(common.getLastLoginUserId(), "U7");
  // The last-login password kept here is the typed text, not the digest stored with the profile.
  EXPECT_EQ(common.getLastLoginUserPassword(), kTyped);
  EXPECT_EQ(common.getLastLoginCorpcode(), "acme");
  EXPECT_NE(VelkDBHelper::instance()->queryForObject(User::kClassName, pf::Value("U7")), nullptr);
  EXPECT_EQ(VelkDBHelper::instance()->queryForList(MobileApp::kClassName, "select * from mobile_app").size(),
            1u);
  EXPECT_EQ(DownloadService::instance()->userId(), "U7");
  // 85.5 is the body the script returns for getCourseRate.
  EXPECT_FLOAT_EQ(CourseService().getCorpStudyRate(), 85.5f);
  EXPECT_TRUE(reportedMessages().empty());
}

TEST_F(LoginServiceTest, OfflineSignInMatchesOnlyTheDigestOfExactlyTheTypedPassword) {
  // An online sign-in first stores the profile and its digest; every later attempt in this test is
  // offline.
  ASSERT_TRUE(service->login("wang", kTyped, "acme"));
  LoginService::signOut();
  setOnline(false);
  transport->answerAll(FakeTransport::failure(HttpRequestErrorCode::ConnectionFailure));
  const std::size_t sentBefore = transport->sent().size();
  struct Case {
    std::string loginName, password, corpCode;
    bool signedIn;
  };
  // Each case changes one thing: lower case, a trailing space, the stored digest itself given as
  // the password, another corp or another name. Only the exact triple signs in.
  for (const Case& c :
       {Case{"wang", "secret-7 pass", "acme", false}, Case{"wang", "Secret-7 pass ", "acme", false},
        Case{"wang", MD5HexDigest::MD5TO32Lower(kTyped), "acme", false}, Case{"wang", kTyped, "other", false},
        Case{"li", kTyped, "acme", false}, Case{"wang", kTyped, "acme", true}}) {
    SCOPED_TRACE(c.password + "/" + c.loginName + "/" + c.corpCode);
    EXPECT_EQ(service->login(c.loginName, c.password, c.corpCode), c.signedIn);
    EXPECT_EQ(reportedMessages(),
              c.signedIn ? std::vector<std::string>{} : std::vector<std::string>{"登录失败!"});
    EXPECT_EQ(CommonService().getCurrentUserId(),
              c.signedIn ? std::optional<std::string>("U7") : std::nullopt);
  }
  // No request was added, so offline attempts never touch the network.
  EXPECT_EQ(transport->sent().size(), sentBefore);
}

TEST_F(LoginServiceTest, OfflineSignInOfAUserNeverSignedInOnlineFails) {
  setOnline(false);
  // With no profile stored from an earlier online sign-in, there is nothing to compare the
  // password against.
  EXPECT_FALSE(service->login("wang", kTyped, "acme"));
  EXPECT_EQ(reportedMessages(), std::vector<std::string>{"登录失败!"});
  EXPECT_EQ(CommonService().getCurrentUser(), nullptr);
  EXPECT_FALSE(CommonService().getLastLoginUserId());
}

TEST_F(LoginServiceTest, AnEmptyMenuRefusesWithThePermissionMessageAndNoCurrentUser) {
  // The profile's digest "d" does not matter here: an empty menu refuses the sign-in first.
  serveServer(profileOf("U7", "d"), "[]");
  EXPECT_FALSE(service->login("wang", kTyped, "acme"));
  EXPECT_EQ(reportedMessages(), std::vector<std::string>{"您没有使用权限，请联系管理员!"});
  EXPECT_EQ(CommonService().getCurrentUser(), nullptr);
  EXPECT_FALSE(CommonService().getLastLoginUserId());
  EXPECT_EQ(VelkDBHelper::instance()->queryForObject(User::kClassName, pf::Value("U7")), nullptr);
  // The session from ologin is not kept either.
  EXPECT_FALSE(ServiceManager::sessionCache().sessionId());
}

TEST_F(LoginServiceTest, AFailedProfileFetchFailsTheSignInAndStoresNoMenu) {
  // Both a null profile and one without a userId fail. serveServer is called again for each case,
  // so the script is replaced before every attempt.
  for (const std::string& profile : {std::string("null"), std::string(R"({"userName": "no id"})")}) {
    SCOPED_TRACE(profile);
    serveServer(profile);
    EXPECT_FALSE(service->login("wang", kTyped, "acme"));
    EXPECT_EQ(CommonService().getCurrentUser(), nullptr);
    EXPECT_TRUE(
        VelkDBHelper::instance()->queryForList(MobileApp::kClassName, "select * from mobile_app").empty());
    EXPECT_TRUE(VelkDBHelper::instance()->queryForList(User::kClassName, "select * from user").empty());
  }
}

TEST_F(LoginServiceTest, ARefusedOnlineSignInChangesNothing) {
  transport->answerAll(
      FakeTransport::serverErrors(R"([{"errorCode": "open.login.failed", "cause": "用户名或密码错误！"}])"));
  EXPECT_FALSE(service->login("wang", "wrong", "acme"));
  // A server-side refusal stops after the first call; no profile or menu is fetched.
  EXPECT_EQ(transport->sentPaths(), std::vector<std::string>{"/v1/uc/login/ologin"});
  EXPECT_EQ(CommonService().getCurrentUser(), nullptr);
}

// Faults caught: a server out of reach taken for a refusal (a learner known here cannot study his
// downloads), a refusal taken for an unreachable server (a wrong password let in), someone never seen
// here let in, the learner not told why, no credentials for the session once the server is back.
TEST_F(LoginServiceTest, AServerOutOfReachSignsAKnownLearnerInOfflineButARefusalDoesNot) {
  // This online sign-in stores the profile that each fallback below matches against.
  ASSERT_TRUE(service->login("wang", kTyped, "acme"));
  // Each answer is a network failure or a reply from something other than the server. cause is the
  // message shown to a user unknown here; "(no cause)" comes from a record without a cause.
  const struct {
    const char* what;
    FakeTransport::Answer answer;
    std::optional<std::string> cause;  // of a learner never seen here; nullopt: signed in
  } cases[] = {
      {"connection refused", FakeTransport::failure(HttpRequestErrorCode::ConnectionFailure), "无法连接服务器！"},
      {"no answer in time", FakeTransport::failure(HttpRequestErrorCode::TimedOut), "网络请求超时！"},
      {"a gateway without the server", FakeTransport::answer(502, "<html>Bad Gateway</html>"), "服务器响应错误！"},
      {"a proxy's sign-in page", FakeTransport::ok("<html>Sign in to the proxy</html>"), "请求数据出错！"},
      {"a proxy asking for credentials", FakeTransport::failure(HttpRequestErrorCode::Authentication),
       "(no cause)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Signing out before each case makes every login start from no current user.
    LoginService::signOut();
    transport->answerAll(c.answer);
    ASSERT_TRUE(service->login("wang", kTyped, "acme"));
    EXPECT_TRUE(service->fellBackOffline());
    EXPECT_EQ(CommonService().getCurrentUserId(), "U7");
    EXPECT_TRUE(reportedMessages().empty()) << "the screen tells of the offline sign-in itself";
    EXPECT_FALSE(ServiceManager::sessionCache().sessionId());
    // The name is kept JSON-quoted, as it would be sent to the server.
    EXPECT_EQ(ServiceManager::sessionCache().loginName(), "\"wang\"") << "kept for the server's return";

    EXPECT_FALSE(service->login("wang", "wrong", "acme")) << "the password is still checked";
    EXPECT_FALSE(service->login("li", kTyped, "acme")) << "nobody never seen here";
    // The wrong password and the unknown user each produce one report with this case's cause.
    // fellBackOffline then reads false, since it follows the latest login.
    EXPECT_EQ(reportedMessages(), (std::vector<std::string>{*c.cause, *c.cause}));
    EXPECT_FALSE(service->fellBackOffline());
  }

  LoginService::signOut();
  transport->answerAll(
      FakeTransport::serverErrors(R"([{"errorCode": "open.login.failed", "cause": "用户名或密码错误！"}])"));
  // A server refusal gives no fallback, even for a known user with the right password.
  EXPECT_FALSE(service->login("wang", kTyped, "acme")) << "a refusal is final";
  EXPECT_EQ(reportedMessages(), std::vector<std::string>{"用户名或密码错误！"});
  EXPECT_EQ(CommonService().getCurrentUser(), nullptr);
}

// Fault caught: after an offline sign-in the first call once the server is back goes without a
// session (read as an expired session) instead of signing in with the learner's credentials.
TEST_F(LoginServiceTest, OnceTheServerIsBackTheFirstCallSignsInWithTheOfflineCredentials) {
  // autoresetSession is switched on in a copy of the configuration, which is then installed.
  ServiceConfiguration renewing = *ServiceManager::configuration();
  renewing.autoresetSession = true;
  ServiceManager::initConfiguration(renewing);
  ASSERT_TRUE(service->login("wang", kTyped, "acme"));
  // Clearing the cache leaves only the offline credentials for the call below to use.
  ServiceManager::sessionCache().clear();  // a new process
  LoginService::signOut();
  transport->answerAll(FakeTransport::failure(HttpRequestErrorCode::ConnectionFailure));
  ASSERT_TRUE(service->login("wang", kTyped, "acme"));
  // forget empties the sent log, and serveServer restores the default script, so sentPaths shows
  // only what the user call triggers.
  transport->forget();
  serveServer();
  ASSERT_TRUE(OpenUserService(delegate).get());
  EXPECT_EQ(transport->sentPaths(), (std::vector<std::string>{"/v1/uc/login/ologin", "/v1/uc/user/get"}));
  EXPECT_EQ(sentParameters(0).at("loginName"), "\"wang\"");
  EXPECT_EQ(sentParameters(0).at("password"), std::string("\"") + kTyped + "\"");
  // SESSION-1 is the session the script's ologin returns.
  EXPECT_EQ(FakeTransport::parameters(transport->sent().at(1))["session_"], "SESSION-1");
  EXPECT_TRUE(reportedMessages().empty());
}

TEST_F(LoginServiceTest, APasswordChangeMovesTheStoredDigestForOfflineSignIn) {
  ASSERT_TRUE(service->login("wang", kTyped, "acme"));
  ASSERT_TRUE(service->modifyUserPasswordWithUserName(std::string("wang"), std::string("New-8"),
                                                      std::string(kTyped)));
  // The password change is the last request sent.
  const auto sent = sentParameters(transport->sent().size() - 1);
  EXPECT_EQ(sent.at("psw"), "\"New-8\"");
  EXPECT_EQ(sent.at("oldPsw"), std::string("\"") + kTyped + "\"");
  // The stored profile now holds the digest of the new password, so offline sign-in accepts only
  // the new one.
  EXPECT_EQ(CommonService().getCurrentUser()->password, MD5HexDigest::MD5TO32Lower("New-8"));

  LoginService::signOut();
  setOnline(false);
  EXPECT_FALSE(service->login("wang", kTyped, "acme"));
  EXPECT_TRUE(service->login("wang", "New-8", "acme"));
}

TEST_F(LoginServiceTest, ARefusedPasswordChangeKeepsTheStoredDigest) {
  // The third argument makes modifyUserPassword answer success false.
  serveServer(profileOf("U7", MD5HexDigest::MD5TO32Lower(kTyped)),
              R"([{"appCode": "up_my_course", "iosApp": true, "leftMenu": true}])", false);
  ASSERT_TRUE(service->login("wang", kTyped, "acme"));
  EXPECT_FALSE(service->modifyUserPasswordWithUserName(std::string("wang"), std::string("New-8"),
                                                       std::string(kTyped)));
  LoginService::signOut();
  setOnline(false);
  // The refused change left the old digest in place, so the old password still works offline.
  EXPECT_TRUE(service->login("wang", kTyped, "acme"));
}

// The setting key is "auto_login_" plus the name, holding "1" or "0". With no key stored, the
// answer is yes.
TEST_F(LoginServiceTest, RememberMeDefaultsToYesAndFollowsTheRememberedUser) {
  EXPECT_TRUE(service->getLoginCheckBox());  // nobody remembered
  ASSERT_TRUE(service->login("wang", kTyped, "acme"));
  EXPECT_TRUE(service->getLoginCheckBox());  // no row
  service->saveLoginCheckBox(false, std::string("wang"));
  EXPECT_EQ(VelkDBHelper::instance()->valueForSettingKey("auto_login_wang"), "0");
  EXPECT_FALSE(service->getLoginCheckBox());
  service->saveLoginCheckBox(true, std::string("wang"));
  EXPECT_EQ(VelkDBHelper::instance()->valueForSettingKey("auto_login_wang"), "1");
  EXPECT_TRUE(service->getLoginCheckBox());
  // A row for some other name does not change the answer for the remembered user.
  service->saveLoginCheckBox(false, std::string("someone-else"));
  EXPECT_TRUE(service->getLoginCheckBox());
}

TEST_F(LoginServiceTest, TheRememberedPasswordIsNeitherLoggedNorReadableByOthers) {
  // The capture records log output written while it is alive.
  pf::Log::Capture log;
  ASSERT_TRUE(service->login("wang", kTyped, "acme"));
  ASSERT_TRUE(service->modifyUserPasswordWithUserName(std::string("wang"), std::string("New-8"),
                                                      std::string(kTyped)));
  EXPECT_FALSE(log.contains(kTyped));
  EXPECT_FALSE(log.contains("New-8"));
  struct stat info {};
  ASSERT_EQ(::stat(pf::UserDefaults::standardUserDefaults()->path().c_str(), &info), 0);
  // Masking with 0077 keeps only the group and other permission bits; none may be set on the user
  // defaults file.
  EXPECT_EQ(info.st_mode & 0077, 0u);
}

TEST_F(LoginServiceTest, SigningOutForgetsTheUserTheSessionAndTheDownloadLists) {
  ASSERT_TRUE(service->login("wang", kTyped, "acme"));
  const auto downloads = DownloadService::instance();
  ASSERT_TRUE(ServiceManager::sessionCache().sessionId());
  LoginService::signOut();
  EXPECT_EQ(CommonService().getCurrentUser(), nullptr);
  EXPECT_FALSE(ServiceManager::sessionCache().sessionId());
  // signOut replaces the download service, so a new instance is returned afterwards.
  EXPECT_NE(DownloadService::instance(), downloads);
}

}  // namespace

}  // namespace app
