// Addresses of other applications opened by the desktop's handler for their scheme, through GIO, on a
// desktop of the test's own (FakeDesktop): its one handler writes the address it was given to a file.
// GIO reads the desktop's folders once per process, so the checks run in a child process.

#include <gtest/gtest.h>

#include "platform/ui/application/Application.h"
#include "platform/ui/application/DesktopUrlHandlers.h"
#include "tests/support/FakeDesktop.h"

namespace {

constexpr char kMail[] = "marlunemail://:open";
constexpr char kNews[] = "marlunenews://:open";

// Runs only as the child of the test below, on its fake desktop with a handler of "marlunemail".
TEST(DesktopUrlHandlersChild, OpensOnlyWhatTheDesktopHandles) {
  if (!pf_test::FakeDesktop::inChild()) GTEST_SKIP() << "runs only as the child of DesktopUrlHandlersTest";
  auto& application = pf::Application::sharedApplication();
  EXPECT_FALSE(application.canOpenURL(kMail)) << "the desktop's handlers only once the program turns them on";
  application.setOpensURLsThroughDesktop(true);
  EXPECT_TRUE(application.canOpenURL(kMail));
  EXPECT_FALSE(application.canOpenURL(kNews));
  EXPECT_FALSE(application.openURL(kNews)) << "no handler: nothing opens";
  std::string failure;
  EXPECT_FALSE(pf::DesktopUrlHandlers::open(kNews, &failure));
  EXPECT_NE(failure.find("marlunenews"), std::string::npos) << failure;
  EXPECT_TRUE(application.openURL(kMail));
  application.setOpensURLsThroughDesktop(false);
}

// Faults caught: an address reported opened while nothing opened it (an in-app stand-in); a scheme
// without a handler answering that it can be opened; the handler given another address.
TEST(DesktopUrlHandlersTest, TheDesktopsHandlerForTheSchemeOpensTheAddress) {
  pf_test::FakeDesktop desktop("marlunemail");
  pf_test::ChildProcess child("DesktopUrlHandlersChild.OpensOnlyWhatTheDesktopHandles", desktop.settings());
  ASSERT_TRUE(child.started());
  EXPECT_EQ(child.waitExit(120), 0) << "the child's checks failed";
  EXPECT_EQ(desktop.opened(30), std::optional<std::string>(kMail)) << "the handler never ran with the address";
}

}  // namespace
