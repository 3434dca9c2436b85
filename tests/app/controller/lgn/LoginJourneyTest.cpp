// Signing in from the login screen against the demo stand-in: the checks before any call, refusals
// that empty only the password, the way into the signed-in root, and what the screen remembers across
// launches, after a return to login and offline.

#include <gtest/gtest.h>

#include <stdexcept>

#include "app/controller/cmn/AppNavigatorViewController.h"
#include "app/controller/cmn/ScreenErrors.h"
#include "app/service/cms/CourseSyncService.h"
#include "app/service/cmn/ServerSettings.h"
#include "app/service/lgn/LoginService.h"
#include "app/tour/ScreenInspector.h"
#include "app/util/SettingsFile.h"
#include "core/open/ServiceManager.h"
#include "platform/foundation/Sandbox.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "tests/app/controller/lgn/SignInJourneyTest.h"
#include "tests/app/support/RefusingPort.h"
#include "tests/core/open/FakeTransport.h"
#include "tests/support/TemporaryFolder.h"
#include "tools/devserver/Answers.h"

namespace app {

namespace {

using Stack = std::vector<std::string>;
const Stack kSignedIn{"LoginViewController", "SynDataViewController", "PanelDeckController"};
const Stack kAtLogin{"LoginViewController"};

class LoginJourneyTest : public SignInJourneyTest {
 protected:
  // Signs in from a fresh login screen by tapping the button.
  std::shared_ptr<LoginViewController> signIn(const std::string& name, const std::string& password,
                                              bool remember = true) {
    auto login = root ? std::dynamic_pointer_cast<LoginViewController>(root->viewControllers().front()) : showLogin();
    if (login->checked() != remember) login->checkBoxPressed();
    fill(*login, "demo", name, password);
    tapView(login->loginBtn.lock());
    return login;
  }
  // The app's server from now on (until the next launch).
  static void pointAt(const std::string& host) {
    ServiceConfiguration configuration = *ServiceManager::configuration();
    configuration.baseUrl = host;
    ServiceManager::initConfiguration(configuration);
  }
  // A new process on this device showing its login screen.
  std::shared_ptr<LoginViewController> relaunchToLogin() {
    root.reset();
    window->setRootViewController(nullptr);
    settle();
    launchAgainstServer();
    return showLogin();
  }
};

// Faults caught: a check trimming the text (a password of spaces refused), checks out of order, a
// check that still signs in.
TEST_F(LoginJourneyTest, EmptyFieldsAreReportedInOrderAndSpacesPass) {
  struct Case {
    const char* corp;
    const char* name;
    const char* password;
    const char* message;
  } cases[] = {
      {"", "", "", LoginViewController::kCorpCodeMissing},
      {"", "learner", "learner123", LoginViewController::kCorpCodeMissing},
      {"demo", "", "", LoginViewController::kUserNameMissing},
      {"demo", "learner", "", LoginViewController::kPasswordMissing},
  };
  auto login = showLogin();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    fill(*login, c.corp, c.name, c.password);
    tapView(login->loginBtn.lock());
    EXPECT_EQ(boxText(), c.message);
    EXPECT_EQ(stack(), kAtLogin);
    JourneyDriver::settle(3);
  }
  fill(*login, "demo", "learner", "   ");
  tapView(login->loginBtn.lock());
  // The spaces went to the server, which refused them.
  EXPECT_NE(boxText(), LoginViewController::kPasswordMissing);
  EXPECT_TRUE(boxText().has_value());
  EXPECT_EQ(login->passWord.lock()->text(), "");
}

// Faults caught: a refusal that clears the name or the corporation, a missing cause, a refusal that
// moves on.
TEST_F(LoginJourneyTest, ARefusalShowsItsCauseAndEmptiesOnlyThePassword) {
  struct Case {
    const char* name;
    const char* password;
    std::optional<std::string> message;
  } cases[] = {
      {"learner", "wrong", std::nullopt},
      {"guest", "guest123", std::string(LoginService::kNoPermissionMessage)},
  };
  auto login = showLogin();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fill(*login, "demo", c.name, c.password);
    tapView(login->loginBtn.lock());
    ASSERT_TRUE(boxText().has_value());
    if (c.message) EXPECT_EQ(boxText(), c.message);
    EXPECT_NE(boxText(), LoginViewController::kUnknownError) << "the server's record carries a cause";
    EXPECT_EQ(login->corpCode.lock()->text(), "demo");
    EXPECT_EQ(login->userName.lock()->text(), c.name);
    EXPECT_EQ(login->passWord.lock()->text(), "");
    EXPECT_EQ(stack(), kAtLogin);
    JourneyDriver::settle(3);
  }
}

