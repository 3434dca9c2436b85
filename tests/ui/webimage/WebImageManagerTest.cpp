// The manager: where each answer comes from and on which thread, failed URLs, memory-only loads,
// refreshing a cached picture against an ETag, cancels, the delegate, and the prefetcher. Loads and
// cancels from many threads are in WebImageManagerConcurrencyTest.cpp.

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/net/ManualReachabilityProvider.h"
#include "tests/ui/webimage/WebImageManagerTest.h"
#include "ui/webimage/WebImageManager.h"
#include "ui/webimage/WebImagePrefetcher.h"

namespace ui {

using webimagetest::Call;
using webimagetest::Calls;

namespace {

// A picture whose bytes, ETag and status the test changes; conditional requests get a 304.
class VersionedPicture {
 public:
  // Body, ETag and status are replaced together under the lock, so the server thread's handler
  // never sees old bytes with a new ETag.
  void set(std::string body, std::string etag, int status = 200) {
    std::lock_guard lock(mutex_);
    body_ = std::move(body);
    etag_ = std::move(etag);
    status_ = status;
  }
  devserver::Handler handler() {
    // Any status other than 200 is checked before the ETag, so a failing picture answers even a
    // conditional request with that status, no body of use and no ETag.
    return [this](devserver::Exchange& exchange) {
      std::lock_guard lock(mutex_);
      if (status_ != 200) return exchange.respond(status_, "failed");
      // A request whose If-None-Match equals the current ETag gets 304 with no body. For example,
      // after set(blue, "\"v2\""), a client still sending "\"v1\"" no longer matches and gets the
      // new bytes with the new ETag.
      if (exchange.request().header("If-None-Match") == etag_) return exchange.respond(304, "", {{"ETag", etag_}});
      exchange.respond(200, body_, {{"ETag", etag_}, {"Content-Type", "image/png"}});
    };
  }

