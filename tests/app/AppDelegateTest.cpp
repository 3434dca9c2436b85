#include "app/AppDelegate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <memory>

#include "app/controller/cmn/BaseViewController.h"
#include "app/controller/cmn/CmnViewClasses.h"
#include "app/util/ViewUtil.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/VirtualClock.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/NavigationBarMaker.h"
#include "platform/ui/controls/NavigationItem.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/Window.h"
#include "tests/app/controller/cmn/CmnScreenTest.h"
#include "tests/app/support/AppSandbox.h"
#include "tests/app/support/EarlierReleaseDatabase.h"

namespace app {

namespace {

// Launches of the application on one device, on the phone or the tablet, with plain base screens
// standing in for the help pages and the login screen (each titled after its class and interface file).
class AppDelegateTest : public AppSandbox, public ::testing::WithParamInterface<pf::Screen::Profile> {
 protected:
  void SetUp() override {
    AppSandbox::SetUp();
    // The virtual clock goes in first, so launchApp's `runUntil(now + 1)` advances virtual time,
    // not wall time.
    pf::Clock::install(clock);
    pf::RunLoop::setMainThread();
    pf::RunLoop::main()->clear();
    cmn_test::resetUi();
    pf::Screen::configure(GetParam());
    cmn_test::copyAssembledBundle(bundlePath());
    registerCmnViewClasses();
    for (const char* name : {AppDelegate::kHelpScreenClass, AppDelegate::kLoginScreenClass}) {
      // The factory captures `name`, so the title reads class then nib. firstScreen compares it
      // with help() and login(), which expect the nib name to end in `_ipad` on the tablet.
      ViewUtil::registerScreenClass(name, [name](const std::string& nibName) {
        auto screen = std::make_shared<BaseViewController>();
        screen->navigationItem()->setTitle(std::string(name) + " " + nibName);
        return screen;
      });
    }
  }
  void TearDown() override {
    // The delegate is released before the UI and screen classes are reset.
    delegate.reset();
    cmn_test::resetUi();
    ViewUtil::resetScreenClasses();
    pf::NavigationBarMaker::setMaker({});
    // Puts the screen back to the phone profile whatever this run's parameter was.
    pf::Screen::configure(pf::Screen::Profile::Phone);
    pf::RunLoop::main()->clear();
    pf::Clock::install(nullptr);
    AppSandbox::TearDown();
  }
  // A new process on this device, launched by the application delegate.
  void launchApp() {
    // The old delegate and its UI are dropped before relaunch, so nothing from the previous launch
    // reaches the next one except the sandbox's files.
    delegate.reset();
    cmn_test::resetUi();
    relaunch();
    delegate = std::make_shared<AppDelegate>();
    pf::Application::sharedApplication().setDelegate(delegate);
    ASSERT_TRUE(pf::Application::sharedApplication().launch());
    // Runs the main loop for one virtual second, so work the launch posted has run before the
    // screen is read.
    pf::RunLoop::main()->runUntil(pf::Clock::now() + 1);
  }
  // The title of the first screen: its class and interface file, or the message shown in its place.
  std::string firstScreen() const {
    auto root = std::dynamic_pointer_cast<pf::NavigationController>(delegate->window->rootViewController());
    // Any count other than one root screen gives a marker string, which the EXPECT failure message
    // then shows.
    if (!root || root->viewControllers().size() != 1) return "(no single root screen)";
    const auto title = root->viewControllers().front()->navigationItem()->title();
    return title.value_or("(untitled)");
  }
  std::string suffix() const { return GetParam() == pf::Screen::Profile::Tablet ? "_ipad" : ""; }
  std::string help() const { return std::string("HelpViewController HelpViewController") + suffix(); }
  std::string login() const { return std::string("LoginViewController LoginViewController") + suffix(); }

