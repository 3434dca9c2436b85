// Starting requests synchronously and queued, time-outs, redirects and where reports arrive. The cases
// that race threads are in HttpRequestRunningConcurrencyTest.cpp.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <iterator>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "core/http/HttpDownloadCache.h"
#include "core/http/RequestThread.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/TurnMonitor.h"
#include "platform/foundation/VirtualClock.h"
#include "platform/net/HostResolver.h"
#include "tests/core/http/HttpRequestRunningTest.h"
#include "tests/support/TemporaryFolder.h"

namespace core {

namespace {

using devserver::answers::basicChallenge;
using devserver::answers::redirect;
using devserver::answers::text;

TEST_F(HttpRequestRunningTest, ASynchronousPostWorksEndToEnd) {
  server.route("/call", [](devserver::Exchange& e) {
    e.respond(200, "{\"echo\":" + e.request().body + "}",
              {{"Content-Type", "application/json; charset=utf-8"}});
  });
  auto post = get("/call");
  post->setRequestMethod("POST");
  post->addRequestHeader("Content-Type", "application/json");
  const std::string json = "{\"a\":1}";
  post->appendPostData(pf::Data(json.begin(), json.end()));
  post->startSynchronous();

  EXPECT_FALSE(post->error.get());
  EXPECT_EQ(post->responseStatusCode, 200);
  EXPECT_EQ(post->responseString(), "{\"echo\":{\"a\":1}}");
  EXPECT_EQ(post->responseEncoding.load(), pf::StringEncoding::UTF8);
  ASSERT_FALSE(server.requests().empty());
  EXPECT_EQ(server.requests().back().header("Content-Type"), "application/json");
  EXPECT_TRUE(post->isFinished());
}

TEST_F(HttpRequestRunningTest, AQueuedRequestReportsEachEventOnTheMainThread) {
  server.route("/page", text(200, "hello"));
  auto delegate = std::make_shared<RecordingDelegate>();
  auto request = get("/page");
  ASSERT_TRUE(runQueued(request, delegate));
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"started", "headers", "finished"}));
  for (const auto& thread : delegate->threads) EXPECT_EQ(thread, std::this_thread::get_id());
  EXPECT_EQ(body(*request), "hello");
  EXPECT_TRUE(runMainUntil([&] { return request->isFinished(); }));
}

TEST_F(HttpRequestRunningTest, ASynchronousRequestOnAWorkerReportsToTheMainThreadWithoutWaiting) {
  server.route("/page", text(200, "hello"));
  auto delegate = std::make_shared<RecordingDelegate>();
  auto request = get("/page");
  request->setDelegate(delegate);
  // The main loop does not run while the worker's request runs: it must not wait for it.
  std::thread([&] { request->startSynchronous(); }).join();
  EXPECT_TRUE(request->complete);
  EXPECT_TRUE(delegate->events.empty());
  ASSERT_TRUE(runMainUntil([&] { return delegate->ended(); }));
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"started", "headers", "finished"}));
  for (const auto& thread : delegate->threads) EXPECT_EQ(thread, std::this_thread::get_id());
}

// Catches: a synchronous request that holds the main thread unseen by the turn monitor (so the tour
// could not tell which calls the main thread waits for), its query, which may carry a secret, in the
// name, and a worker's request counted as the main thread's.
TEST_F(HttpRequestRunningTest, ASynchronousRequestOnTheMainThreadIsAWaitNamedByItsPath) {
  server.route("/page", text(200, "hello"));
  const bool wasOn = pf::TurnMonitor::enabled();
  pf::TurnMonitor::setEnabled(true);
  pf::TurnMonitor::Tally tally;
  get("/page?token=secret")->startSynchronous();
  std::thread([&] { get("/page?on=worker")->startSynchronous(); }).join();
  pf::TurnMonitor::setEnabled(wasOn);

  std::vector<std::string> names;
  for (const auto& held : tally.figures().heldWaits) names.push_back(held.name);
  EXPECT_EQ(names, std::vector<std::string>{"/page"});
}