 private:
  std::mutex mutex_;
  std::string body_, etag_;
  int status_ = 200;
};

// A delegate that refuses one path and rescales every downloaded image, so tests can tell a
// transformed result from a plain download.
class Transformer : public WebImageManagerDelegate {
 public:
  std::optional<bool> imageManager(WebImageManager&, const pf::Url& url) override {
    // The bool converts to an engaged optional, so every URL gets an answer: false only for
    // /forbidden.png, which the test expects to produce no request.
    return url.path() != "/forbidden.png";
  }
  bool transformsDownloadedImages() const override { return true; }
  ImagePtr imageManager(WebImageManager&, const ImagePtr& image, const pf::Url&) override {
    // The transform is expected off the main thread. The scale of 4 marks its output, so the
    // completion's image and the memory cache entry can be checked against it.
    EXPECT_FALSE(pf::RunLoop::isMainThread());
    return image->withScale(4);
  }
};

// A transformer that holds each picture until the test lets it go, and keeps a weak hold on what it
// returned: once that is gone, no one took the answer.
class HeldTransformer : public WebImageManagerDelegate {
 public:
  // Lets go of a transform still waiting on the condition variable, so its thread is not left
  // blocked when the delegate is destroyed.
  ~HeldTransformer() override { release(); }
  bool transformsDownloadedImages() const override { return true; }
  // The main loop is woken after started_ is set, so runMainUntil sees the transform begin. The
  // thread then blocks until release(). Only a weak pointer to the result is kept, so the test can
  // later see whether anyone still holds it.
  ImagePtr imageManager(WebImageManager&, const ImagePtr& image, const pf::Url&) override {
    std::unique_lock lock(mutex_);
    started_ = true;
    pf::RunLoop::main()->wake();
    // The predicate form covers spurious wake-ups and a release() that came before the wait
    // started.
    changed_.wait(lock, [this] { return released_; });
    ImagePtr transformed = image->withScale(4);
    returned_ = transformed;
    hasReturned_ = true;
    return transformed;
  }
  bool started() const {
    std::lock_guard lock(mutex_);
    return started_;
  }
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  // hasReturned_ is needed because a default weak_ptr already counts as expired. Without it, this
  // would be true before any transform returned.
  bool returnedAndLetGo() const {
    std::lock_guard lock(mutex_);
    return hasReturned_ && returned_.expired();
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool started_ = false, released_ = false, hasReturned_ = false;
  std::weak_ptr<const pf::Image> returned_;
};

}  // namespace

// One picture is loaded three times. The first comes from the network (type 0, on a worker
// thread), the second from memory (type 2, synchronously on the main thread), and the third from
// disk after clearMemory (type 1, later on the main thread). All of it costs one request.
TEST_F(WebImageManagerTest, NetworkThenDiskThenMemoryEachOnItsThread) {
  server.route("/pic.png", devserver::answers::text(200, red));
  Calls network;
  load("/pic.png", network);
  ASSERT_TRUE(runMainUntil([&] { return network.size() == 1 && !manager->isRunning(); }));
  Call call = network.all()[0];
  ASSERT_TRUE(call.image);
  EXPECT_EQ(call.cacheType, 0);
  EXPECT_TRUE(call.finished);
  EXPECT_NE(call.thread, mainThread);
  // The disk store is written on the cache's io queue, so it is flushed before checking the file
  // and comparing bytes.
  flushDisk();
  // The served bytes and the loaded image are both re-encoded to PNG and then compared, since the
  // loaded image is a decoded picture, not the served bytes.
  const auto redImage = pf::Image::withData(std::vector<std::uint8_t>(red.begin(), red.end()));
  ASSERT_TRUE(redImage && redImage->pngData() && call.image->pngData());
  EXPECT_EQ(webimagetest::asText(*redImage->pngData()), webimagetest::asText(*call.image->pngData()));
  EXPECT_TRUE(std::filesystem::exists(cache->cachePathForKey(url("/pic.png"))));
  EXPECT_FALSE(manager->isRunning());

  Calls memory;
  load("/pic.png", memory);
  ASSERT_EQ(memory.size(), 1u);  // before the load returned
  EXPECT_EQ(memory.all()[0].cacheType, 2);
  EXPECT_EQ(memory.all()[0].thread, mainThread);

  cache->clearMemory();
  Calls disk;
  load("/pic.png", disk);
  // The disk lookup answers later on the main queue, unlike the memory hit above, so nothing has
  // arrived yet.
  EXPECT_EQ(disk.size(), 0u);
  ASSERT_TRUE(runMainUntil([&] { return disk.size() == 1; }));
  EXPECT_EQ(disk.all()[0].cacheType, 1);
  EXPECT_EQ(disk.all()[0].thread, mainThread);
  EXPECT_EQ(requestsTo("/pic.png"), 1u);
}

// A caller that checks from its completion (or right after it, on another thread) must find the load
// ended: the running list was once emptied only after the completion returned.
TEST_F(WebImageManagerTest, ACompletionFindsItsLoadNoLongerRunning) {
  server.route("/pic.png", devserver::answers::text(200, red));
  server.route("/missing.png", devserver::answers::text(404, "no"));
  struct Case {
    const char* path;
    const char* what;
  };
  // The cases share one manager and run in order. The second finds /pic.png in memory from the
  // first, and the fourth finds /missing.png already failed from the third.
  for (const Case& c : {Case{"/pic.png", "downloaded"}, Case{"/pic.png", "from memory"},
                        Case{"/missing.png", "failed"}, Case{"/missing.png", "refused as failed before"}}) {
    std::atomic<int> ended{0};
    std::atomic<bool> runningSeen{false};
    // Only calls with finished set are checked, since a load refused as failed before reports
    // finished false.
    manager->downloadWithURL(parsedUrl(c.path), 0, nullptr, [&](auto, pf::ErrorPtr, ImageCacheType, bool finished) {
      if (finished && manager->isRunning()) runningSeen = true;
      ++ended;
    });
    ASSERT_TRUE(runMainUntil([&] { return ended > 0; })) << c.what;
    EXPECT_FALSE(runningSeen) << c.what;
  }
}

// A 404 marks the URL failed. The next plain load is refused without a request and reports no
// image, no error and finished false. WebImageRetryFailed skips that check and fetches again, so
// two requests are made in all.
TEST_F(WebImageManagerTest, FailedUrlIsNotFetchedAgainUnlessRetried) {
  server.route("/missing.png", devserver::answers::text(404, "no"));
  Calls first;
  load("/missing.png", first);
  ASSERT_TRUE(runMainUntil([&] { return first.size() == 1; }));
  ASSERT_TRUE(first.all()[0].error);
  EXPECT_EQ(first.all()[0].error->code(), 404);
  EXPECT_TRUE(first.all()[0].finished);
  EXPECT_TRUE(manager->hasFailed(parsedUrl("/missing.png")));
  Calls second;
  load("/missing.png", second);
  ASSERT_TRUE(runMainUntil([&] { return second.size() == 1; }));
  EXPECT_FALSE(second.all()[0].image);
  EXPECT_FALSE(second.all()[0].error);
  EXPECT_FALSE(second.all()[0].finished);
  EXPECT_EQ(requestsTo("/missing.png"), 1u);
  EXPECT_FALSE(manager->isRunning());
  Calls retried;
  load("/missing.png", retried, WebImageRetryFailed);
  ASSERT_TRUE(runMainUntil([&] { return retried.size() == 1; }));
  EXPECT_EQ(requestsTo("/missing.png"), 2u);
}

// With reachability flags at 0, the load ends with -1009 but the URL is not remembered as failed.
// The next load fetches it, and the single request shows the offline load never reached the
// server.
TEST_F(WebImageManagerTest, NoNetworkIsNotAFailureToRemember) {
  server.route("/pic.png", devserver::answers::text(200, red));
  auto manual = std::make_shared<pf::ManualReachabilityProvider>();
  manual->setFlags(0);
  const auto previous = pf::ReachabilityProvider::install(manual);
  Calls offline;
  load("/pic.png", offline);
  const bool ended = runMainUntil([&] { return offline.size() == 1; });
  // The previous provider is restored before any assertion, so a failing ASSERT cannot leave the
  // offline provider in place for later tests.
  pf::ReachabilityProvider::install(previous);
  ASSERT_TRUE(ended);
  ASSERT_TRUE(offline.all()[0].error);
  EXPECT_EQ(offline.all()[0].error->code(), -1009);
  EXPECT_FALSE(manager->hasFailed(parsedUrl("/pic.png")));
  Calls online;
  load("/pic.png", online);
  ASSERT_TRUE(runMainUntil([&] { return online.size() == 1; }));
  EXPECT_TRUE(online.all()[0].image);
  EXPECT_EQ(requestsTo("/pic.png"), 1u);
}

// WebImageCacheMemoryOnly keeps the picture in memory but writes no file, checked after the disk
// queue is flushed.
TEST_F(WebImageManagerTest, MemoryOnlyLoadsLeaveNoFile) {
  server.route("/pic.png", devserver::answers::text(200, red));
  Calls calls;
  load("/pic.png", calls, WebImageCacheMemoryOnly);
  ASSERT_TRUE(runMainUntil([&] { return calls.size() == 1 && !manager->isRunning(); }));
  flushDisk();
  EXPECT_TRUE(cache->imageFromMemoryCacheForKey(url("/pic.png")));
  EXPECT_FALSE(std::filesystem::exists(cache->cachePathForKey(url("/pic.png"))));
}

TEST_F(WebImageManagerTest, RefreshAgainstAnETag) {
  VersionedPicture picture;
  picture.set(red, "\"v1\"");
  server.route("/face.png", picture.handler());
  Calls first;
  // With an empty cache this is a plain download (type 0). Its ETag "\"v1\"" is what later
  // refreshing loads send as If-None-Match.
  load("/face.png", first, WebImageRefreshCached);
  ASSERT_TRUE(runMainUntil([&] { return first.size() == 1 && !manager->isRunning(); }));
  EXPECT_EQ(first.all()[0].cacheType, 0);
  const auto cached = first.all()[0].image;
  flushDisk();

  // Unchanged: the cached picture from memory at once, the server's 304 adds nothing.
  Calls unchanged;
  load("/face.png", unchanged, WebImageRefreshCached);
  // A memory hit answers synchronously, before load returns, even though a refresh request still
  // follows.
  ASSERT_EQ(unchanged.size(), 1u);
  EXPECT_EQ(unchanged.all()[0].cacheType, 2);
  // The background revalidation is the second request. settled() then lets any late answer land,
  // so the single call proves the 304 added no second completion.
  ASSERT_TRUE(runMainUntil([&] { return requestsTo("/face.png") == 2 && !manager->isRunning(); }));
  ASSERT_TRUE(settled());
  EXPECT_EQ(unchanged.size(), 1u);
  EXPECT_EQ(server.requests().back().header("If-None-Match"), "\"v1\"");

  // From disk once memory is emptied: on the main queue.
  cache->clearMemory();
  Calls fromDisk;
  load("/face.png", fromDisk, WebImageRefreshCached);
  ASSERT_TRUE(runMainUntil([&] { return fromDisk.size() == 1; }));
  EXPECT_EQ(fromDisk.all()[0].cacheType, 1);
  // The refresh still goes to the server after a disk hit, making the third request.
  ASSERT_TRUE(runMainUntil([&] { return requestsTo("/face.png") == 3 && !manager->isRunning(); }));
  ASSERT_TRUE(settled());
  EXPECT_EQ(fromDisk.size(), 1u);

  // Changed: the cached picture, then the new one.
  picture.set(blue, "\"v2\"");
  Calls changed;
  load("/face.png", changed, WebImageRefreshCached);
  // Two calls arrive: the cached red picture first, then the downloaded one at index 1 with type
  // 0.
  ASSERT_TRUE(runMainUntil([&] { return changed.size() == 2 && !manager->isRunning(); }));
  EXPECT_EQ(changed.all()[1].cacheType, 0);
  ASSERT_TRUE(changed.all()[1].image);
  // A blue value of 255 at pixel (0,0) shows the second call carries the new bytes, not the cached
  // red ones.
  EXPECT_EQ(changed.all()[1].image->bitmap()->pixel(0, 0).blue, 255);

  // A failed refresh reports its error; the cached picture is still delivered afterwards.
  picture.set(blue, "\"v3\"", 500);
  Calls failed;
  load("/face.png", failed, WebImageRefreshCached);
  // The first call still carries the cached image. The refresh's 500 comes as the second call's
  // error.
  ASSERT_TRUE(runMainUntil([&] { return failed.size() == 2 && !manager->isRunning(); }));
  EXPECT_TRUE(failed.all()[0].image);
  ASSERT_TRUE(failed.all()[1].error);
  EXPECT_EQ(failed.all()[1].error->code(), 500);
  const std::size_t requestsSoFar = requestsTo("/face.png");
  Calls after;
  // After the failed refresh, a refreshing load gets the cached picture at once and finished. Even
  // after settled(), no further request reaches the server.
  load("/face.png", after, WebImageRefreshCached);
  ASSERT_EQ(after.size(), 1u);
  EXPECT_TRUE(after.all()[0].image);
  EXPECT_TRUE(after.all()[0].finished);
  ASSERT_TRUE(settled());
  EXPECT_EQ(after.size(), 1u);
  EXPECT_EQ(requestsTo("/face.png"), requestsSoFar);
}

TEST_F(WebImageManagerTest, CancelledLoadCallsNothingAndLeavesTheRunningList) {
  cache->storeImage(webimagetest::solidImage(4, 4, pf::Color::white()), url("/on-disk.png"));
  flushDisk();
  cache->clearMemory();
  Calls beforeCache;
  // Cancelled in the same statement as the load, before the main loop runs, so the disk answer
  // queued for the main thread must be dropped.
  load("/on-disk.png", beforeCache)->cancel();
  EXPECT_FALSE(manager->isRunning());

  server.route("/stall.png", devserver::answers::stall(1));
  Calls stalled;
  const auto operation = load("/stall.png", stalled);
  ASSERT_TRUE(runMainUntil([&] { return requestsTo("/stall.png") == 1; }));
  EXPECT_TRUE(manager->isRunning());
  // The request is known to be under way (the server saw it) and the manager reports running. The
  // cancel must empty the running list by itself, with no reply.
  operation->cancel();
  EXPECT_FALSE(manager->isRunning());
  // settled() lets any late answer land first, so zero calls means none came, not none yet.
  ASSERT_TRUE(settled());
  EXPECT_EQ(beforeCache.size() + stalled.size(), 0u);
  // A cancelled load is not a failure, so its URL stays fetchable.
  EXPECT_FALSE(manager->hasFailed(parsedUrl("/stall.png")));
}

TEST_F(WebImageManagerTest, TextUrlsLoadAsTheirUrls) {
  server.route("/pic.png", devserver::answers::text(200, red));
  Calls calls;
  manager->downloadWithURL(url("/pic.png"), 0, nullptr, [&](auto image, pf::ErrorPtr, ImageCacheType, bool) {
    // finished is recorded as true and the type as 0 whatever the call says. Only the image and
    // the cache entry keyed by the text URL are checked.
    calls.add(Call{image, nullptr, 0, true, {}});
  });
  ASSERT_TRUE(runMainUntil([&] { return calls.size() == 1 && !manager->isRunning(); }));
  EXPECT_TRUE(cache->imageFromMemoryCacheForKey(url("/pic.png")));
  Calls none;
  manager->downloadWithURL(std::string("not a url"), 0, nullptr,
                           [&](auto image, pf::ErrorPtr error, ImageCacheType type, bool finished) {
                             none.add(Call{image, error, static_cast<int>(type), finished, {}});
                           });
  // An unparsable string ends synchronously, with finished false.
  ASSERT_EQ(none.size(), 1u);
  EXPECT_FALSE(none.all()[0].finished);
}

TEST_F(WebImageManagerTest, DelegateVetoesAndTransforms) {
  auto delegate = std::make_shared<Transformer>();
  manager->setDelegate(delegate);
  server.route("/pic.png", devserver::answers::text(200, red));
  server.route("/forbidden.png", devserver::answers::text(200, red));
  Calls transformed, forbidden;
  load("/pic.png", transformed);
  load("/forbidden.png", forbidden);
  // Both loads run together. The veto and the transform are checked once both completions have
  // come and the manager is idle.
  ASSERT_TRUE(runMainUntil([&] { return transformed.size() == 1 && forbidden.size() == 1 && !manager->isRunning(); }));
  ASSERT_TRUE(transformed.all()[0].image);
  EXPECT_EQ(transformed.all()[0].image->scale(), 4.0);
  EXPECT_EQ(transformed.all()[0].thread, mainThread);
  // Pointer equality: the memory cache holds the very transformed object the completion got, not
  // the original download.
  EXPECT_EQ(cache->imageFromMemoryCacheForKey(url("/pic.png")), transformed.all()[0].image);
  EXPECT_FALSE(forbidden.all()[0].image);
  EXPECT_TRUE(forbidden.all()[0].finished);
  EXPECT_EQ(forbidden.all()[0].thread, mainThread);
  // The vetoed load ends on the main thread with no image and finished true. No request is ever
  // made for it.
  EXPECT_EQ(requestsTo("/forbidden.png"), 0u);
}

// A row that moves on cancels its load while the picture is being transformed: the old picture must
// not come to the row's next load's completion, nor be stored as if asked for.
TEST_F(WebImageManagerTest, ALoadCancelledWhileItsPictureIsTransformedCallsNothing) {
  auto delegate = std::make_shared<HeldTransformer>();
  manager->setDelegate(delegate);
  server.route("/pic.png", devserver::answers::text(200, red));
  Calls calls;
  const auto operation = load("/pic.png", calls);
  // Waits until the transform has begun on its thread, so the cancel lands while the picture is
  // held.
  ASSERT_TRUE(runMainUntil([&] { return delegate->started(); }, 30));
  operation->cancel();
  // The running list is emptied by the cancel itself, before the held transform returns.
  EXPECT_FALSE(manager->isRunning());
  delegate->release();
  // Becomes true only once the transformed image has no owner left. That shows the manager neither
  // cached nor delivered it after the cancel.
  EXPECT_TRUE(runMainUntil([&] { return delegate->returnedAndLetGo(); }, 30)) << "someone kept the picture";
  EXPECT_EQ(calls.size(), 0u);
  EXPECT_FALSE(cache->imageFromMemoryCacheForKey(url("/pic.png")));
}

// The prefetcher has a manager of its own, so the failing URL is taught to that manager first. The
// prefetch then counts it as skipped: four finished, one skipped, and still one request to
// /missing.png.
TEST_F(WebImageManagerTest, PrefetchCountsRefusedUrlsAsSkippedAndEnds) {
  server.route("/missing.png", devserver::answers::text(404, "no"));
  for (const char* path : {"/a.png", "/b.png", "/c.png"}) server.route(path, devserver::answers::text(200, red));
  const auto prefetcher = WebImagePrefetcher::create();
  prefetcher->manager()->setImageCache(cache);
  // The default concurrency, checked so the four URLs are known to run at most three at a time.
  EXPECT_EQ(prefetcher->maxConcurrentDownloads(), 3u);
  // The prefetcher's manager learns that the address fails.
  Calls failing;
  prefetcher->manager()->downloadWithURL(parsedUrl("/missing.png"), 0, nullptr,
                                         [&](auto, pf::ErrorPtr error, ImageCacheType, bool finished) {
                                           failing.add(Call{nullptr, error, 0, finished, {}});
                                         });
  ASSERT_TRUE(runMainUntil([&] { return failing.size() == 1; }));
  // Log lines are captured from here on. The expected texts must match the prefetcher's wording
  // exactly.
  pf::Log::Capture log;
  std::atomic<int> ended{0};
  std::atomic<unsigned> finishedCount{0}, skippedCount{0};
  prefetcher->prefetchURLs({parsedUrl("/missing.png"), parsedUrl("/a.png"), parsedUrl("/b.png"), parsedUrl("/c.png")},
                           [&](unsigned finished, unsigned skipped) {
                             finishedCount = finished;
                             skippedCount = skipped;
                             ++ended;
                             // Wakes the main loop so runMainUntil looks at ended straight away.
                             pf::RunLoop::main()->wake();
                           });
  ASSERT_TRUE(runMainUntil([&] { return ended == 1; }));
  EXPECT_EQ(finishedCount.load(), 4u);
  EXPECT_EQ(skippedCount.load(), 1u);
  // The refused URL is reported first as 1 out of 4. The summary's 3 successful is 4 finished
  // minus 1 skipped.
  EXPECT_TRUE(log.contains("Prefetched 1 out of 4 (Failed)"));
  EXPECT_TRUE(log.contains("Prefetched 4 out of 4"));
  EXPECT_TRUE(log.contains("Finished prefetching (3 successful, 1 skipped, timeElasped "));
  EXPECT_EQ(requestsTo("/missing.png"), 1u);
  // The manager may still be clearing its running list after the completion, so the test waits for
  // it to go idle.
  EXPECT_TRUE(runMainUntil([&] { return !prefetcher->manager()->isRunning(); }));
}

TEST_F(WebImageManagerTest, CancelledPrefetchNeverCompletes) {
  server.route("/stall.png", devserver::answers::stall(1));
  const auto prefetcher = WebImagePrefetcher::create();
  prefetcher->manager()->setImageCache(cache);
  std::atomic<int> ended{0};
  prefetcher->prefetchURLs({parsedUrl("/stall.png")}, [&](unsigned, unsigned) { ++ended; });
  ASSERT_TRUE(runMainUntil([&] { return requestsTo("/stall.png") == 1; }));
  // Cancelling while the only request stalls empties the manager's running list and the requested
  // count at once.
  prefetcher->cancelPrefetching();
  EXPECT_FALSE(prefetcher->manager()->isRunning());
  EXPECT_EQ(prefetcher->requestedCount(), 0u);
  // After everything under way has landed, the prefetch completion has still never been called.
  ASSERT_TRUE(settled());
  EXPECT_EQ(ended.load(), 0);
}

}  // namespace ui