  std::shared_ptr<pf::VirtualClock> clock = std::make_shared<pf::VirtualClock>();
  std::shared_ptr<AppDelegate> delegate;
};

TEST_P(AppDelegateTest, TheHelpPagesShowOncePerInstalledVersionAndLoginOtherwise) {
  launchApp();
  EXPECT_EQ(firstScreen(), help()) << "fresh install";
  EXPECT_EQ(delegate->window->backgroundColor(), pf::Color::black());
  EXPECT_TRUE(delegate->window->isKeyWindow());
  EXPECT_EQ(ViewUtil::getWindowRootViewController(), delegate->window->rootViewController());
  launchApp();
  EXPECT_EQ(firstScreen(), login()) << "relaunch";
  // A different installed version, so the next launch counts as the first one of that version.
  installVersion("9.9");
  launchApp();
  EXPECT_EQ(firstScreen(), help()) << "first launch of a new version";
  launchApp();
  EXPECT_EQ(firstScreen(), login()) << "second launch of that version";
}

// A migration that throws (here the earlier release's course records name a class the mapping lacks)
// is logged and the launch goes on to the first screen.
TEST_P(AppDelegateTest, AThrowingMigrationStillEndsAtTheFirstScreen) {
  app_test::EarlierReleaseDatabase::write(pf::Sandbox::documentsPath() + "/Marlune/Marlune.db");
  const std::string mappingPath = bundlePath() + "/DBConfig.xml";
  std::ifstream in(mappingPath);
  const std::string mapping((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Matches a CourseStudyRecord entity, whether self-closing or with a body. The lazy `[\s\S]*?`
  // stops at the first `</entity>`, so only that entity is removed, along with the newline and
  // indent before it.
  const std::regex entity("\\n *<entity className=\"CourseStudyRecord\"([^>]*/>|[^>]*>[\\s\\S]*?</entity>)");
  std::ofstream(mappingPath, std::ios::trunc) << std::regex_replace(mapping, entity, "");
  // Capture starts before the launch, so the migration's exception is logged into it.
  pf::Log::Capture log;
  launchApp();
  EXPECT_EQ(firstScreen(), help());
  EXPECT_FALSE(log.lines().empty()) << "the exception is logged";
}

// A database that cannot be made (a full disk) leaves a message instead of the first screen, and the
// process goes on: nothing pauses downloads that cannot exist.
TEST_P(AppDelegateTest, AnUnavailableDatabaseShowsAMessageAndKeepsTheProcessAlive) {
  // The database path becomes a directory with a child in it, so the database cannot be made
  // there.
  std::filesystem::create_directories(databasePath() + "/blocked");
  launchApp();
  EXPECT_EQ(delegate->databaseStart(), InitService::DatabaseStart::Unavailable);
  auto root = std::dynamic_pointer_cast<pf::NavigationController>(delegate->window->rootViewController());
  ASSERT_TRUE(root);
  auto screen = root->topViewController();
  std::shared_ptr<pf::Label> message;
  // Takes the last Label among the screen's subviews as the message.
  for (const auto& view : screen->view()->subviews())
    if (auto label = std::dynamic_pointer_cast<pf::Label>(view)) message = label;
  ASSERT_TRUE(message);
  EXPECT_EQ(message->text(), AppDelegate::kDatabaseUnavailableText);
  // Entering the background and terminating must not end the process; the render afterwards still
  // succeeds and shows white at (20, 300).
  pf::Application::sharedApplication().enterBackground();
  pf::Application::sharedApplication().terminate();
  pf::HeadlessHost host;
  ASSERT_TRUE(host.render());
  EXPECT_EQ(host.pixelAt({20, 300}), (pf::Pixel{255, 255, 255, 255}));
}

TEST_P(AppDelegateTest, SnapshotOfTheFirstScreen) {
  launchApp();
  pf::HeadlessHost host;
  ASSERT_TRUE(host.render());
  const pf::Rect screen = pf::Screen::mainScreen().bounds();
  // Mid-width at 70% of the height, where the common backdrop shows. A red value above 200 tells
  // it apart from the black window background.
  const pf::Pixel backdrop = host.pixelAt({screen.width() / 2, screen.height() * 0.7});
  EXPECT_GT(backdrop.red, 200) << "the common backdrop, not the black window";
  // The PNG is written only when MARLUNE_SNAPSHOT_DIR is set.
  if (const char* folder = std::getenv("MARLUNE_SNAPSHOT_DIR"))
    host.writePng(std::string(folder) + "/first-screen" + suffix() + ".png");
}

INSTANTIATE_TEST_SUITE_P(Profiles, AppDelegateTest,
                         ::testing::Values(pf::Screen::Profile::Phone, pf::Screen::Profile::Tablet),
                         [](const auto& info) {
                           // Names each instance Phone or Tablet in test names, matching the
                           // profile.
                           return info.param == pf::Screen::Profile::Phone ? "Phone" : "Tablet";
                         });

}  // namespace

}  // namespace app
