/*
 * Holds a download mid-transfer and checks what the application delegate does to it when the app
 * enters the background or terminates, under each kind of network set through a manual
 * reachability provider. For each test the fixture installs that provider in place of the
 * process-wide one. TearDown restores the previous provider and resets the shared application.
 * Each case starts its own unit, whose server holds back the second half, so the download is still
 * running when the delegate is called.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/AppDelegate.h"
#include "platform/net/ManualReachabilityProvider.h"
#include "platform/net/ReachabilityFlags.h"
#include "platform/ui/application/Application.h"
#include "tests/app/service/cms/DownloadFixture.h"

namespace app {

namespace download_test {
namespace {

// Leaving the foreground pauses the running download unless the device is on Wi-Fi; terminating
// always pauses it.
class AppDelegateBackgroundTest : public DownloadFixture {
 protected:
  // The fixture's own SetUp runs first, so `service` exists before the provider is installed and
  // the download list is read.
  void SetUp() override {
    DownloadFixture::SetUp();
    previous = pf::ReachabilityProvider::install(network);
    service->getDownloadInfos();
  }
  // Undoes SetUp in reverse order, so the next test finds the reachability provider it had before.
  void TearDown() override {
    pf::ReachabilityProvider::install(previous);
    pf::Application::sharedApplication().reset();
    DownloadFixture::TearDown();
  }
  // A download of the unit under way, its server holding the second half back.
  void startRunning(const std::string& scoId, int halvesBefore) {
    ASSERT_TRUE(service->startDownloadingSco(unit(scoId, "/held/" + scoId + ".mp4")));
    // heldHalves counts the halves the server has held back over the whole test, one per earlier
    // case. The case at index 2 therefore waits for heldHalves == 3.
    ASSERT_TRUE(runUntil([&] { return heldHalves == halvesBefore + 1 && stateOf(scoId) == DownloadInfo::kDownloading; }));
  }

  std::shared_ptr<pf::ManualReachabilityProvider> network = std::make_shared<pf::ManualReachabilityProvider>();
  std::shared_ptr<pf::ReachabilityProvider> previous;
  AppDelegate delegate;
};

TEST_F(AppDelegateBackgroundTest, OnlyWiFiKeepsDownloadsRunningInTheBackground) {
  struct Case {
    const char* network;
    std::optional<pf::ReachabilityFlags> flags;
    bool terminate;
    int state;
  };
  // The last case has the same Wi-Fi flags as the first, so only the terminate flag separates a
  // kept download from a paused one.
  const Case cases[] = {
      {"Wi-Fi", pf::kReachabilityFlagsReachable | pf::kReachabilityFlagsIsDirect, false, DownloadInfo::kDownloading},
      {"cellular", pf::kReachabilityFlagsReachable | pf::kReachabilityFlagsIsWWAN, false, DownloadInfo::kPaused},
      {"none", 0u, false, DownloadInfo::kPaused},
      {"Wi-Fi, terminating", pf::kReachabilityFlagsReachable | pf::kReachabilityFlagsIsDirect, true,
       DownloadInfo::kPaused},
  };
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.network);
    // A distinct unit for each case (B0, B1, ...), so no earlier case's download state is read as
    // this one's.
    const std::string id = "B" + std::to_string(index);
    startRunning(id, index++);
    // An ASSERT inside startRunning only leaves that helper, so the test has to stop here itself.
    if (HasFatalFailure()) return;
    network->setFlags(c.flags);
    auto& application = pf::Application::sharedApplication();
    if (c.terminate) {
      delegate.applicationWillTerminate(application);
    } else {
      delegate.applicationDidEnterBackground(application);
    }
    EXPECT_EQ(stateOf(id), c.state);
    // Pauses the download in every case, including the one the Wi-Fi case left running, before the
    // next case starts.
    service->pauseDownloadingSco(id);
  }
}

}  // namespace
}  // namespace download_test

}  // namespace app
