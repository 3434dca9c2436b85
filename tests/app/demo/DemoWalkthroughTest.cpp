// The app's walk-through of a learner's day against the stand-in serving every demo method, as
// scripts/run runs it: each step must do what it says, twice on the same device.

#include "app/Walkthrough.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/service/cms/DownloadService.h"
#include "core/open/RequestUtil.h"
#include "core/open/ServiceManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/ManualReachabilityProvider.h"
#include "tests/app/support/AppSandbox.h"
#include "tools/devserver/demo/DemoMethods.h"
#include "tools/devserver/open/OpenDataFolder.h"

namespace app {

namespace {

// Runs the app's walkthrough against a server that has every demo method installed. The server's
// settings are kept so that each launchAgainstServer can point a new launch at it. SetUp and
// TearDown set up and undo the run loop, the reachability provider and the server, in the same
// order as the sign-in tests.
class DemoWalkthroughTest : public AppSandbox {
 protected:
  void SetUp() override {
    AppSandbox::SetUp();
    pf::RunLoop::setMainThread();
    previousProvider_ = pf::ReachabilityProvider::install(reachability_);
    reachability_->setFlags(pf::kReachabilityFlagsReachable | pf::kReachabilityFlagsIsDirect);
    std::string problem;
    const auto folder = devserver::OpenDataFolder::read(MARLUNE_DEMO_DATA, &problem);
    ASSERT_TRUE(folder) << problem;
    server = std::make_unique<devserver::OpenServer>(folder->settings);
    folder->install(*server);
    devserver::installDemoMethods(*server, MARLUNE_DEMO_DATA);
    ASSERT_TRUE(server->start());
    settings = folder->settings;
  }
  void TearDown() override {
    DownloadService::unload();
    if (server) server->stop();
    ServiceManager::sessionCache().clear();
    pf::RunLoop::main()->clear();
    pf::ReachabilityProvider::install(previousProvider_);
    AppSandbox::TearDown();
  }

  // A launch of the app on this device, pointed at the stand-in.
  void launchAgainstServer() {
    // Downloads are unloaded before relaunching. Configuration is then applied again and sessions
    // cleared, so a second launch on the same sandbox starts from the same point as the first.
    DownloadService::unload();
    launch();
    ServiceConfiguration configuration;
    configuration.appKey = settings.appKey;
    configuration.secret = settings.secret;
    configuration.baseUrl = server->host();
    configuration.autoresetSession = true;
    ServiceManager::initConfiguration(configuration);
    ServiceManager::sessionCache().clear();
    RequestUtil::setTransport(nullptr);
  }

  std::unique_ptr<devserver::OpenServer> server;
  devserver::OpenServer::Settings settings;

 private:
  std::shared_ptr<pf::ManualReachabilityProvider> reachability_ =
      std::make_shared<pf::ManualReachabilityProvider>();
  std::shared_ptr<pf::ReachabilityProvider> previousProvider_;
};

// Both runs must return 0. After the second run no user is signed in, which shows the walkthrough
// ends by signing out.
TEST_F(DemoWalkthroughTest, EveryStepSucceedsOnAFreshDeviceAndAgainOnTheSameOne) {
  launchAgainstServer();
  EXPECT_EQ(Walkthrough("learner", "learner123", "demo").run(), 0);
  launchAgainstServer();
  EXPECT_EQ(Walkthrough("learner", "learner123", "demo").run(), 0);
  EXPECT_EQ(CommonService().getCurrentUser(), nullptr);
}

TEST_F(DemoWalkthroughTest, AGuestWithoutModulesStopsAtSignIn) {
  launchAgainstServer();
  EXPECT_EQ(Walkthrough("guest", "guest123", "demo").run(), 1);
  // A refused sign-in ends the run with 1 before any course sync reaches the server.
  EXPECT_TRUE(server->calls("/v1/lcms/courseinfo/syncCourse").empty());
}

}  // namespace

}  // namespace app