// Faults caught: no post-login screen, no deck, a deck without the menu, the wrong ledge.
TEST_F(LoginJourneyTest, SigningInPushesThePostLoginScreenAndTheDeck) {
  signIn("learner", "learner123");
  ASSERT_EQ(stack(), kSignedIn);
  auto root = deck();
  EXPECT_TRUE(std::dynamic_pointer_cast<AppNavigatorViewController>(root->leftController()));
  EXPECT_TRUE(root->centerController()) << "a deck never goes without a centre";
  EXPECT_DOUBLE_EQ(root->leftSize(), 50);
  EXPECT_FALSE(boxText().has_value() && boxText() == LoginViewController::kSigningIn)
      << "the overlay leaves once the sign-in ends";
}

// Faults caught: the remember box not read back, a sign-in without a tap when the box is off, the
// password kept when it should not be.
TEST_F(LoginJourneyTest, ARelaunchSignsInByItselfOnlyWithTheBoxOn) {
  signIn("learner", "learner123", true);
  ASSERT_EQ(stack(), kSignedIn);
  auto login = relaunchToLogin();
  EXPECT_EQ(stack(), kSignedIn) << "signed in without a tap";
  EXPECT_EQ(login->corpCode.lock()->text(), "demo");
  EXPECT_EQ(login->userName.lock()->text(), "learner");

  login->isLogout = true;
  ScreenErrors::backToLoginViewController();
  settle();
  signIn("learner", "learner123", false);
  ASSERT_EQ(stack(), kSignedIn);
  login = relaunchToLogin();
  EXPECT_EQ(stack(), kAtLogin);
  EXPECT_FALSE(login->checked());
  EXPECT_EQ(login->userName.lock()->text(), "learner");
  EXPECT_EQ(login->passWord.lock()->text(), "");
}

// Faults caught: an automatic sign-in after the session expired in the same process, fields cleared
// on the way back.
TEST_F(LoginJourneyTest, AfterAnExpiryReturnTheFieldsStayButNothingSignsIn) {
  auto login = signIn("learner", "learner123", true);
  ASSERT_EQ(stack(), kSignedIn);
  ScreenErrors::backToLoginViewController();
  settle();
  EXPECT_TRUE(login->isLogout);
  EXPECT_EQ(stack(), kAtLogin);
  EXPECT_EQ(login->userName.lock()->text(), "learner");
  EXPECT_EQ(login->passWord.lock()->text(), "learner123");
  EXPECT_FALSE(login->isSigningIn());
}

// Faults caught: an offline sign-in of someone never seen here, and an offline sign-in of another
// learner that keeps the first learner's session for the next call.
TEST_F(LoginJourneyTest, OfflineOnlyEarlierUsersSignInAndTheyNeverInheritASession) {
  signIn("visitor", "visitor123", false);
  ASSERT_EQ(stack(), kSignedIn);
  ScreenErrors::backToLoginViewController();
  settle();
  signIn("learner", "learner123", false);
  ASSERT_EQ(stack(), kSignedIn);
  ASSERT_EQ(ServiceManager::sessionCache().loginName(), "\"learner\"");
  ScreenErrors::backToLoginViewController();
  settle();

  setOnline(false);
  signIn("ann", "ann123", false);
  EXPECT_EQ(boxText(), LoginService::kLoginFailedMessage);
  EXPECT_EQ(stack(), kAtLogin);
  JourneyDriver::settle(3);

  signIn("visitor", "visitor123", false);
  EXPECT_EQ(stack(), kSignedIn);
  EXPECT_FALSE(ServiceManager::sessionCache().sessionId()) << "the next call would go as learner";

  // An offline sign-in of the learner whose session it is keeps it.
  ScreenErrors::backToLoginViewController();
  settle();
  setOnline(true);
  signIn("learner", "learner123", false);
  ScreenErrors::backToLoginViewController();
  settle();
  setOnline(false);
  signIn("learner", "learner123", false);
  EXPECT_EQ(stack(), kSignedIn);
  EXPECT_TRUE(ServiceManager::sessionCache().sessionId());
}

