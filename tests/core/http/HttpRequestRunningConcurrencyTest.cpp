// Requests raced from other threads: reports and finish gates run outside the request's lock, another
// thread asking whether a request ended waits for its gate, and a cancel from another thread ends a
// stalled download at once.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <thread>

#include "platform/foundation/RunLoop.h"
#include "tests/core/http/HttpRequestRunningTest.h"

namespace core {

namespace {

using devserver::answers::text;

// Asks another thread whether the request has ended, from inside the start report, and waits (bounded)
// for the answer: the report must not run inside the request's lock.
class AsksAnotherThreadAtStart : public RecordingDelegate {
 public:
  ~AsksAnotherThreadAtStart() override {
    if (asker_.joinable()) asker_.join();
  }
  void requestStarted(const HttpRequest::Ptr& request) override {
    RecordingDelegate::requestStarted(request);
    auto answer = std::make_shared<std::promise<bool>>();
    std::future<bool> answered = answer->get_future();
    asker_ = std::thread([request, answer] { answer->set_value(request->hasEnded()); });
    if (answered.wait_for(std::chrono::seconds(30)) == std::future_status::ready)
      endedAtStart = answered.get();
  }
  std::optional<bool> endedAtStart;

 private:
  std::thread asker_;
};

TEST_F(HttpRequestRunningTest, ConcurrencyASynchronousRequestOnTheMainThreadReportsOutsideItsLock) {
  server.route("/page", text(200, "hello"));
  auto delegate = std::make_shared<AsksAnotherThreadAtStart>();
  auto request = get("/page");
  request->setDelegate(delegate);
  request->startSynchronous();
  EXPECT_EQ(body(*request), "hello");
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"started", "headers", "finished"}))
      << "told before the synchronous start returns";
  EXPECT_EQ(delegate->endedAtStart, std::optional<bool>(false)) << "the other thread could not look";
}

// A finish report gate is its holder's code: it waits (bounded) for another thread that cancels the
// request, as a pause meeting the finish does. The gate must not run inside the request's lock.
TEST_F(HttpRequestRunningTest, ConcurrencyAFinishReportGateRunsOutsideTheRequestsLock) {
  server.route("/page", text(200, "hello"));
  auto delegate = std::make_shared<RecordingDelegate>();
  auto request = get("/page");
  struct Canceller {
    std::thread thread;
    bool returned = false;
    ~Canceller() {
      if (thread.joinable()) thread.join();
    }
  } canceller;
  request->setFinishReportGate(
      [&canceller, weak = std::weak_ptr<HttpRequest>(request)](HttpRequest::BasicBlock report) {
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> cancelled = done->get_future();
        canceller.thread = std::thread([live = weak.lock(), done] {
          live->cancel();
          done->set_value();
        });
        canceller.returned = cancelled.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
        report();
      });
  ASSERT_TRUE(runQueued(request, delegate, 60));
  EXPECT_TRUE(canceller.returned) << "the cancel waited for the gate";
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"started", "headers", "finished"}));
  EXPECT_TRUE(runMainUntil([&] { return request->hasEnded(); }));
  EXPECT_FALSE(request->error.get()) << "a cancel after the finish changes nothing";
}

