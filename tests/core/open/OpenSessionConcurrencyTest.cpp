// Calls from several threads over the HTTP engine into a session the stand-in has ended: they renew
// it once between them and every call is answered under the new session (run under ThreadSanitizer).

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

#include "tests/core/open/OpenServerFixture.h"

namespace core {

namespace {

constexpr char kWhoAmI[] = "/v1/test/whoami";

class OpenSessionConcurrencyTest : public OpenServerFixture {
 protected:
  void SetUp() override {
    OpenServerFixture::SetUp();
    // The method answers the user id of the session the call arrived under, so a reply of "U-1"
    // means the server accepted the call under a live session.
    server.method(kWhoAmI, [](const devserver::OpenCall& call) {
      return devserver::OpenAnswer::string(call.user->userId);
    });
  }
};

TEST_F(OpenSessionConcurrencyTest, ThreadsRacingIntoALapsedSessionRenewItOnce) {
  ASSERT_TRUE(logIn().isString());
  ASSERT_TRUE(ServiceManager::sessionCache().sessionId());
  const std::string lapsed = *ServiceManager::sessionCache().sessionId();
  server.expireSessions();
  // Ending the sessions on the server is not enough by itself. The client decides to renew from
  // its cached refresh time, so that time is set back by the renewal age to send every caller down
  // the renewal path.
  ServiceManager::sessionCache().setLastRefreshTime(
      pf::Date{pf::Date::now().seconds - ServiceManager::kSessionRenewalSeconds});

  constexpr int kCallers = 6;
  // The latch holds each caller until all six are ready, so they reach the lapsed session together
  // and contend for the renewal.
  std::latch start(kCallers);
  std::atomic<int> answered{0};
  std::vector<std::thread> callers;
  for (int i = 0; i < kCallers; ++i) {
    callers.emplace_back([&] {
      start.arrive_and_wait();
      ServiceManager::ParamDic params;
      if (ServiceManager::performRemoteMethod(kWhoAmI, params, "NSString", delegate) == pf::Value("U-1"))
        ++answered;
    });
  }
  for (auto& caller : callers) caller.join();

  EXPECT_EQ(answered.load(), kCallers);
  // Two logins reach the server: the one logIn made, and a single renewal shared by all six
  // callers.
  EXPECT_EQ(server.calls(kLogin).size(), 2u) << "the sign-in and one renewal";
  const std::optional<std::string> renewed = ServiceManager::sessionCache().sessionId();
  ASSERT_TRUE(renewed);
  EXPECT_NE(*renewed, lapsed);
  const auto calls = server.calls(kWhoAmI);
  EXPECT_EQ(calls.size(), static_cast<std::size_t>(kCallers));
  // Every whoami call went out under the renewed session, none under the lapsed one.
  for (const auto& call : calls) EXPECT_EQ(call.sessionId, *renewed);
  // Any failure report is queued on the main queue, so the queue is drained before the check that
  // nothing was reported.
  drainMainQueue();
  EXPECT_TRUE(delegate->reports->empty());
}

}  // namespace

}  // namespace core