// Faults caught: Return in the password field doing nothing but hiding the keyboard, Return in
// another field signing in.
TEST_F(LoginJourneyTest, ReturnInThePasswordFieldSignsIn) {
  auto login = showLogin();
  fill(*login, "demo", "learner", "learner123");
  pf::HeadlessHost host(window);
  tapView(login->userName.lock());
  ASSERT_TRUE(login->userName.lock()->isFirstResponder());
  host.typeText("\n");
  settle();
  EXPECT_EQ(stack(), kAtLogin);
  tapView(login->passWord.lock());
  ASSERT_TRUE(login->passWord.lock()->isFirstResponder());
  host.typeText("\n");
  settle();
  EXPECT_EQ(stack(), kSignedIn);
}

// Faults caught: a stand-in out of reach read as a refusal (the password emptied, "当前网络不可用！"
// while the link works,
// a learner kept from the units he downloaded), the learner not told he works offline, or told the
// server could not be reached when it answered (an HTTP 500, a page not its own), someone never
// signed in here let in.
TEST_F(LoginJourneyTest, AServerOutOfReachSignsAKnownLearnerInOfflineAndKeepsThePassword) {
  signIn("learner", "learner123", false);
  ASSERT_EQ(stack(), kSignedIn);
  const RefusingPort refusing;
  ASSERT_FALSE(refusing.host().empty());
  using namespace devserver::answers;
  const struct {
    const char* what;
    std::function<void()> cut;
    const char* cause;
    const char* offline;
  } cases[] = {
      {"the stand-in stopped, its port refusing", [&] { pointAt(refusing.host()); }, "无法连接服务器！",
       LoginViewController::kWorkingOffline},
      {"a gateway that cannot reach it",
       [&] { server->planFaultsOnAnyMethod({text(502, "<html>Bad Gateway</html>", {{"Content-Type", "text/html"}})}); },
       "服务器响应错误！", "服务器响应错误，已离线登录"},
      {"the server failing", [&] { server->planFaultsOnAnyMethod({text(500, "down")}); }, "服务器响应错误！",
       "服务器响应错误，已离线登录"},
      {"a proxy's page in its place",
       [&] { server->planFaultsOnAnyMethod({text(200, "<html>sign in</html>", {{"Content-Type", "text/html"}})}); },
       "请求数据出错！", "请求数据出错，已离线登录"},
      {"the connection cut", [&] { server->planFaultsOnAnyMethod({resetMidBody("\"S\"", 0)}); }, "无法连接服务器！",
       LoginViewController::kWorkingOffline},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto login = relaunchToLogin();
    c.cut();
    signIn("visitor", "visitor123", false);
    EXPECT_EQ(stack(), kAtLogin) << "never signed in on this device";
    EXPECT_EQ(boxText(), c.cause);
    auto hint = login->serverHint;
    ASSERT_TRUE(hint);
    const std::string guidance = hint->text().value_or("");
    for (const std::string& part : {ServiceManager::configuration()->baseUrl, std::string("marlune --server"),
                                    std::string("marlune-devserver --open")})
      EXPECT_NE(guidance.find(part), std::string::npos) << "the screen tells which server and how to name another: " << guidance;
    EXPECT_EQ(login->passWord.lock()->text(), "visitor123");
    JourneyDriver::settle(3);
    EXPECT_FALSE(hint->isHidden()) << "the guidance stays readable until the next attempt";
    EXPECT_GT(hint->frame().minY(), login->loginBtn.lock()->frame().maxY() - 1) << "under the form, not over it";
    EXPECT_LT(hint->frame().maxY(), window->bounds().height());

    c.cut();
    signIn("learner", "learner123", false);
    EXPECT_EQ(stack(), kSignedIn);
    EXPECT_EQ(boxText(), c.offline) << "the cause the server gave, and that the learner works offline";
    {
      pf::HeadlessHost host(window);
      writeSnapshot(host, std::string("offline-sign-in-") + c.what + ".png");
    }
    EXPECT_TRUE(hint->isHidden()) << "the next attempt took the guidance away";
    EXPECT_EQ(login->passWord.lock()->text(), "learner123");
    EXPECT_EQ(CommonService().getCurrentLoginName(), "learner");
    EXPECT_TRUE(CommonService().getAlreadyFisrtLoadSynCourse()) << "no sync bound to fail behind the notice";
    CommonService().updateAlreadyFisrtLoadSynCourse(false);
    server->clearFaultPlans();
  }
}

