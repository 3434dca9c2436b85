// The downloader against the loopback server: shared fetches, per-requester cancels, errors, headers,
// progressive partial pictures and an unreachable network. Requesters racing a fetch's end are in
// WebImageDownloaderConcurrencyTest.cpp.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "platform/net/ManualReachabilityProvider.h"
#include "platform/net/ReachabilityFlags.h"
#include "platform/net/UrlError.h"
#include "tests/ui/webimage/WebImageDownloaderTest.h"
#include "ui/webimage/WebImageDownloader.h"
#include "ui/webimage/WebImageDownloaderOptions.h"

namespace ui {

using webimagetest::Call;
using webimagetest::Calls;

TEST_F(WebImageDownloaderTest, RequestsForOneUrlShareOneFetch) {
  // Two chunks 0.2 s apart keep the fetch open while the second requester joins.
  server.route("/pic.png", devserver::answers::slow({png.substr(0, 10), png.substr(10)}, 0.2));
  std::atomic<int> starts{0}, stops{0};
  std::atomic<const void*> started{nullptr};
  auto& center = pf::NotificationCenter::defaultCenter();
  // Start and stop notifications are counted, and the start's object recorded, to show that one
  // operation served both requesters.
  auto onStart = center.addObserver(WebImageDownloaderOperation::kStartNotification, nullptr,
                                    [&](const pf::Notification& n) {
                                      started = n.object.get();
                                      ++starts;
                                    });
  auto onStop = center.addObserver(WebImageDownloaderOperation::kStopNotification, nullptr,
                                   [&](const pf::Notification&) { ++stops; });
  Calls first, second;
  const auto a = fetch("/pic.png", first);
  const auto b = fetch("/pic.png", second);
  // Only the first requester starts a fetch; the second joins its operation.
  EXPECT_TRUE(a->startedFetch());
  EXPECT_FALSE(b->startedFetch());
  EXPECT_EQ(a->operation(), b->operation());
  ASSERT_TRUE(runMainUntil([&] { return first.size() == 1 && second.size() == 1; }));
  EXPECT_EQ(requestsTo("/pic.png"), 1u);
  EXPECT_EQ(first.all()[0].image, second.all()[0].image);
  ASSERT_TRUE(first.all()[0].image);
  EXPECT_EQ(first.all()[0].image->size(), (pf::Size{20, 10}));
  EXPECT_TRUE(first.all()[0].finished);
  EXPECT_EQ(starts.load(), 1);
  EXPECT_EQ(stops.load(), 1);
  EXPECT_EQ(started.load(), static_cast<const void*>(a->operation().get()));
  const auto request = server.requests().at(0);
  EXPECT_EQ(request.header("Accept"), "image/*");
  EXPECT_FALSE(request.header("Cookie"));
  // The fetch has ended: the next request starts a new one.
  Calls third;
  EXPECT_TRUE(fetch("/pic.png", third)->startedFetch());
  ASSERT_TRUE(runMainUntil([&] { return third.size() == 1; }));
  EXPECT_EQ(requestsTo("/pic.png"), 2u);
}

TEST_F(WebImageDownloaderTest, CancellingOneRequesterLeavesTheOthersTheirPicture) {
  server.route("/pic.png", devserver::answers::slow({png.substr(0, 10), png.substr(10)}, 0.3));
  Calls first, second;
  const auto a = fetch("/pic.png", first);
  const auto b = fetch("/pic.png", second);
  // Cancelling one requester removes only it from the URL's list.
  a->cancel();
  EXPECT_EQ(downloader->requesterCountForURL(parsedUrl("/pic.png")), 1u);
  ASSERT_TRUE(runMainUntil([&] { return second.size() == 1; }));
  EXPECT_TRUE(second.all()[0].image);
  ASSERT_TRUE(settled());
  // The cancelled requester gets no call, even after everything settles.
  EXPECT_EQ(first.size(), 0u);
}

TEST_F(WebImageDownloaderTest, CancellingEveryRequesterStopsTheFetchWithoutCalls) {
  // The stalled answer keeps the request open, so both cancels arrive mid-fetch.
  server.route("/stall.png", devserver::answers::stall(1));
  Calls first, second;
  std::atomic<int> stops{0};
  auto observation = pf::NotificationCenter::defaultCenter().addObserver(
      WebImageDownloaderOperation::kStopNotification, nullptr, [&](const pf::Notification&) { ++stops; });
  const auto a = fetch("/stall.png", first);
  const auto b = fetch("/stall.png", second);
  ASSERT_TRUE(runMainUntil([&] { return requestsTo("/stall.png") == 1; }));
  const auto operation = a->operation();
  a->cancel();
  // The shared operation is cancelled only when its last requester goes.
  EXPECT_FALSE(operation->isCancelled());
  b->cancel();
  EXPECT_TRUE(operation->isCancelled());
  ASSERT_TRUE(runMainUntil([&] { return operation->isFinished(); }, 2));
  ASSERT_TRUE(settled());
  EXPECT_EQ(first.size() + second.size(), 0u);
  // One stop notification is still posted for a fetch that was cancelled.
  EXPECT_EQ(stops.load(), 1);
  EXPECT_EQ(downloader->requesterCountForURL(parsedUrl("/stall.png")), 0u);
}

namespace {

// The name doubles as the route path. The answer is the server handler, and domain and code are
// what the error must carry.
struct FailureCase {
  const char* name;
  devserver::Handler answer;
  const char* domain;
  long code;
};

}  // namespace

// HTTP failures keep their status as the code in NSURLErrorDomain. Empty, undecodable and oversize
// bodies all end in WebImageErrorDomain with code 0.
TEST_F(WebImageDownloaderTest, FailuresEndWithTheirErrorsOnce) {
  const std::vector<FailureCase> cases = {
      {"missing", devserver::answers::text(404, "no"), "NSURLErrorDomain", 404},
      {"server", devserver::answers::text(500, "boom"), "NSURLErrorDomain", 500},
      {"empty", devserver::answers::text(200, ""), "WebImageErrorDomain", 0},
      {"garbage", devserver::answers::text(200, "not a picture"), "WebImageErrorDomain", 0},
      {"huge", [](devserver::Exchange& exchange) {
         // Declares a length one byte past kMaxImageBytes but sends only 1000 bytes before
         // pausing.
         exchange.sendHead(200, {{"Content-Length", std::to_string(WebImageDownloaderOperation::kMaxImageBytes + 1)}});
         exchange.write(std::string(1000, 'x'));
         exchange.pause(2);
       }, "WebImageErrorDomain", 0},
  };
  for (const auto& failure : cases) {
    // SCOPED_TRACE labels every failing assertion in this loop with the case name.
    SCOPED_TRACE(failure.name);
    const std::string path = std::string("/") + failure.name;
    server.route(path, failure.answer);
    Calls calls;
    fetch(path, calls);
    ASSERT_TRUE(runMainUntil([&] { return calls.size() == 1; }));
    const Call call = calls.all()[0];
    EXPECT_FALSE(call.image);
    ASSERT_TRUE(call.error);
    EXPECT_EQ(call.error->domain(), failure.domain);
    EXPECT_EQ(call.error->code(), failure.code);
    EXPECT_TRUE(call.finished);
    if (failure.code == 0) {
      EXPECT_EQ(call.error->localizedDescription(), "Downloaded image has 0 pixels");
    }
    // The downloader calls its failure completions off the test thread, while the view setters
    // deliver theirs on it.
    EXPECT_NE(call.thread, std::this_thread::get_id());
  }
}

TEST_F(WebImageDownloaderTest, UnreachableNetworkFailsWithNotConnected) {
  auto manual = std::make_shared<pf::ManualReachabilityProvider>();
  // With no reachability flags set, the fetch fails before any request reaches the server.
  manual->setFlags(0);
  const auto previous = pf::ReachabilityProvider::install(manual);
  server.route("/pic.png", devserver::answers::text(200, png));
  Calls calls;
  fetch("/pic.png", calls);
  const bool ended = runMainUntil([&] { return calls.size() == 1; });
  // The provider is restored before the assertions, because a failing ASSERT returns early and
  // would leave the manual provider installed for later tests.
  pf::ReachabilityProvider::install(previous);
  ASSERT_TRUE(ended);
  ASSERT_TRUE(calls.all()[0].error);
  EXPECT_EQ(calls.all()[0].error->domain(), "NSURLErrorDomain");
  EXPECT_EQ(calls.all()[0].error->code(), -1009);
  EXPECT_EQ(requestsTo("/pic.png"), 0u);
}

TEST_F(WebImageDownloaderTest, HeadersCanBeChanged) {
  downloader->setValue("image/png", "Accept");
  downloader->setValue("yes", "X-Extra");
  // Setting nullopt removes the header set just before.
  downloader->setValue(std::nullopt, "X-Extra");
  EXPECT_EQ(downloader->valueForHTTPHeaderField("Accept"), "image/png");
  EXPECT_FALSE(downloader->valueForHTTPHeaderField("X-Extra"));
  server.route("/pic.png", devserver::answers::text(200, png));
  Calls calls;
  fetch("/pic.png", calls);
  ASSERT_TRUE(runMainUntil([&] { return calls.size() == 1; }));
  EXPECT_EQ(server.requests().at(0).header("Accept"), "image/png");
  // The default concurrency is 2.
  EXPECT_EQ(downloader->maxConcurrentDownloads(), 2);
}

TEST_F(WebImageDownloaderTest, ProgressiveDownloadShowsPartialsThenOneCompletion) {
  const std::string big = webimagetest::pngText(64, 256, pf::Color::fromRgba(0, 0, 1));
  const std::size_t third = big.size() / 3;
  // Three slices 0.15 s apart give the decoder room for more than one partial.
  server.route("/big.png", devserver::answers::slow({big.substr(0, third), big.substr(third, third),
                                                     big.substr(2 * third)}, 0.15));
  Calls calls;
  std::vector<std::pair<std::uint64_t, std::int64_t>> progress;
  std::mutex progressMutex;
  // The progress callback can run off the test thread, hence the mutex around the list.
  downloader->downloadImageWithURL(
      parsedUrl("/big.png"), WebImageDownloaderProgressiveDownload,
      [&](std::uint64_t received, std::int64_t expected) {
        std::lock_guard lock(progressMutex);
        progress.emplace_back(received, expected);
      },
      recordInto(calls));
  ASSERT_TRUE(runMainUntil([&] { return !calls.all().empty() && calls.all().back().finished; }));
  const auto all = calls.all();
  ASSERT_GE(all.size(), 2u);
  // Every call but the last is a partial: not finished, at the full 64 x 256 size, and delivered
  // on the test thread.
  for (std::size_t i = 0; i + 1 < all.size(); ++i) {
    EXPECT_FALSE(all[i].finished);
    ASSERT_TRUE(all[i].image);
    EXPECT_EQ(all[i].image->size(), (pf::Size{64, 256}));
    EXPECT_EQ(all[i].thread, std::this_thread::get_id());
  }
  EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const Call& c) { return c.finished; }), 1);
  // The first partial shows the top rows and leaves the bottom transparent.
  const auto& partial = *all.front().image->bitmap();
  EXPECT_EQ(partial.pixel(0, 0).blue, 255);
  EXPECT_EQ(partial.pixel(0, 255).alpha, 0);
  std::lock_guard lock(progressMutex);
  ASSERT_GE(progress.size(), 3u);
  // The first report comes before any byte arrives, with -1 as the expected size. The last has
  // received equal to expected, the whole body.
  EXPECT_EQ(progress.front(), (std::pair<std::uint64_t, std::int64_t>{0, -1}));
  EXPECT_EQ(progress.back(), (std::pair<std::uint64_t, std::int64_t>{big.size(), std::int64_t(big.size())}));
}

