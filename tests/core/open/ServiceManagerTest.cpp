// Remote calls through ServiceManager on the fake network: the signed body, the session rules,
// renewal on the virtual clock, what a login leaves in the cache, and how failures reach the delegate.

#include "core/open/ServiceManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "core/open/OpenError.h"
#include "core/open/OpenExtension.h"
#include "core/http/ResponseSpool.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/TurnMonitor.h"
#include "tests/core/open/OpenClientFixture.h"
#include "tests/support/TemporaryFolder.h"

namespace core {

namespace {

class ServiceManagerTest : public OpenClientFixture {};

TEST_F(ServiceManagerTest, BodyHoldsEachParameterAsJsonTextAndTheSigningKeys) {
  logIn("S-1");
  transport->answerAll(FakeTransport::ok("\"done\""));
  // The values are already JSON text from openValue; the body carries them exactly as given.
  ServiceManager::ParamDic params{{"clientCourses", openValue(pf::Value(pf::Array{"c-1", "c-2"}))},
                                  {"title", openValue("a \"quoted\" name")},
                                  {"pageNo", openValue(2)}};

  EXPECT_EQ(ServiceManager::performRemoteMethod(kSync, params, "NSString", delegate), pf::Value("done"));

  ASSERT_EQ(transport->sent().size(), 1u);
  const RemoteTransport::Request sent = transport->sent().front();
  // The URL joins the configured base, an /open prefix, the method path and a .html suffix.
  EXPECT_EQ(sent.url, "http://open.test/open/v1/lcms/courseinfo/syncCourse.html");
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.headers, (RemoteTransport::Headers{{"Content-Type", "application/json"}}));
  EXPECT_EQ(sent.timeoutSeconds, 30.0);
  EXPECT_NE(std::string(sent.body.begin(), sent.body.end()).find('\n'), std::string::npos)
      << "pretty-printed";

  // The three parameters as given, plus the appKey_, sign_, timestamp_ and session_ keys. The
  // timestamp is the virtual clock in milliseconds.
  const std::map<std::string, std::string> expected{
      {"clientCourses", "[\n  \"c-1\",\n  \"c-2\"\n]"},
      {"title", "\"a \\\"quoted\\\" name\""},
      {"pageNo", "2"},
      {"appKey_", kAppKey},
      {"sign_", "8915B0D354EFD935E13DD0E621CA457F"},  // MD5 of "SECRET-9|<path>|SECRET-9", upper case
      {"timestamp_", "1577836800000"},
      {"session_", "S-1"}};
  EXPECT_EQ(FakeTransport::parameters(sent), expected);
  EXPECT_EQ(params, expected) << "the keys are written into the caller's dictionary";
}

TEST_F(ServiceManagerTest, SessionKeyGoesOnlyWithACachedSessionAndNeverToTheLoginPath) {
  struct Case {
    const char* name;
    bool cached;
    const char* path;
    bool carriesSession;
  };
  const Case cases[] = {
      {"other path, session cached", true, kSync, true},
      {"login path, session cached", true, kLogin, false},
      {"other path, nothing cached", false, kSync, false},
  };
  // Renewal is off, so no login is sent on the manager's own account and only the session rule is
  // under test.
  ServiceManager::initConfiguration(configuration(false));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty cache so that the previous case's session cannot leak in.
    ServiceManager::sessionCache().clear();
    if (c.cached) logIn("S-1");
    transport->forget();
    transport->answerAll(FakeTransport::ok("null"));
    // A dictionary reused from an earlier call still holds that call's session.
    ServiceManager::ParamDic params{{"session_", "OLD"}};
    ServiceManager::performRemoteMethod(c.path, params, "NSString", delegate);
    ASSERT_FALSE(transport->sent().empty());
    // The last request sent is the call itself; the requests from logIn were forgotten.
    const auto sent = FakeTransport::parameters(transport->sent().back());
    // A stale session_ in the dictionary is removed when nothing is cached or the path is the
    // login, and is overwritten with S-1 otherwise.
    EXPECT_EQ(sent.contains("session_"), c.carriesSession);
    if (c.carriesSession) {
      EXPECT_EQ(sent.at("session_"), "S-1");
    }
    if (std::string(c.path) == kLogin) {
      EXPECT_EQ(sent.at("sign_"), "FC36F27A997A32E9E079DF1470AC0DD4");
    }
  }
}