TEST_F(HttpRequestRunningTest, ASynchronousRequestLeavesTheCallersOtherLoopWorkAlone) {
  server.route("/page", text(200, "hello"));
  bool otherWorkRan = false;
  pf::RunLoop::current()->post([&] { otherWorkRan = true; }, pf::RunLoop::kDefaultMode);
  auto request = get("/page");
  request->startSynchronous();
  EXPECT_EQ(body(*request), "hello");
  EXPECT_FALSE(otherWorkRan);
  ASSERT_TRUE(runMainUntil([&] { return otherWorkRan; }, 60));
  EXPECT_TRUE(otherWorkRan);
}

// An idle request fails with code 2 after its time-out; a body earns half as long again. The request
// runs on a virtual clock the test moves in steps, each handled by the request thread before the next, so
// the time it fails at is exact on a machine however loaded: the status timer (every 0.25 s) finds it
// idle past its limit, counted from its last activity (the sent body shows at the first tick).
TEST_F(HttpRequestRunningTest, TimesOutAfterTheIdleTimeRule) {
  server.route("/stall", devserver::answers::stall(60));
  const struct {
    const char* name;
    bool withBody;
    double failsAt;
  } cases[] = {{"no body", false, 0.5}, {"with a body", true, 0.25 + 0.75}};
  auto clock = std::make_shared<pf::VirtualClock>();
  pf::Clock::install(clock);
  struct RealClockAgain {
    ~RealClockAgain() { pf::Clock::install(nullptr); }
  } realClockAgain;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto request = get("/stall");
    request->timeOutSeconds = 0.4;
    if (c.withBody) {
      request->setRequestMethod("POST");
      request->appendPostData(pf::Data(1000, 'x'));
    }
    const std::size_t asked = server.requests().size();
    const double start = clock->monotonic();
    request->startAsynchronous();
    for (int i = 0; i < 3000 && server.requests().size() == asked; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(server.requests().size(), asked + 1);
    while (!request->complete && clock->monotonic() - start < 5) {
      clock->advance(0.125);
      std::promise<void> handled;
      RequestThread::runLoop()->post([&] { handled.set_value(); });
      handled.get_future().wait();
    }
    ASSERT_EQ(errorCode(*request), 2);
    EXPECT_EQ(request->error.get()->localizedDescription(), "The request timed out");
    EXPECT_EQ(clock->monotonic() - start, c.failsAt);
  }
}

// A server that sends a byte of its body each time the test lets it, never idle long enough for the
// idle rule: a remote call still ends with the time-out error after four time-outs, while a download
// to a file goes on for as long as bytes keep coming. Virtual clock, stepped as above.
TEST_F(HttpRequestRunningTest, ARemoteCallFedAByteAtATimeStillEndsButADownloadGoesOn) {
  constexpr int kBodyBytes = 12;
  auto allowed = std::make_shared<std::atomic<int>>(0);
  server.route("/drip", [allowed](devserver::Exchange& e) {
    e.sendHead(200, {{"Content-Length", std::to_string(kBodyBytes)}});
    for (int sent = 0; sent < kBodyBytes; ++sent) {
      while (*allowed <= sent) {
        if (!e.pause(0.005)) return;
      }
      e.write("x");
    }
  });
  auto clock = std::make_shared<pf::VirtualClock>();
  pf::Clock::install(clock);
  struct RealClockAgain {
    ~RealClockAgain() { pf::Clock::install(nullptr); }
  } realClockAgain;
  const struct {
    const char* name;
    bool toFile;
  } cases[] = {{"remote call", false}, {"download to a file", true}};
  const pf_test::TemporaryFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    *allowed = 0;
    auto request = get("/drip");
    request->timeOutSeconds = 0.4;
    if (c.toFile) request->downloadDestinationPath.set(folder.file("drip.bin"));
    // A byte every 0.25 s: 12 bytes take 3 s, the idle limit 0.4 s.
    const double took = runFedAByteAtATime(*request, *clock, *allowed, kBodyBytes, 10,
                                           [&] { return std::uint64_t(request->totalBytesRead); });
    ASSERT_TRUE(request->complete);
    if (c.toFile) {
      EXPECT_EQ(errorCode(*request), 0);
      EXPECT_EQ(readFile(folder.file("drip.bin")), std::string(kBodyBytes, 'x'));
      EXPECT_GE(took, 2.75);
    } else {
      ASSERT_EQ(errorCode(*request), 2);
      EXPECT_EQ(request->error.get()->localizedDescription(), "The request timed out");
      EXPECT_GT(took, 1.6);
      EXPECT_LE(took, 1.6 + 0.25 + 0.125);
      EXPECT_LT(request->totalBytesRead, std::uint64_t(kBodyBytes));
    }
    *allowed = kBodyBytes;
  }
}