// True once the future has its value; runs nothing.
template <typename T>
bool isReady(const std::future<T>& future) {
  return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// A finish report gate is its holder's code: it may throw, never report, or take long. The process goes
// on, the request ends (failed when its gate threw, with the exception's words), and another thread
// asking whether it ended is answered while a slow gate still runs: not yet, the gate still stores what
// the finish means.
TEST_F(HttpRequestRunningTest, ConcurrencyAFinishGateThatThrowsNeverReportsOrTakesLongStillEndsTheRequest) {
  server.route("/page", text(200, "hello"));
  enum class Gate { Throws, NeverReports, Slow };
  const struct {
    const char* name;
    Gate gate;
    std::vector<std::string> ends;
    long error;
    bool endedWhileGateRan;
  } cases[] = {
      {"throws", Gate::Throws, {"failed"}, 10, true},
      {"never reports", Gate::NeverReports, {}, 0, true},
      {"slow", Gate::Slow, {"finished"}, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto delegate = std::make_shared<RecordingDelegate>();
    auto request = get("/page");
    request->setDelegate(delegate);
    std::promise<void> entered;
    std::future<void> gateEntered = entered.get_future();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    request->setFinishReportGate([&entered, released, gate = c.gate](HttpRequest::BasicBlock report) {
      entered.set_value();
      if (gate == Gate::Throws) throw std::runtime_error("the disk is full");
      if (gate == Gate::NeverReports) return;
      released.wait_for(std::chrono::seconds(120));
      report();
    });
    request->startAsynchronous();
    ASSERT_TRUE(runMainUntil([&] { return isReady(gateEntered); }, 60));
    std::future<bool> answer = std::async(std::launch::async, [request] { return request->hasEnded(); });
    const bool answered = answer.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    release.set_value();
    ASSERT_TRUE(answered) << "hasEnded waited for the gate without a bound";
    EXPECT_EQ(answer.get(), c.endedWhileGateRan);

    // The reports of the start and the head may come after a failure, which drops them: only the end counts.
    const auto ends = [&] {
      std::vector<std::string> found;
      std::copy_if(delegate->events.begin(), delegate->events.end(), std::back_inserter(found),
                   [](const std::string& event) { return event == "finished" || event == "failed"; });
      return found;
    };
    ASSERT_TRUE(runMainUntil([&] { return request->isFinished() && ends().size() == c.ends.size(); }, 60));
    runQueuedWork();
    EXPECT_EQ(ends(), c.ends);
    EXPECT_EQ(errorCode(*request), c.error);
    if (c.error)
      EXPECT_EQ(request->error.get()->failureReason(), std::optional<std::string>("the disk is full"));
    EXPECT_TRUE(std::async(std::launch::async, [request] { return request->hasEnded(); }).get());
  }
}

// While a finish gate runs, another thread is not told the request has ended: the gate's holder stores
// what the finish means first. Once the gate has returned, it is.
TEST_F(HttpRequestRunningTest, ConcurrencyHasEndedOnAnotherThreadWaitsForTheFinishGate) {
  server.route("/page", text(200, "hello"));
  auto delegate = std::make_shared<RecordingDelegate>();
  auto request = get("/page");
  request->setDelegate(delegate);
  std::promise<void> entered;
  std::future<void> gateEntered = entered.get_future();
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  request->setFinishReportGate([&entered, released](HttpRequest::BasicBlock report) {
    entered.set_value();
    released.wait_for(std::chrono::seconds(120));
    report();
  });
  request->startAsynchronous();
  ASSERT_TRUE(runMainUntil([&] { return isReady(gateEntered); }, 60));
  std::future<bool> whileHeld = std::async(std::launch::async, [request] { return request->hasEnded(); });
  // Still waiting, or told (past the wait's bound) that the request has not ended.
  const bool toldWhileHeld = whileHeld.wait_for(std::chrono::milliseconds(200)) == std::future_status::ready;
  EXPECT_FALSE(toldWhileHeld && whileHeld.get()) << "told the request ended while its gate ran";
  release.set_value();
  if (!toldWhileHeld) EXPECT_TRUE(whileHeld.get()) << "the waiting answer once the gate returned";
  EXPECT_TRUE(std::async(std::launch::async, [request] { return request->hasEnded(); }).get());
  EXPECT_TRUE(runMainUntil([&] { return delegate->ended(); }));
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"started", "headers", "finished"}));
}

// A pause stops a download whose server sends nothing: the caller's thread cancels it and waits for its
// end, which must come from the cancel itself, not from the idle time-out far later.
TEST_F(HttpRequestRunningTest, ConcurrencyCancellingAStalledDownloadFromAnotherThreadEndsItAtOnce) {
  server.route("/stalled", devserver::answers::stall(600));
  auto delegate = std::make_shared<RecordingDelegate>();
  auto request = get("/stalled");
  request->timeOutSeconds = 120;
  request->downloadDestinationPath.set(home.file("video.mp4"));
  request->temporaryFileDownloadPath.set(home.file("video.mp4.part"));
  request->allowResumeForFileDownloads = true;
  request->setDelegate(delegate);
  request->startAsynchronous();
  ASSERT_TRUE(runMainUntil([&] { return !delegate->events.empty(); }));
  std::atomic<bool> ended{false};
  std::atomic<bool> givenUp{false};
  std::thread canceller([&] {
    request->clearDelegatesAndCancel();
    while (!request->hasEnded() && !givenUp) std::this_thread::yield();
    ended = request->hasEnded();
  });
  const bool endedInTime = runMainUntil([&] { return ended.load(); }, 10);
  givenUp = true;
  canceller.join();
  EXPECT_TRUE(endedInTime) << "the cancel waited for the stalled read";
  EXPECT_EQ(errorCode(*request), 4);
  EXPECT_TRUE(runMainUntil([] { return pf::RunLoop::pendingWorkCount() == 0; }, 10))
      << "the cancelled transfer still holds the clock";
}

}  // namespace

}  // namespace core
