// The desktop's services over the session bus, against fakes on a private bus (the tests run only
// under dbus-run-session, see tests/CMakeLists.txt): the file chooser's answer (also from a portal the
// bus starts on demand, or one that leaves), an address handed to
// the portal's opener, a notification's words, and a second launch on one data folder reaching the
// first.

#include <gtest/gtest.h>

#include <gio/gio.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "platform/desktop/DesktopNotifications.h"
#include "platform/desktop/PortalFileChooser.h"
#include "platform/desktop/PortalUriOpener.h"
#include "platform/desktop/SessionBus.h"
#include "platform/desktop/SingleInstance.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/application/Application.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FakeDesktop.h"
#include "tests/support/FakeSessionServices.h"
#include "tests/support/TemporaryFolder.h"

namespace {

using pf_test::FakeSessionServices;

// Names the data folder the second launch opens.
constexpr char kSecondLaunchSetting[] = "MARLUNE_TEST_SECOND_LAUNCH";
constexpr char kActivatedPortalSetting[] = "MARLUNE_TEST_ACTIVATED_PORTAL";
// The chooser's answers are names only: no file is made or read.
constexpr char kActivatedChoice[] = "/home/learner/Pictures/started on demand.png";

// The bus reads its services folder again.
void reloadBusConfiguration() {
  GVariant* reply = g_dbus_connection_call_sync(pf::SessionBus::connection(), "org.freedesktop.DBus",
                                                "/org/freedesktop/DBus", "org.freedesktop.DBus", "ReloadConfig",
                                                nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
  if (reply) g_variant_unref(reply);
}

class SessionBusServicesTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!pf_test::PrivateBus::present()) GTEST_SKIP() << "runs on a private session bus only";
    pf::SessionBus::setEnabled(true);
  }
  void TearDown() override { pf::SessionBus::setEnabled(false); }
};

// Waits for the chooser's answer on the main run loop; nullopt when none came.
std::optional<std::optional<std::string>> choosePictureAndWait() {
  std::optional<std::optional<std::string>> answer;
  pf::PortalFileChooser::choosePicture("选择图片", [&](const std::optional<std::string>& path) { answer = path; });
  EXPECT_TRUE(pf::RunLoop::main()->runUntilTrue([&] { return answer.has_value(); }, 60));
  return answer;
}

// Faults caught: a choice that never reaches the caller, a cancel or a failure taken for a file (also
// when the portal's answer still carries one), the chooser asked while no portal runs.
TEST_F(SessionBusServicesTest, TheChoosersAnswerReachesTheCaller) {
  {
    FakeSessionServices services;
    ASSERT_TRUE(services.running());
    ASSERT_TRUE(pf::PortalFileChooser::available());
    struct Case {
      unsigned response;
      std::optional<std::string> carried;
      std::optional<std::string> expected;
    };
    const Case cases[] = {
        {0, "/home/learner/Pictures/a picture.png", "/home/learner/Pictures/a picture.png"},
        {1, std::nullopt, std::nullopt},
        {1, "/home/learner/Pictures/cancelled.png", std::nullopt},
        {2, "/home/learner/Pictures/failed.png", std::nullopt},
    };
    for (const Case& c : cases) {
      services.answerNext(c.response, c.carried);
      const auto answer = choosePictureAndWait();
      ASSERT_TRUE(answer.has_value()) << "response " << c.response;
      EXPECT_EQ(*answer, c.expected) << "response " << c.response;
    }
    EXPECT_EQ(services.chooserTitles, std::vector<std::string>(std::size(cases), "选择图片"));
  }
  EXPECT_FALSE(pf::PortalFileChooser::available()) << "the portal left the bus";
}