// Faults caught: a sign-in whose work throws (here the network stand-in under it) telling other words
// than a failed sign-in's, or none, or leaving the screen signing in so that no attempt follows.
TEST_F(LoginJourneyTest, ASignInWhoseWorkThrowsSaysTheSignInFailedAndMayBeTriedAgain) {
  auto throwing = std::make_shared<FakeTransport>();
  throwing->setScript([](const FakeTransport::Request&) -> FakeTransport::Answer {
    throw std::runtime_error("the engine went away");
  });
  RequestUtil::setTransport(throwing);
  auto login = signIn("learner", "learner123", false);
  EXPECT_FALSE(throwing->sent().empty()) << "the sign-in never reached its work";
  EXPECT_EQ(stack(), kAtLogin);
  EXPECT_EQ(boxText(), LoginService::kLoginFailedMessage);
  EXPECT_FALSE(login->isSigningIn());

  RequestUtil::setTransport(nullptr);
  ASSERT_TRUE(loop->runUntilTrue([&] { return !boxText(); }, 120));
  signIn("learner", "learner123", false);
  EXPECT_EQ(stack(), kSignedIn) << "the screen takes the next attempt";
}

// The hint says to write the server into the settings file: an attempt after that edit tries the server
// written there, without a restart, also after a launch with --server. Fault caught: the file read once
// at launch, so the edit did nothing and the hint named the old server beside a file that names another.
TEST_F(LoginJourneyTest, AServerWrittenIntoTheSettingsFileIsTriedAtTheNextAttempt) {
  const RefusingPort refusing, alsoRefusing;
  ASSERT_FALSE(refusing.host().empty());
  ASSERT_FALSE(alsoRefusing.host().empty());
  // A launch as marlune --server makes it: the server named for the process and kept in the file.
  struct CommandLineServer {
    explicit CommandLineServer(const std::string& host) { ServerSettings::setCommandLineHost(host); }
    ~CommandLineServer() { ServerSettings::setCommandLineHost(""); }
  } commandLine(refusing.host());
  SettingsFile file = SettingsFile::standard();
  ASSERT_TRUE(file.setValue("server", refusing.host(), nullptr));
  launch();
  ServiceManager::sessionCache().clear();
  ASSERT_EQ(ServiceManager::configuration()->baseUrl, refusing.host());
  auto login = showLogin();
  for (const std::string& written : {refusing.host(), alsoRefusing.host()}) {
    SCOPED_TRACE(written);
    ASSERT_TRUE(file.setValue("server", written, nullptr));
    signIn("learner", "learner123", false);
    EXPECT_EQ(stack(), kAtLogin) << "never signed in on this device";
    const std::string hint = login->serverHint->text().value_or("");
    EXPECT_NE(hint.find(written), std::string::npos) << hint;
  }
  ASSERT_TRUE(file.setValue("server", server->host(), nullptr));
  signIn("learner", "learner123", false);
  EXPECT_EQ(stack(), kSignedIn) << "on the stand-in written last";
}

