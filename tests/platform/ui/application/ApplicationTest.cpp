/*
 * Checks the shared Application with its Screen and Device: screen profiles, status bar geometry
 * in each orientation, life-cycle calls to the delegate and to observers, URL handlers chosen by
 * scheme, background tasks and device orientation notifications. The tests drive process-wide
 * singletons, and within a test each step reads state left by the one before it, such as whether
 * the status bar is hidden or what the current orientation is.
 */
#include "platform/ui/application/Application.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/application/Device.h"
#include "platform/ui/application/Screen.h"
#include "tests/platform/ui/UiTest.h"

namespace {

using pf::Application;
using pf::Screen;
using testing::ElementsAre;

using ApplicationTest = UiTest;

TEST_F(ApplicationTest, ScreenProfilesSetBoundsScaleAndIdiom) {
  struct Case {
    std::string text;
    double width, height, scale;
    pf::Device::Idiom idiom;
  };
  // Each profile text sets bounds, scale and idiom together; "tablet@2x" keeps the tablet bounds
  // and changes only the scale.
  for (const auto& c : {Case{"phone", 320, 480, 2, pf::Device::Idiom::Phone},
                        Case{"tablet", 768, 1024, 1, pf::Device::Idiom::Pad},
                        Case{"tablet@2x", 768, 1024, 2, pf::Device::Idiom::Pad}}) {
    ASSERT_TRUE(Screen::configure(c.text)) << c.text;
    EXPECT_EQ(Screen::mainScreen().bounds(), pf::Rect(0, 0, c.width, c.height)) << c.text;
    EXPECT_EQ(Screen::mainScreen().scale(), c.scale) << c.text;
    EXPECT_EQ(pf::Device::currentDevice().userInterfaceIdiom(), c.idiom) << c.text;
  }
  // An unknown profile name is rejected with false.
  EXPECT_FALSE(Screen::configure("watch"));
  Screen::configure(Screen::Profile::Phone);
  // On the phone profile with the bar shown, the application frame is the bounds minus the
  // 20-point bar at the top: it starts at y 20 and is 480 - 20 = 460 high.
  EXPECT_EQ(Screen::mainScreen().applicationFrame(), pf::Rect(0, 20, 320, 460));
  Application::sharedApplication().setStatusBarHidden(true);
  // With the bar hidden, the application frame is the whole 320 by 480 screen.
  EXPECT_EQ(Screen::mainScreen().applicationFrame(), pf::Rect(0, 0, 320, 480));
}

// Fault caught: a status bar frame that ignores the orientation, so in landscape the bar's height
// (the frame's width there) is the screen's width and turned screens start 320 points low.
TEST_F(ApplicationTest, TheStatusBarLiesAlongTheInterfacesTopEdgeInScreenCoordinates) {
  using O = Application::InterfaceOrientation;
  struct Case {
    O orientation;
    pf::Rect bar, applicationFrame;
  };
  auto& application = Application::sharedApplication();
  // In landscape the 20-point bar runs down one side: in LandscapeLeft it sits at x 300 (320 - 20)
  // and leaves 300 by 480 from x 0, and in LandscapeRight it sits at x 0 and moves the frame to x
  // 20.
  for (const auto& c : {Case{O::Portrait, {0, 0, 320, 20}, {0, 20, 320, 460}},
                        Case{O::PortraitUpsideDown, {0, 460, 320, 20}, {0, 0, 320, 460}},
                        Case{O::LandscapeLeft, {300, 0, 20, 480}, {0, 0, 300, 480}},
                        Case{O::LandscapeRight, {0, 0, 20, 480}, {20, 0, 300, 480}}}) {
    // The orientation's number labels any failure in this round.
    const int n = static_cast<int>(c.orientation);
    // The bar is shown again at the start of each round, because the previous round ended with it
    // hidden.
    application.setStatusBarHidden(false);
    application.setStatusBarOrientation(c.orientation);
    EXPECT_EQ(application.statusBarFrame(), c.bar) << n;
    // statusBarHeight stays 20 in every orientation, even where the frame is 20 wide rather than
    // 20 tall.
    EXPECT_EQ(application.statusBarHeight(), 20) << n;
    EXPECT_EQ(Screen::mainScreen().applicationFrame(), c.applicationFrame) << n;
    application.setStatusBarHidden(true);
    // When the bar is hidden its frame is empty, and the application frame equals the screen
    // bounds.
    EXPECT_TRUE(application.statusBarFrame().isEmpty()) << n;
    EXPECT_EQ(application.statusBarHeight(), 0) << n;
    EXPECT_EQ(Screen::mainScreen().applicationFrame(), Screen::mainScreen().bounds()) << n;
  }
}

TEST_F(ApplicationTest, LifeCycleReachesDelegateAndObserversInOrder) {
  // The delegate records each call as a string so that the order of calls can be compared.
  struct Log : pf::ApplicationDelegate {
    std::vector<std::string> calls;
    bool didFinishLaunching(Application&) override { return calls.push_back("launch"), true; }
    void applicationDidEnterBackground(Application&) override { calls.push_back("background"); }
    // Observers of the return check for the background state, as the device reports it then.
    void applicationWillEnterForeground(Application& application) override {
      calls.push_back(application.applicationState() == Application::State::Background ? "foreground"
                                                                                       : "foreground in wrong state");
    }
    void applicationWillTerminate(Application&) override { calls.push_back("terminate"); }
  };
  auto log = std::make_shared<Log>();
  auto& application = Application::sharedApplication();
  application.setDelegate(log);
  std::vector<std::string> posted;
  std::vector<pf::NotificationCenter::Observation> observations;
  // One observer for each of the three life-cycle notifications; the returned observations are
  // kept in a vector that lasts for the whole test.
  for (const char* name :
       {Application::kDidEnterBackgroundNotification, Application::kWillEnterForegroundNotification,
        Application::kWillTerminateNotification})
    observations.push_back(pf::NotificationCenter::defaultCenter().addObserver(
        name, nullptr, [&](const pf::Notification& n) { posted.push_back(n.name); }));

  EXPECT_TRUE(application.launch());
  application.enterBackground();
  // A second enterBackground while already in the background: each expected list has only one
  // background entry, so the repeat must call and post nothing.
  application.enterBackground();
  EXPECT_EQ(application.applicationState(), Application::State::Background);
  application.enterForeground();
  application.terminate();

  EXPECT_THAT(log->calls, ElementsAre("launch", "background", "foreground", "terminate"));
  // No launch notification is observed, so posted holds only the three later entries.
  EXPECT_THAT(posted, ElementsAre(Application::kDidEnterBackgroundNotification,
                                  Application::kWillEnterForegroundNotification,
                                  Application::kWillTerminateNotification));
}

TEST_F(ApplicationTest, UrlsOpenThroughTheHandlerOfTheirScheme) {
  auto& application = Application::sharedApplication();
  std::vector<std::string> opened;
  // The handler is registered as "ExamApp", while the checks below use "examapp" and "EXAMAPP", so
  // schemes match without regard to case.
  application.registerUrlHandler("ExamApp", [&](const std::string& url) {
    opened.push_back(url);
    return true;
  });

  EXPECT_TRUE(application.canOpenURL("examapp:open"));
  EXPECT_FALSE(application.canOpenURL("other:open"));
  // A string with no colon has no scheme, so nothing can open it.
  EXPECT_FALSE(application.canOpenURL("no scheme"));
  EXPECT_TRUE(application.openURL("EXAMAPP:open"));
  EXPECT_FALSE(application.openURL("other:open"));
  // The handler receives the address exactly as it was given, with the scheme still in upper case.
  EXPECT_THAT(opened, ElementsAre("EXAMAPP:open"));
}

TEST_F(ApplicationTest, BackgroundTasksEndOnceAndExpireTheRest) {
  auto& application = Application::sharedApplication();
  int expired = 0;
  // Each task gets its own expiration handler; both handlers increase one counter.
  const auto first = application.beginBackgroundTask([&] { ++expired; });
  const auto second = application.beginBackgroundTask([&] { ++expired; });
  EXPECT_NE(first, Application::kBackgroundTaskInvalid);
  EXPECT_NE(first, second);
  application.endBackgroundTask(first);
  // Ending first a second time and ending the invalid id change nothing: only second is still
  // open, so the count is 1.
  application.endBackgroundTask(first);
  application.endBackgroundTask(Application::kBackgroundTaskInvalid);
  EXPECT_EQ(application.backgroundTaskCount(), 1u);

  // Expiry runs the handler of each task still open, here only second's, so expired becomes 1, and
  // then no tasks remain.
  application.expireBackgroundTasks();

  EXPECT_EQ(expired, 1);
  EXPECT_EQ(application.backgroundTaskCount(), 0u);
}

TEST_F(ApplicationTest, OrientationNotificationsOnlyWhileAskedFor) {
  auto& device = pf::Device::currentDevice();
  int changes = 0;
  auto observation = pf::NotificationCenter::defaultCenter().addObserver(
      pf::Device::kOrientationDidChangeNotification, nullptr, [&](const pf::Notification&) { ++changes; });

  // This change comes before notifications are asked for, so it is not counted.
  device.setOrientation(pf::Device::Orientation::LandscapeLeft);
  device.beginGeneratingDeviceOrientationNotifications();
  device.setOrientation(pf::Device::Orientation::Portrait);
  // Setting the same orientation again is not counted, so only an actual change posts.
  device.setOrientation(pf::Device::Orientation::Portrait);
  device.endGeneratingDeviceOrientationNotifications();
  // After endGenerating, changes post nothing, and the total stays at 1.
  device.setOrientation(pf::Device::Orientation::LandscapeRight);
  device.setOrientation(pf::Device::Orientation::Portrait);

  EXPECT_EQ(changes, 1);
}

}  // namespace