// Faults caught: the caller waiting for ever on a portal that left the bus with its dialog open, or
// that another portal replaced (a restart): the new one knows nothing of the request.
TEST_F(SessionBusServicesTest, APortalThatGoesDuringAChoiceGivesNoPicture) {
  for (const bool replaced : {false, true}) {
    SCOPED_TRACE(replaced ? "replaced" : "left");
    FakeSessionServices services(pf_test::FakeServicesOffer{.portal = true, .notifications = false});
    ASSERT_TRUE(services.running());
    if (replaced) {
      services.holdNextChoice();
    } else {
      services.leaveOnNextChoice();
    }
    std::optional<std::optional<std::string>> answer;
    pf::PortalFileChooser::choosePicture("选择图片", [&](const std::optional<std::string>& path) { answer = path; });
    std::unique_ptr<FakeSessionServices> replacement;
    ASSERT_TRUE(services.waitFor([](FakeSessionServices& s) { return !s.chooserTitles.empty(); }));
    if (replaced) {
      replacement = std::make_unique<FakeSessionServices>(
          pf_test::FakeServicesOffer{.portal = true,
                                     .notifications = false,
                                     .choice = "/home/learner/Pictures/another.png",
                                     .replaces = true});
      ASSERT_TRUE(replacement->running());
    }
    ASSERT_TRUE(pf::RunLoop::main()->runUntilTrue([&] { return answer.has_value(); }, 60));
    ASSERT_TRUE(answer.has_value()) << "no answer after the portal went";
    EXPECT_EQ(*answer, std::nullopt);
  }
}

// The portal the bus starts on demand: run by the bus, from the service file the test below writes.
TEST(SessionBusActivatedPortal, Serves) {
  if (!std::getenv(kActivatedPortalSetting)) GTEST_SKIP() << "runs only when the private bus starts it";
  FakeSessionServices services(
      pf_test::FakeServicesOffer{.portal = true, .notifications = false, .choice = kActivatedChoice});
  ASSERT_TRUE(services.running());
  EXPECT_TRUE(services.waitFor([](FakeSessionServices& s) { return !s.chooserTitles.empty(); }));
}