// The server hint is read whole at the phone's size: each of its three texts, naming the settings file
// under a long home folder, lies between the login button and the window's bottom with nothing cut, in
// type no smaller than the hint's floor. Fault caught: the hint sized to its text with no bound from the
// room left, its last line ("…地址") under the window's bottom.
TEST_F(LoginJourneyTest, TheServerHintIsReadWholeUnderTheFormForEachOfItsTexts) {
  const RefusingPort refusing;
  ASSERT_FALSE(refusing.host().empty());
  const std::string usualHome = pf::Sandbox::home();
  const pf_test::TemporaryFolder homes;
  enum class Named { Nothing, File, Variable };
  const struct {
    const char* what;
    Named named;
    const char* words;
  } cases[] = {
      {"no server named", Named::Nothing, "marlune-devserver --open"},
      {"the server named in the settings file", Named::File, "里写 server = 地址"},
      {"the server named by the environment", Named::Variable, "MARLUNE_SERVER_HOST"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A device whose home folder has a long name.
    pf::Sandbox::setHome(homes.file(std::string("home-of-a-learner-with-a-rather-long-name-") + c.what));
    auto login = relaunchToLogin();
    pointAt(refusing.host());
    if (c.named == Named::File)
      ASSERT_TRUE(SettingsFile::standard().setValue("server", refusing.host(), nullptr));
    if (c.named == Named::Variable) setenv("MARLUNE_SERVER_HOST", refusing.host().c_str(), 1);
    signIn("visitor", "visitor123", false);
    unsetenv("MARLUNE_SERVER_HOST");

    const auto hint = login->serverHint;
    ASSERT_TRUE(hint);
    ASSERT_FALSE(hint->isHidden());
    const std::string text = hint->text().value_or("");
    EXPECT_NE(text.find(c.words), std::string::npos) << text;
    if (c.named != Named::Variable)
      EXPECT_NE(text.find(SettingsFile::standard().path()), std::string::npos) << text;
    const pf::Rect shown = hint->convertRectToView(hint->bounds(), nullptr);
    const pf::Rect button =
        login->loginBtn.lock()->convertRectToView(login->loginBtn.lock()->bounds(), nullptr);
    EXPECT_GE(shown.minY(), button.maxY()) << "under the form";
    EXPECT_LE(shown.maxY(), window->bounds().height()) << "the hint's last line is under the window's bottom";
    EXPECT_EQ(ScreenInspector::cutText(*hint), std::nullopt) << text;
    EXPECT_GE(hint->font()->pointSize(), LoginViewController::kHintSmallestFontSize);
    if (c.named == Named::File) {
      pf::HeadlessHost host(window);
      host.render();
      writeSnapshot(host, "login-hint-phone.png");
    }
  }
  pf::Sandbox::setHome(usualHome);
  relaunchToLogin();
}

// Fault caught: study made after signing in with the server out of reach never reaching it at the
// next sync (the sync went without a session and read as an expired one).
TEST_F(LoginJourneyTest, StudyAfterAnOfflineSignInReachesTheServerAtTheNextSync) {
  constexpr char kRecordSync[] = "/v1/els/phonecoursestudyrecord/sync";
  signIn("learner", "learner123", false);
  ASSERT_EQ(stack(), kSignedIn);
  CourseSyncService(delegate).syncCourseInfoAndStudyRecord();
  const RefusingPort refusing;
  relaunchToLogin();
  pointAt(refusing.host());
  signIn("learner", "learner123", false);
  ASSERT_EQ(stack(), kSignedIn);
  ASSERT_TRUE(VelkDBHelper::instance()->executeUpdate(
      "update sco_study_record set current_position = 424242 where sco_id = 'SCO-001-03'"));

  pointAt(server->host());
  const size_t before = server->calls(kRecordSync).size();
  CourseSyncService(delegate).syncCourseInfoAndStudyRecord();
  JourneyDriver::settle(1);
  EXPECT_TRUE(delegate->reports->empty()) << "the sync signed in again by itself";
  const auto calls = server->calls(kRecordSync);
  ASSERT_GT(calls.size(), before);
  bool delivered = false;
  for (const auto& [name, value] : calls.back().parameters) delivered |= value.find("424242") != std::string::npos;
  EXPECT_TRUE(delivered);
}

}  // namespace

namespace {

class LoginSnapshotTest : public SignInJourneyTest, public ::testing::WithParamInterface<pf::Screen::Profile> {
 protected:
  LoginSnapshotTest() : SignInJourneyTest(GetParam()) {}
};

// The login screen as a learner first sees it: the form on the backdrop, the blue login button, the
// ticked remember box.
TEST_P(LoginSnapshotTest, TheFormShowsOnTheBackdrop) {
  auto login = showLogin();
  pf::HeadlessHost host(window);
  host.render();
  writeSnapshot(host, GetParam() == pf::Screen::Profile::Phone ? "login-phone.png" : "login-tablet.png");
  const auto centreOf = [](const std::shared_ptr<pf::View>& view) {
    const pf::Rect frame = view->convertRectToView(view->bounds(), nullptr);
    return pf::Point(frame.midX(), frame.midY());
  };
  const pf::Rect button = login->loginBtn.lock()->convertRectToView(login->loginBtn.lock()->bounds(), nullptr);
  const pf::Pixel buttonPixel = host.pixelAt({button.minX() + 12, button.midY()});
  EXPECT_GT(buttonPixel.blue, buttonPixel.red + 60) << "the blue login button";
  const pf::Pixel field = host.pixelAt({login->passWord.lock()->convertRectToView(login->passWord.lock()->bounds(), nullptr).maxX() - 8,
                                        centreOf(login->passWord.lock()).y});
  EXPECT_GT(field.red, 230) << "a white field";
  const pf::Pixel backdrop = host.pixelAt({4, window->bounds().height() - 4});
  EXPECT_GT(backdrop.red, 190);
  const pf::Pixel box = host.pixelAt(centreOf(login->checkImgView.lock()));
  EXPECT_GT(box.blue, box.red) << "the ticked box";
}

INSTANTIATE_TEST_SUITE_P(Profiles, LoginSnapshotTest,
                         ::testing::Values(pf::Screen::Profile::Phone, pf::Screen::Profile::Tablet));

}  // namespace

}  // namespace app