TEST_F(WebImageDownloaderTest, NoPartialsWithoutAContentLength) {
  const std::string big = webimagetest::pngText(64, 256, pf::Color::fromRgba(0, 0, 1));
  // A chunked answer sends no Content-Length.
  server.route("/chunked.png", devserver::answers::chunked({big.substr(0, 300), big.substr(300)}));
  Calls calls;
  fetch("/chunked.png", calls, WebImageDownloaderProgressiveDownload);
  // A partial would be handed over before the finished picture.
  ASSERT_TRUE(runMainUntil([&] {
    const auto all = calls.all();
    return std::any_of(all.begin(), all.end(), [](const Call& c) { return c.finished; });
  }));
  ASSERT_TRUE(settled());
  // Progressive was asked for, but with no length only the finished picture arrives.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls.all()[0].finished);
  EXPECT_TRUE(calls.all()[0].image);
}

TEST_F(WebImageDownloaderTest, LastInFirstOutStartsTheNewestWaitingFetch) {
  // One slot and last-in-first-out order.
  downloader->setMaxConcurrentDownloads(1);
  downloader->setExecutionOrder(WebImageDownloader::ExecutionOrder::LIFO);
  server.route("/slow.png", devserver::answers::slow({png.substr(0, 10), png.substr(10)}, 0.3));
  server.route("/a.png", devserver::answers::text(200, png));
  server.route("/b.png", devserver::answers::text(200, png));
  Calls slow, a, b;
  fetch("/slow.png", slow);
  // Waiting until the slow fetch holds the only slot makes a and b queue behind it.
  ASSERT_TRUE(runMainUntil([&] { return requestsTo("/slow.png") == 1; }));
  fetch("/a.png", a);
  fetch("/b.png", b);
  ASSERT_TRUE(runMainUntil([&] { return a.size() == 1 && b.size() == 1; }));
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 3u);
  // b, queued last, starts first when the slot frees; a follows.
  EXPECT_EQ(requests[1].path, "/b.png");
  EXPECT_EQ(requests[2].path, "/a.png");
}

}  // namespace ui