// A server whose status line and headers trickle in a byte at a time: those bytes are activity too. A
// download to a file waits for its head as long as bytes keep coming; a remote call ends at its
// whole-call limit, not at the first idle time-out. Virtual clock, stepped as above.
TEST_F(HttpRequestRunningTest, AResponseHeadTricklingInCountsAsActivity) {
  const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
  auto allowed = std::make_shared<std::atomic<int>>(0);
  server.route("/trickle", [allowed, answer](devserver::Exchange& e) {
    for (int at = 0; at < int(answer.size()); ++at) {
      while (*allowed <= at) {
        if (!e.pause(0.005)) return;
      }
      e.write(answer.substr(at, 1));
    }
  });
  auto clock = std::make_shared<pf::VirtualClock>();
  pf::Clock::install(clock);
  struct RealClockAgain {
    ~RealClockAgain() { pf::Clock::install(nullptr); }
  } realClockAgain;
  const struct {
    const char* name;
    bool toFile;
  } cases[] = {{"remote call", false}, {"download to a file", true}};
  const pf_test::TemporaryFolder folder;
  constexpr double kTimeOut = 2;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    *allowed = 0;
    auto request = get("/trickle");
    request->timeOutSeconds = kTimeOut;
    request->shouldAttemptPersistentConnection = false;
    if (c.toFile) request->downloadDestinationPath.set(folder.file("trickle.bin"));
    // A byte every 0.25 s: the whole answer takes 10 s, the idle limit 2 s.
    const double took = runFedAByteAtATime(*request, *clock, *allowed, int(answer.size()), 20,
                                           [&] { return request->responseBytesReceived(); });
    ASSERT_TRUE(request->complete);
    if (c.toFile) {
      EXPECT_EQ(errorCode(*request), 0) << took << " " << request->totalBytesRead;
      EXPECT_EQ(readFile(folder.file("trickle.bin")), "ok");
      EXPECT_GE(took, 9.75);
    } else {
      ASSERT_EQ(errorCode(*request), 2);
      EXPECT_GT(took, 4 * kTimeOut);
      EXPECT_LE(took, 4 * kTimeOut + 0.25 + 0.125);
    }
    *allowed = int(answer.size());
  }
}

TEST_F(HttpRequestRunningTest, FollowsFiveRedirectsAndFailsOnTheSixth) {
  auto hops = std::make_shared<std::atomic<int>>(5);
  server.route("/hop*", [hops](devserver::Exchange& e) {
    const int at = std::stoi(e.request().path.substr(4));
    if (at == *hops) return e.respond(200, "arrived");
    e.respond(302, "", {{"Location", "/hop" + std::to_string(at + 1)}});
  });
  auto five = get("/hop0");
  five->startSynchronous();
  EXPECT_FALSE(five->error.get());
  EXPECT_EQ(body(*five), "arrived");
  EXPECT_EQ(five->url()->path(), "/hop5");
  EXPECT_EQ(five->originalURL.get()->path(), "/hop0");

  *hops = 6;
  auto six = get("/hop0");
  six->startSynchronous();
  ASSERT_EQ(errorCode(*six), 9);
  EXPECT_EQ(six->error.get()->localizedDescription(),
            "The request failed because it redirected too many times");
}