// Fault caught: a portal installed but not yet running taken for none (the app falls back to its own
// pictures folder instead of the desktop's chooser).
TEST_F(SessionBusServicesTest, APortalNotYetRunningIsStartedByTheCall) {
  const char* services = std::getenv("MARLUNE_TEST_BUS_SERVICES");
  if (!services) GTEST_SKIP() << "the private bus has no services folder";
  const std::string serviceFile = std::string(services) + "/org.freedesktop.portal.Desktop.service";
  // Gone with the case however it ends, so the other cases find no portal to start, and none still
  // holding the portal's name (the started one leaves once it answered; on a loaded machine, later).
  struct Removal {
    const std::string& file;
    ~Removal() {
      std::filesystem::remove(file);
      reloadBusConfiguration();
      const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (pf::SessionBus::hasOwner("org.freedesktop.portal.Desktop") &&
             std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      EXPECT_FALSE(pf::SessionBus::hasOwner("org.freedesktop.portal.Desktop")) << "the started portal stays";
    }
  } removal{serviceFile};
  ASSERT_FALSE(pf::SessionBus::hasOwner("org.freedesktop.portal.Desktop"));
  EXPECT_FALSE(pf::PortalFileChooser::available()) << "nothing to start yet";
  std::ofstream(serviceFile) << "[D-BUS Service]\nName=org.freedesktop.portal.Desktop\nExec=/usr/bin/env "
                             << kActivatedPortalSetting << "=1 MARLUNE_TEST_PRIVATE_BUS=1 "
                             << std::filesystem::read_symlink("/proc/self/exe").string()
                             << " --gtest_filter=SessionBusActivatedPortal.Serves\n";
  reloadBusConfiguration();
  EXPECT_TRUE(pf::PortalFileChooser::available());
  const auto answer = choosePictureAndWait();
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(*answer, std::optional<std::string>(kActivatedChoice));
}

// Faults caught: the body's words lost or given as markup, a notification sent to nobody.
TEST_F(SessionBusServicesTest, ANotificationCarriesItsWords) {
  FakeSessionServices services;
  ASSERT_TRUE(services.running());
  pf::DesktopNotifications::setApplication("Marlune", "com.tessavorn.marlune");
  ASSERT_TRUE(pf::DesktopNotifications::notify("下载完成", "1.1 <沟通> & 倾听"));
  ASSERT_TRUE(services.waitFor([](FakeSessionServices& s) { return !s.notifications.empty(); }));
  EXPECT_EQ(services.notifications.front().application, "Marlune");
  EXPECT_EQ(services.notifications.front().summary, "下载完成");
  EXPECT_EQ(services.notifications.front().body, "1.1 &lt;沟通&gt; &amp; 倾听");
}

// Run as the child of the test below, on the same bus.
TEST(SessionBusLinkChild, OpensThroughThePortal) {
  if (!pf_test::FakeDesktop::inChild()) GTEST_SKIP() << "runs only as the child of SessionBusServicesTest";
  pf::SessionBus::setEnabled(true);
  auto& application = pf::Application::sharedApplication();
  application.setOpensURLsThroughDesktop(true);
  EXPECT_TRUE(application.canOpenURL("marlunemail://:open"));
  EXPECT_TRUE(application.openURL("marlunemail://:open"));
  EXPECT_FALSE(application.openURL("marlunenews://:open")) << "no handler for the scheme";
  application.setOpensURLsThroughDesktop(false);
}

// Faults caught: a link opened behind the portal's back (it would not reach a sandboxed desktop's
// handler), an address without a handler handed on anyway.
TEST_F(SessionBusServicesTest, ALinkReachesThePortalsOpener) {
  FakeSessionServices services;
  ASSERT_TRUE(services.running());
  pf_test::FakeDesktop desktop("marlunemail");
  pf_test::ChildProcess::Settings settings = desktop.settings();
  std::erase_if(settings, [](const auto& setting) { return setting.first == "DBUS_SESSION_BUS_ADDRESS"; });
  pf_test::ChildProcess child("SessionBusLinkChild.OpensThroughThePortal", settings);
  ASSERT_TRUE(child.started());
  EXPECT_EQ(child.waitExit(120), 0) << "the child's checks failed";
  ASSERT_TRUE(services.waitFor([](FakeSessionServices& s) { return !s.opened.empty(); }, 30));
  EXPECT_EQ(services.opened, std::vector<std::string>{"marlunemail://:open"});
  EXPECT_FALSE(desktop.opened(0.5)) << "GIO's handler ran beside the portal";
}

// The second launch: run as the child of the test below.
TEST(SingleInstanceChild, ReachesTheFirst) {
  const char* folder = std::getenv(kSecondLaunchSetting);
  if (!folder) GTEST_SKIP() << "runs only as the child of SessionBusServicesTest";
  pf::SessionBus::setEnabled(true);
  bool raised = false;
  pf::SingleInstance second(folder, [&] { raised = true; });
  std::string error;
  EXPECT_EQ(second.claim(&error), pf::SingleInstance::Claim::AnotherRaised) << error;
  EXPECT_FALSE(raised);
}

// Faults caught: a second launch opening the same folder beside the first, the first never told to
// come to the front, another folder's launch turned away, the name kept after the first ends.
TEST_F(SessionBusServicesTest, ASecondLaunchOnOneFolderRaisesTheFirst) {
  const pf_test::TemporaryFolder scratch;
  const std::string shared = scratch.file("data");
  int raises = 0;
  {
    pf::SingleInstance first(shared, [&] { ++raises; });
    std::string error;
    ASSERT_EQ(first.claim(&error), pf::SingleInstance::Claim::First) << error;
    pf::SingleInstance other(shared + "-other", [] {});
    EXPECT_EQ(other.claim(&error), pf::SingleInstance::Claim::First) << "another folder is another learner's";
    pf_test::ChildProcess child("SingleInstanceChild.ReachesTheFirst", {{kSecondLaunchSetting, shared}});
    ASSERT_TRUE(child.started());
    EXPECT_EQ(child.waitExit(120), 0) << "the second launch's checks failed";
    EXPECT_TRUE(pf::RunLoop::main()->runUntilTrue([&] { return raises == 1; }, 60));
  }
  pf::SingleInstance again(shared, [] {});
  std::string error;
  EXPECT_EQ(again.claim(&error), pf::SingleInstance::Claim::First) << "the name outlived its launch";
}

}  // namespace