TEST_F(ServiceManagerTest, RenewsTheSessionOnceItIs880SecondsOld) {
  struct Case {
    const char* name;
    bool autoreset;
    bool loggedIn;
    double elapsed;
    FakeTransport::Answer renewal;
    std::vector<std::string> paths;
    std::optional<std::string> session;  // what the call itself carries
    std::vector<std::string> reported;   // paths the delegate hears of
  };
  // At 879 s nothing is renewed. At 880 s a login goes first and the call carries S-2. A refused
  // renewal keeps S-1 and reports only the login path. With nothing cached, a login with no
  // credentials is still tried and the call goes with no session. With renewal off, even 5000 s
  // sends no login.
  const Case cases[] = {
      {"879 s", true, true, 879, FakeTransport::ok("\"S-2\""), {kSync}, "S-1", {}},
      {"880 s", true, true, 880, FakeTransport::ok("\"S-2\""), {kLogin, kSync}, "S-2", {}},
      {"renewal refused",
       true,
       true,
       880,
       FakeTransport::serverErrors("[]"),
       {kLogin, kSync},
       "S-1",
       {kLogin}},
      {"nothing cached",
       true,
       false,
       0,
       FakeTransport::failure(HttpRequestErrorCode::ConnectionFailure),
       {kLogin, kSync},
       std::nullopt,
       {kLogin}},
      {"renewal off", false, true, 5000, FakeTransport::ok("\"S-2\""), {kSync}, "S-1", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServiceManager::sessionCache().clear();
    ServiceManager::initConfiguration(configuration(c.autoreset));
    if (c.loggedIn) logIn("S-1");
    delegate->reports->clear();
    clock->advance(c.elapsed);
    // The script answers the login with the case's renewal answer and every other path with
    // "done", so the call itself always succeeds.
    transport->setScript([&](const RemoteTransport::Request& r) {
      return FakeTransport::methodPath(r) == kLogin ? c.renewal : FakeTransport::ok("\"done\"");
    });

    ServiceManager::ParamDic params;
    EXPECT_EQ(ServiceManager::performRemoteMethod(kSync, params, "NSString", delegate), pf::Value("done"));

    EXPECT_EQ(transport->sentPaths(), c.paths);
    const auto sent = transport->sent();
    // With two requests the first is the renewal. Removing the signing keys leaves only the cached
    // login texts, or nothing when no one had logged in.
    if (sent.size() == 2) {
      auto login = FakeTransport::parameters(sent.front());
      for (const char* key : {"appKey_", "sign_", "timestamp_"}) login.erase(key);
      EXPECT_EQ(login, c.loggedIn ? aliceLogin() : ServiceManager::ParamDic{})
          << "the cached texts as they were sent";
    }
    ASSERT_FALSE(sent.empty());
    const auto call = FakeTransport::parameters(sent.back());
    // The presence of session_ and its value are compared together, because "nothing cached"
    // expects none at all.
    EXPECT_EQ(call.contains("session_") ? std::optional(call.at("session_")) : std::nullopt, c.session);
    drainMainQueue();
    std::vector<std::string> reported;
    for (const auto& report : *delegate->reports) reported.push_back(report.requestUri);
    EXPECT_EQ(reported, c.reported);
    // Clearing the sent list makes the next case's sentPaths start empty.
    transport->forget();
  }
}

TEST_F(ServiceManagerTest, SuccessfulAnswersKeepTheSessionAliveAndServerErrorsDoNot) {
  logIn("S-1");
  // /v1/fail answers a server error; every other path, the login included, answers 1.
  transport->setScript([](const RemoteTransport::Request& r) {
    return FakeTransport::methodPath(r) == "/v1/fail" ? FakeTransport::serverErrors("[]")
                                                      : FakeTransport::ok("1");
  });
  ServiceManager::ParamDic params;

  // 800 s is under the renewal age, so the call goes without a renewal, and because it succeeds it
  // moves the refresh time to now.
  clock->advance(800);
  ServiceManager::performRemoteMethod(kSync, params, "i", delegate);
  EXPECT_EQ(ServiceManager::sessionCache().lastRefreshTime(), pf::Date::now());
  // Another 800 s after the last success: still no renewal. This call fails with a server error,
  // so it leaves the refresh time where it was.
  clock->advance(800);
  ServiceManager::performRemoteMethod("/v1/fail", params, "i", delegate);
  EXPECT_EQ(transport->sentPaths(), (std::vector<std::string>{kSync, "/v1/fail"})) << "no renewal at 800 s";
  // 80 more seconds makes 880 since the last success, so a login goes first. Had the failed call
  // counted as activity, only 80 s would have passed.
  clock->advance(80);
  ServiceManager::performRemoteMethod(kSync, params, "i", delegate);
  EXPECT_EQ(transport->sentPaths(), (std::vector<std::string>{kSync, "/v1/fail", kLogin, kSync}))
      << "the refused call did not count as activity";
}

TEST_F(ServiceManagerTest, ASuccessfulLoginRemembersTheTextsAsSentTheSessionAndTheTime) {
  // Moving the clock first makes the stored refresh time different from the clock's starting
  // value.
  clock->advance(12);
  logIn("S-1");
  SessionCache& cache = ServiceManager::sessionCache();
  // The cache keeps the texts exactly as sent, JSON quotes included, and "pa|ss" is the password
  // logIn sends for alice.
  EXPECT_EQ(cache.loginName(), "\"alice\"");
  EXPECT_EQ(cache.password(), "\"pa|ss\"");
  EXPECT_EQ(cache.corpCode(), "\"acme\"");
  EXPECT_EQ(cache.sessionId(), "S-1");
  EXPECT_EQ(cache.lastRefreshTime(), pf::Date::now());
}

// Fault caught: a failed sign-in (no network, a refusal, a proxy's page) emptying the cache, so the
// next call goes without a session and reads "session expired", and a renewal has nothing to log in
// with. Only a login that succeeds replaces the session.
TEST_F(ServiceManagerTest, AFailedLoginKeepsTheSessionAndCredentialsInUse) {
  const struct {
    const char* what;
    FakeTransport::Answer answer;
  } failures[] = {
      {"refused", FakeTransport::serverErrors(R"([{"errorCode":"open.login.failed"}])")},
      {"timed out", FakeTransport::failure(HttpRequestErrorCode::TimedOut)},
      {"no connection", FakeTransport::failure(HttpRequestErrorCode::ConnectionFailure)},
      {"a proxy's page", FakeTransport::ok("<html>Sign in to the proxy</html>")},
  };
  // For each failure, alice logs in and bob's login then fails. The cache keeps alice, the next
  // call goes under ALICE-SESSION with no renewal, and once the session is renewal-aged the
  // renewal logs in with alice's texts.
  for (const auto& failure : failures) {
    SCOPED_TRACE(failure.what);
    logIn("ALICE-SESSION");
    transport->answerAll(failure.answer);
    ServiceManager::ParamDic bob{{"loginName", "\"bob\""}, {"password", "\"x\""}, {"corpCode", "\"acme\""}};
    EXPECT_TRUE(ServiceManager::performRemoteMethod(kLogin, bob, "NSString", delegate).isNil());
    EXPECT_EQ(ServiceManager::sessionCache().sessionId(), "ALICE-SESSION");
    EXPECT_EQ(ServiceManager::sessionCache().loginName(), "\"alice\"");

    transport->forget();
    transport->setScript([](const RemoteTransport::Request& r) {
      return FakeTransport::methodPath(r) == kLogin ? FakeTransport::ok("\"ALICE-RENEWED\"") : FakeTransport::ok("1");
    });
    ServiceManager::ParamDic params;
    ServiceManager::performRemoteMethod(kSync, params, "i", delegate);
    ASSERT_EQ(transport->sentPaths(), std::vector<std::string>{kSync}) << "no renewal of a fresh session";
    // A missing session_ key would read as empty through operator[] and fail this comparison.
    EXPECT_EQ(FakeTransport::parameters(transport->sent().back())["session_"], "ALICE-SESSION");

    clock->advance(ServiceManager::kSessionRenewalSeconds);
    transport->forget();
    ServiceManager::performRemoteMethod(kSync, params, "i", delegate);
    ASSERT_EQ(transport->sentPaths(), (std::vector<std::string>{kLogin, kSync}));
    auto renewal = FakeTransport::parameters(transport->sent().front());
    EXPECT_EQ(renewal["loginName"], "\"alice\"") << "renewed with the credentials of the login that succeeded";
    EXPECT_EQ(renewal["password"], "\"pa|ss\"");
    EXPECT_EQ(FakeTransport::parameters(transport->sent().back())["session_"], "ALICE-RENEWED");
    transport->forget();
    // Bob's failed login queued a report; draining and clearing keeps it out of the next round.
    drainMainQueue();
    delegate->reports->clear();
  }
}

// Whatever else the login path answers (a proxy's sign-in page, a JSON null, nothing, an object) is a
// failed sign-in: nothing is kept, the delegate hears why, and a renewal keeps the session it had.
TEST_F(ServiceManagerTest, OnlyANonEmptyJsonStringAnsweredToTheLoginIsASession) {
  // An HTML page, a JSON null, empty text, an object, an empty JSON string, a number and a list.
  // None of them is a non-empty JSON string.
  const char* bodies[] = {
      "<html><body>Sign in to the proxy</body></html>", "null", "", "{\"x\":1}", "\"\"", "42", "[\"S-9\"]"};
  for (const char* answered : bodies) {
    SCOPED_TRACE(answered);
    drainMainQueue();
    delegate->reports->clear();
    transport->answerAll(FakeTransport::ok(answered));
    ServiceManager::ParamDic params = aliceLogin();
    EXPECT_TRUE(ServiceManager::performRemoteMethod(kLogin, params, "NSString", delegate).isNil());
    // The cache was empty before this login, and a failed login adds nothing to it, not even the
    // credentials.
    EXPECT_EQ(ServiceManager::sessionCache().sessionId(), std::nullopt);
    EXPECT_EQ(ServiceManager::sessionCache().loginName(), std::nullopt);
    EXPECT_EQ(ServiceManager::sessionCache().lastRefreshTime(), std::nullopt);
    drainMainQueue();
    ASSERT_EQ(delegate->reports->size(), 1u);
    EXPECT_EQ(delegate->reports->front().requestUri, kLogin);
    ASSERT_TRUE(OpenError::firstOrDefaultErrorInfo(*delegate->reports->front().error));
    // Each of these answers to the login is reported as jsonParseError.
    EXPECT_EQ(OpenError::firstOrDefaultErrorInfo(*delegate->reports->front().error)->errorCode,
              "error.jsonParseError");

    logIn("S-1");
    // 880 s is the renewal age, so the next call first tries a login, which gets the same bad
    // answer.
    clock->advance(880);
    transport->setScript([answered](const RemoteTransport::Request& r) {
      return FakeTransport::methodPath(r) == kLogin ? FakeTransport::ok(answered) : FakeTransport::ok("1");
    });
    ServiceManager::ParamDic call;
    ServiceManager::performRemoteMethod(kSync, call, "i", delegate);
    // The bad renewal answer leaves S-1 in place, and the call still goes out under it.
    EXPECT_EQ(ServiceManager::sessionCache().sessionId(), "S-1");
    ASSERT_FALSE(transport->sent().empty());
    EXPECT_EQ(FakeTransport::parameters(transport->sent().back())["session_"], "S-1");
    transport->forget();
    // Emptying the cache lets the next round's failed login be checked against an empty cache
    // again.
    ServiceManager::sessionCache().clear();
  }
  // Other answer types still read a text from the body as it stands.
  transport->answerAll(FakeTransport::ok("plain"));
  ServiceManager::ParamDic params;
  EXPECT_EQ(ServiceManager::performRemoteMethod(kSync, params, "NSString", delegate), pf::Value("plain"));
}

TEST_F(ServiceManagerTest, FailuresReachTheDelegateOnTheMainQueueAfterTheCallReturned) {
  logIn("S-1");
  // Status 500 with a body that is not JSON; the report carries the status-code key.
  transport->answerAll(FakeTransport::answer(500, "oops"));
  auto reports = std::make_shared<std::vector<ServiceErrorRecorder::Report>>();
  auto caller = std::make_shared<ServiceErrorRecorder>(reports);
  ServiceManager::ParamDic params;

  // The call returns nil at once. The report is posted to the main queue and runs only when that
  // queue is drained.
  EXPECT_TRUE(ServiceManager::performRemoteMethod(kSync, params, "NSString", caller).isNil());
  EXPECT_TRUE(reports->empty()) << "not before the call has answered";
  caller.reset();  // the pending delivery keeps the delegate alive
  drainMainQueue();

  ASSERT_EQ(reports->size(), 1u);
  // The report ran on the main thread, where it was posted.
  EXPECT_TRUE(reports->front().onMainThread);
  EXPECT_EQ(reports->front().requestUri, kSync);
  ASSERT_TRUE(reports->front().error);
  EXPECT_EQ(reports->front().error->domain(), kOpenErrorDomain);
  ASSERT_TRUE(OpenError::firstOrDefaultErrorInfo(*reports->front().error));
  EXPECT_EQ(OpenError::firstOrDefaultErrorInfo(*reports->front().error)->errorCode,
            "error.responseStatusCodeError");

  // No delegate, or one that ignores failures: nothing to deliver, nothing breaks.
  EXPECT_TRUE(ServiceManager::performRemoteMethod(kSync, params, "NSString", nullptr).isNil());
  EXPECT_TRUE(
      ServiceManager::performRemoteMethod(kSync, params, "NSString", std::make_shared<ServiceDelegate>())
          .isNil());
  drainMainQueue();
}

TEST_F(ServiceManagerTest, AJsonNullAnswerIsNilWithoutAnError) {
  logIn("S-1");
  transport->answerAll(FakeTransport::ok("null"));
  ServiceManager::ParamDic params;
  // A JSON null decodes to nil for the declared type without raising an error.
  EXPECT_TRUE(ServiceManager::performRemoteMethod(kSync, params, "OpenResult", delegate).isNil());
  // The boolean entry answers false for the same null, still without a report.
  EXPECT_FALSE(ServiceManager::performRemoteMethod(kSync, params, delegate));
  drainMainQueue();
  EXPECT_TRUE(delegate->reports->empty());
}

// Catches: a screen's call on the main thread not told apart from other work of its turn, so the tour
// could not let the screens' own waits for the server pass.
TEST_F(ServiceManagerTest, ACallOnTheMainThreadIsANamedWaitOfItsTurn) {
  logIn("S-1");
  // The monitor's previous state is kept and restored, so turning it on here does not change other
  // tests.
  const bool wasOn = pf::TurnMonitor::enabled();
  pf::TurnMonitor::setEnabled(true);
  // The script busy-waits instead of sleeping, which keeps the call running for at least 250 ms of
  // real time and makes the turn long enough to be tallied as very long.
  transport->setScript([](const RemoteTransport::Request&) {
    // Real time: on a loaded machine the call only gets longer.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
    while (std::chrono::steady_clock::now() < until) {
    }
    return FakeTransport::ok(R"({"success": true})");
  });
  pf::TurnMonitor::Tally tally;
  // Posting the call to the loop runs it inside a turn of the main loop, where the monitor can see
  // it.
  loop->post([this] {
    ServiceManager::ParamDic params;
    EXPECT_TRUE(ServiceManager::performRemoteMethod(kSync, params, delegate));
  });
  loop->runUntil(pf::Clock::now());
  pf::TurnMonitor::setEnabled(wasOn);

  ASSERT_EQ(tally.figures().veryLong.size(), 1u);
  const auto& waits = tally.figures().veryLong[0].waits;
  ASSERT_EQ(waits.size(), 1u);
  // The wait is named after the method path, so the tally shows which server call took up the
  // turn.
  EXPECT_EQ(waits[0].name, kSync);
  EXPECT_GE(waits[0].seconds, 0.25);
}

TEST_F(ServiceManagerTest, TheBooleanEntryAnswersTheSuccessFlag) {
  logIn("S-1");
  ServiceManager::ParamDic params;
  transport->answerAll(FakeTransport::ok(R"({"success": true})"));
  EXPECT_TRUE(ServiceManager::performRemoteMethod(kSync, params, delegate));
  transport->answerAll(FakeTransport::ok(R"({"success": false})"));
  EXPECT_FALSE(ServiceManager::performRemoteMethod(kSync, params, delegate));
  transport->answerAll(FakeTransport::failure(HttpRequestErrorCode::ConnectionFailure));
  // A transport failure also answers false. It is the only one of the three answers that reaches
  // the delegate.
  EXPECT_FALSE(ServiceManager::performRemoteMethod(kSync, params, delegate));
  drainMainQueue();
  EXPECT_EQ(delegate->reports->size(), 1u);
}

TEST_F(ServiceManagerTest, ABodyTheJsonWriterRefusesFailsWithCode4) {
  // A lone 0xC3 byte starts a two-byte UTF-8 sequence that is never finished, so the JSON writer
  // refuses the text.
  ServiceManager::ParamDic params{{"name", std::string("broken \xC3")}};
  EXPECT_TRUE(ServiceManager::performRemoteMethod(kLogin, params, "NSString", delegate).isNil());
  // The body fails before anything is sent, and the error has the post-data code and no records.
  EXPECT_TRUE(transport->sent().empty());
  drainMainQueue();
  ASSERT_EQ(delegate->reports->size(), 1u);
  EXPECT_EQ(delegate->reports->front().error->code(), kOpenPostDataErrorCode);
  EXPECT_TRUE(OpenError::errorInfos(*delegate->reports->front().error).empty());
}

// A parameter written in pieces as the body is made: the body is the same bytes as with the text given
// whole; past the memory limit it goes on into a nameless file in the caches, sent from there with no
// more than the limit and a piece ever in memory. A text that fails midway sends nothing. No file is
// left once the request is let go.
TEST_F(ServiceManagerTest, AStreamedParameterIsTheSameBodyAndGoesFromAFilePastTheLimit) {
  pf_test::TemporaryFolder home;
  // A temporary home gives the caches path a folder the test can check is empty afterwards.
  pf::Sandbox::setHome(home.path());
  constexpr std::uint64_t kLimit = 4096;
  ServiceConfiguration small = configuration();
  // A 4096-byte memory limit lets a modest body go past the limit and into a file.
  small.requestBodyMemoryBytes = kLimit;
  ServiceManager::initConfiguration(small);
  logIn("S-1");
  // Quotes, a backslash and Chinese: each piece is escaped as the whole text would be.
  const std::string element = R"({"名称" : "a "q" \ b", "n" : 1})";
  const struct {
    const char* name;
    int elements;
    bool failsMidway;
    bool inFile;
  } cases[] = {
      {"under the limit", 3, false, false},
      {"eight times the limit", static_cast<int>(8 * kLimit / element.size()), false, true},
      {"failing past the limit", static_cast<int>(8 * kLimit / element.size()), true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string whole = "[";
    for (int i = 0; i < c.elements; ++i) whole += (i ? "," : "") + element;
    whole += "]";
    transport->forget();
    transport->answerAll(FakeTransport::ok("[]"));
    // The same records given as one whole text; the body this call sends is the reference the
    // streamed body must match byte for byte.
    ServiceManager::ParamDic given{{"records", whole}, {"page", "1"}};
    ServiceManager::performRemoteMethod(kSync, given, "NSString", delegate);
    const std::string expected = FakeTransport::bodyText(transport->sent().back());

    ServiceManager::ParamDic params{{"page", "1"}};
    // The writer hands each piece to put and stops as soon as put refuses one. Returning false is
    // how a text fails midway.
    const ServiceManager::StreamedParameter records{"records", [&](const ServiceManager::StreamedParameter::Put& put) {
      if (!put("[")) return false;
      for (int i = 0; i < c.elements; ++i) {
        // Halfway through about eight times the limit, the failure comes after the body has
        // already passed the limit.
        if (c.failsMidway && i == c.elements / 2) return false;
        if (!put((i ? "," : "") + element)) return false;
      }
      return put("]");
    }};
    const pf::Value answer = ServiceManager::performRemoteListMethod(
        kSync, params, records, "NSString", [](pf::Value) { return true; }, delegate);

    // A midway failure answers nil; otherwise the answer "[]" comes back as a value.
    EXPECT_EQ(answer.isNil(), c.failsMidway);
    {
      const std::vector<RemoteTransport::Request> requests = transport->sent();
      // After a failure, only the reference request was ever sent.
      ASSERT_EQ(requests.size(), c.failsMidway ? 1u : 2u) << "a failed text sends nothing";
      const RemoteTransport::Request& sent = requests.back();
      if (!c.failsMidway) {
        EXPECT_EQ(FakeTransport::bodyText(sent), expected);
        EXPECT_EQ(sent.bodyFile != nullptr, c.inFile);
        EXPECT_EQ(sent.body.empty(), c.inFile);
        // Peak memory stays within the limit plus room for two pieces and 256 bytes of slack.
        EXPECT_LE(sent.bodyPeakBytesInMemory, kLimit + 2 * element.size() + 256);
      }
    }
    transport->forget();
    // Once the requests are forgotten, no spool file is open and the caches folder is empty.
    EXPECT_EQ(ResponseSpool::openCount(), 0) << "the body's file goes with the request";
    EXPECT_TRUE(std::filesystem::is_empty(pf::Sandbox::cachesPath()));
  }
  drainMainQueue();
  ASSERT_EQ(delegate->reports->size(), 1u);
  EXPECT_EQ(delegate->reports->front().error->code(), kOpenPostDataErrorCode);
  // Resetting home stops later code from using the temporary folder after it is removed.
  pf::Sandbox::setHome("");
}

// Calling before a configuration is installed is a programming error: nothing on the call's way
// catches it, so on a thread of its own it stops the process with the assertion's message. A fresh
// process (threadsafe style) has no configuration installed.
TEST(ServiceManagerDeathTest, CallsBeforeAConfigurationIsInstalledStop) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Both an ordinary path and the login path must stop the process.
  for (const char* uri : {"/v1/lcms/courseinfo/syncCourse", ServiceManager::kLoginUri}) {
    SCOPED_TRACE(uri);
    const auto call = [uri] {
      ServiceManager::ParamDic params;
      params["courseId"] = "\"c1\"";
      ServiceManager::performRemoteMethod(uri, params, "NSString", nullptr);
    };
    // The call runs on its own thread, and the assertion's message is matched against the child
    // process's output.
    EXPECT_DEATH(std::thread(call).join(), "please init configuration first!");
  }
}

}  // namespace

}  // namespace core