TEST_F(HttpRequestRunningTest, A302TurnsAPostIntoABodilessGetWhileA307KeepsIt) {
  server.route("/found", redirect(302, "/target"));
  server.route("/temporary", redirect(307, "/target"));
  server.route("/target",
               [](devserver::Exchange& e) { e.respond(200, e.request().method + ":" + e.request().body); });
  const struct {
    const char* path;
    const char* answer;
  } cases[] = {{"/found", "GET:"}, {"/temporary", "POST:payload"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto post = get(c.path);
    post->setRequestMethod("POST");
    post->addRequestHeader("Content-Type", "text/plain");
    post->appendPostData(pf::Data{'p', 'a', 'y', 'l', 'o', 'a', 'd'});
    post->startSynchronous();
    EXPECT_EQ(body(*post), c.answer);
    ASSERT_FALSE(server.requests().empty());
    const devserver::Request last = server.requests().back();
    EXPECT_EQ(last.path, "/target");
    EXPECT_EQ(last.header("Content-Length").has_value(), std::string(c.answer) != "GET:");
    EXPECT_EQ(last.header("Content-Type").has_value(), std::string(c.answer) != "GET:");
  }
}

TEST_F(HttpRequestRunningTest, CredentialsSentAheadNeverFollowARedirectToAnotherServer) {
  devserver::DevServer other;
  ASSERT_TRUE(other.start());
  other.route("/target", [](devserver::Exchange& e) { e.respond(200, "other"); });
  server.route("/target", [](devserver::Exchange& e) { e.respond(200, "same"); });
  server.route("/away", redirect(307, other.url("/target")));
  server.route("/near", redirect(307, "/target"));
  const struct {
    const char* path;
    devserver::DevServer* reached;
    bool keepsCredentials;
  } cases[] = {{"/near", &server, true}, {"/away", &other, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto request = get(c.path);
    request->addBasicAuthenticationHeaderWithUsername("alice", "secret");
    request->startSynchronous();
    EXPECT_FALSE(request->error.get());
    ASSERT_FALSE(c.reached->requests().empty());
    const devserver::Request last = c.reached->requests().back();
    EXPECT_EQ(last.path, "/target");
    EXPECT_EQ(last.header("Authorization").has_value(), c.keepsCredentials);
  }
}

// Also caught: the cancellation logged as a failure ("failed: The request was cancelled"), a warning
// on the terminal for what the app chose to do.
TEST_F(HttpRequestRunningTest, CancellingAQueuedRequestFailsItWithCode4) {
  server.route("/slow", devserver::answers::stall(3));
  auto delegate = std::make_shared<RecordingDelegate>();
  auto request = get("/slow");
  request->setDelegate(delegate);
  pf::Log::Capture log;
  request->startAsynchronous();
  ASSERT_TRUE(runMainUntil([&] { return !delegate->events.empty(); }));
  request->cancel();
  ASSERT_TRUE(runMainUntil([&] { return delegate->ended(); }));
  EXPECT_EQ(delegate->events.back(), "failed");
  EXPECT_EQ(errorCode(*request), 4);
  EXPECT_TRUE(request->isCancelled());
  EXPECT_TRUE(runMainUntil([&] { return request->isFinished(); }));
  for (const auto& line : log.lines()) EXPECT_FALSE(pf::Log::isWarningOrError(line)) << line;
  EXPECT_TRUE(log.contains("cancelled"));
}

// A cancel mid-answer on a kept-alive connection once left the stream open, unread, until the server
// hung up: its socket stayed taken and the network counted as busy, so a virtual clock stood still.
TEST_F(HttpRequestRunningTest, CancellingMidAnswerLeavesNoTransferUnderWay) {
  server.route("/half", devserver::answers::stallMidBody(std::string(4000, 'x'), 1000, 30));
  auto delegate = std::make_shared<RecordingDelegate>();
  auto request = get("/half");
  request->setDelegate(delegate);
  request->startAsynchronous();
  ASSERT_TRUE(runMainUntil([&] { return request->totalBytesRead > 0; }));
  request->cancel();
  ASSERT_TRUE(runMainUntil([&] { return delegate->ended(); }));
  EXPECT_TRUE(runMainUntil([] { return pf::RunLoop::pendingWorkCount() == 0; }, 3));
}

// The request's thread holds its lock through whole network events (a chunk written to its file, the
// finished file moved into place): every report on the main thread asks for the listeners, and then
// waited for all of that.
TEST_F(HttpRequestRunningTest, ReportsReadTheListenersWithoutWaitingForTheRequestsThread) {
  auto delegate = std::make_shared<RecordingDelegate>();
  auto request = get("/page");
  request->setDelegate(delegate);
  std::promise<void> held, read;
  std::atomic<bool> readWhileHeld{false};
  std::thread requestThread([&] {
    // The claim runs inside the request's lock; declining it starts nothing.
    request->startOnCallingThread("held", [&] {
      held.set_value();
      // Let go once the main thread has read, or at a limit only a failure reaches.
      readWhileHeld = read.get_future().wait_for(std::chrono::seconds(20)) == std::future_status::ready;
      return false;
    });
  });
  held.get_future().wait();
  EXPECT_EQ(request->delegate().lock(), delegate);
  EXPECT_EQ(request->queue(), nullptr);
  EXPECT_TRUE(request->downloadProgressDelegate().expired());
  EXPECT_TRUE(request->uploadProgressDelegate().expired());
  read.set_value();
  requestThread.join();
  EXPECT_TRUE(readWhileHeld);
}

TEST_F(HttpRequestRunningTest, ABadUrlFailsWithoutTouchingTheNetwork) {
  auto nothing = HttpRequest::requestWithURL(std::nullopt);
  nothing->startSynchronous();
  EXPECT_EQ(errorCode(*nothing), 5);

  auto other = HttpRequest::requestWithURL(pf::Url::parse("ftp://127.0.0.1/file"));
  other->startSynchronous();
  ASSERT_EQ(errorCode(*other), 6);
  EXPECT_EQ(other->error.get()->localizedDescription(), "Unable to start HTTP connection");
}

TEST_F(HttpRequestRunningTest, ASlowNameLookupHoldsUpOnlyItsOwnRequest) {
  server.route("/page", text(200, "page"));
  // The slow name is answered only once the other request has ended.
  std::mutex mutex;
  std::condition_variable released;
  bool open = false;
  pf::HostResolver::setLookup([&](const std::string& host, int port) {
    if (host != "slow.invalid") return pf::HostResolver::systemLookup(host, port);
    std::unique_lock lock(mutex);
    released.wait_for(lock, std::chrono::seconds(10), [&] { return open; });
    return pf::HostResolver::systemLookup("127.0.0.1", port);
  });
  const auto release = [&] {
    std::lock_guard lock(mutex);
    open = true;
    released.notify_all();
  };
  auto slowDelegate = std::make_shared<RecordingDelegate>();
  auto slow = HttpRequest::requestWithURL(
      pf::Url::parse("http://slow.invalid:" + std::to_string(server.port()) + "/page"));
  slow->setDelegate(slowDelegate);
  slow->startAsynchronous();
  auto quickDelegate = std::make_shared<RecordingDelegate>();
  auto quick = get("/page");
  const bool quickEnded = runQueued(quick, quickDelegate);
  const bool slowEndedFirst = slowDelegate->ended();
  release();
  const bool slowEnded = runMainUntil([&] { return slowDelegate->ended(); });
  pf::HostResolver::setLookup(nullptr);

  EXPECT_TRUE(quickEnded);
  EXPECT_FALSE(slowEndedFirst);
  EXPECT_TRUE(slowEnded);
  EXPECT_EQ(body(*slow), "page");
}

// Holds the request's question between two attempts (where to go next, which credentials) until the
// test lets it answer.
class HoldingDelegate : public RecordingDelegate {
 public:
  bool implements(Optional operation) const override {
    return operation == Optional::WillRedirect || operation == Optional::AuthenticationNeeded;
  }
  using RecordingDelegate::request;
  void request(const HttpRequest::Ptr& request, const pf::Url& willRedirectToURL) override {
    answer = [request, willRedirectToURL] { request->redirectToURL(willRedirectToURL); };
  }
  void authenticationNeededForRequest(const HttpRequest::Ptr& request) override {
    answer = [request] {
      request->username.set("ann");
      request->password.set("pw");
      request->retryUsingSuppliedCredentials();
    };
  }
  std::function<void()> answer;
};

// Lets the request thread handle everything posted to it so far.
void waitForTheRequestThread() {
  std::promise<void> handled;
  RequestThread::runLoop()->post([&] { handled.set_value(); });
  handled.get_future().wait();
}

// A cancel while the request waits between attempts for its delegate ends it: "failed" once, code 4,
// and the delegate's late answer sends nothing and moves it nowhere. Faults caught: the cancel ignored
// because the request looks complete between attempts (the spinner turning for good), the cancelled
// request following the late answer to the redirect's address or back with the credentials.
TEST_F(HttpRequestRunningTest, ACancelBetweenAttemptsEndsTheRequestOnceAndTheLateAnswerGoesNowhere) {
  server.route("/moved", redirect(302, "/target"));
  server.route("/target", text(200, "target"));
  server.route("/locked", basicChallenge("Courses", "ann", "pw", "opened"));
  const struct {
    const char* name;
    const char* path;
  } cases[] = {
      {"a redirect waiting for its confirmation", "/moved"},
      {"a credential question waiting for its answer", "/locked"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto delegate = std::make_shared<HoldingDelegate>();
    auto request = get(c.path);
    request->setDelegate(delegate);
    request->startAsynchronous();
    ASSERT_TRUE(runMainUntil([&] { return delegate->answer != nullptr; }, 60));
    const std::size_t sent = server.requests().size();

    request->cancel();
    EXPECT_TRUE(runMainUntil([&] { return delegate->ended(); }, 60)) << "the cancel was ignored";
    delegate->answer();
    waitForTheRequestThread();
    runQueuedWork();

    EXPECT_EQ(std::count(delegate->events.begin(), delegate->events.end(), "failed"), 1);
    EXPECT_EQ(std::count(delegate->events.begin(), delegate->events.end(), "finished"), 0);
    EXPECT_EQ(errorCode(*request), 4);
    EXPECT_EQ(server.requests().size(), sent) << "the late answer sent the cancelled request on";
    ASSERT_TRUE(request->url());
    EXPECT_EQ(request->url()->path(), c.path) << "the cancelled request moved to the redirect's address";
    EXPECT_TRUE(request->isFinished());
  }
}

// Asked whether it confirms redirects, it throws.
class ThrowingConfirmer : public RecordingDelegate {
 public:
  bool implements(Optional operation) const override {
    if (operation == Optional::WillRedirect) throw std::runtime_error("the confirmer broke");
    return false;
  }
};

// Work a step leaves for after its lock is other code (a delegate asked about a redirect, the
// operation's completion). A throw from it fails a request that has not ended, once, with code 10
// naming the exception's type as written and its words as the reason, and the work after it still
// runs; once the request has ended, the throw is logged and nothing more is reported. Faults caught:
// the throw ending the program, a finished request then reported failed too, a mangled type name.
TEST_F(HttpRequestRunningTest, AThrowFromWorkAfterAStepEndsTheRequestOnce) {
  auto cache = std::make_shared<HttpDownloadCache>();
  cache->setStoragePath(home.file("cache"));
  {
    // A stored redirect: the request follows it from the cache, asking its delegate after the step.
    auto answered = HttpRequest::requestWithURL(pf::Url::parse(server.url("/moved")), cache, 0);
    answered->responseStatusCode = 302;
    answered->responseHeaders.set(pf::Dictionary{{"Location", "/target"}});
    answered->rawResponseData.set(pf::Data());
    answered->complete = true;
    cache->storeResponseForRequest(*answered, 0);
  }
  server.route("/page", text(200, "hello"));
  const struct {
    const char* name;
    std::function<HttpRequest::Ptr(std::shared_ptr<RecordingDelegate>&)> make;
    std::vector<std::string> ends;
    long error;
    const char* logged;
  } cases[] = {
      {"a delegate asked to confirm a redirect, before the end",
       [&](std::shared_ptr<RecordingDelegate>& delegate) {
         delegate = std::make_shared<ThrowingConfirmer>();
         return HttpRequest::requestWithURL(pf::Url::parse(server.url("/moved")), cache,
                                            HttpDownloadCache::kUseStoredWhenAny);
       },
       {"failed"},
       10,
       "std::runtime_error (the confirmer broke), failing the request"},
      {"the operation's completion, after the finish",
       [&](std::shared_ptr<RecordingDelegate>& delegate) {
         delegate = std::make_shared<RecordingDelegate>();
         auto request = get("/page");
         request->pf::Operation::setCompletionBlock([] { throw std::runtime_error("the completion broke"); });
         return request;
       },
       {"finished"},
       0,
       "std::runtime_error (the completion broke), after the request ended"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const pf::Log::Capture log;
    std::shared_ptr<RecordingDelegate> delegate;
    auto request = c.make(delegate);
    request->setDelegate(delegate);
    request->startAsynchronous();
    const auto ends = [&] {
      std::vector<std::string> found;
      std::copy_if(delegate->events.begin(), delegate->events.end(), std::back_inserter(found),
                   [](const std::string& event) { return event == "finished" || event == "failed"; });
      return found;
    };
    EXPECT_TRUE(runMainUntil([&] { return request->isFinished() && ends().size() >= c.ends.size(); }, 60))
        << "the work after the throw did not run";
    runQueuedWork();
    EXPECT_TRUE(log.contains(c.logged));
    EXPECT_EQ(ends(), c.ends);
    EXPECT_EQ(errorCode(*request), c.error);
    if (c.error) {
      EXPECT_EQ(request->error.get()->localizedDescription(), "std::runtime_error");
      EXPECT_EQ(request->error.get()->failureReason(), std::optional<std::string>("the confirmer broke"));
    }
  }
}

class ConfirmingDelegate : public RecordingDelegate {
 public:
  bool implements(Optional operation) const override { return operation == Optional::WillRedirect; }
  using RecordingDelegate::request;
  void request(const HttpRequest::Ptr& request, const pf::Url& willRedirectToURL) override {
    asked.push_back(willRedirectToURL.path());
    request->redirectToURL(*pf::Url::resolve("/elsewhere", willRedirectToURL));
  }
  std::vector<std::string> asked;
};

TEST_F(HttpRequestRunningTest, ADelegateThatConfirmsRedirectsChoosesWhereToGo) {
  server.route("/moved", redirect(301, "/new"));
  server.route("/elsewhere", text(200, "chosen"));
  auto delegate = std::make_shared<ConfirmingDelegate>();
  auto request = get("/moved");
  ASSERT_TRUE(runQueued(request, delegate));
  EXPECT_EQ(delegate->asked, std::vector<std::string>{"/new"});
  EXPECT_EQ(body(*request), "chosen");
}

}  // namespace

}  // namespace core
