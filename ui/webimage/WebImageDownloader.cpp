/*
 * Joins concurrent requests for one URL into one fetch. URLCallbacks_ maps a URL's absolute string
 * to a Fetch, which holds its own id, a weak link to its operation and its list of requesters.
 * downloadImageWithURL adds a requester, and creates and enqueues an operation only when no live
 * fetch exists. The operation's callbacks look requesters up by URL and fetch id, so callbacks of
 * an ended or replaced fetch find none. Handles cancel through removeRequester, which cancels the
 * operation once its last requester is gone. Headers, execution order and the last enqueued
 * operation sit under settingsMutex_.
 */
#include "ui/webimage/WebImageDownloader.h"

#include <algorithm>

#include "core/http/HttpDownloadCache.h"
#include "platform/foundation/FilePath.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MutexLock.h"
#include "platform/foundation/Sandbox.h"

namespace ui {

WebImageDownloader::Handle::Handle(std::weak_ptr<WebImageDownloader> downloader, std::string url,
                                   std::uint64_t id, std::shared_ptr<WebImageDownloaderOperation> operation,
                                   bool startedFetch)
    : downloader_(std::move(downloader)),
      url_(std::move(url)),
      id_(id),
      operation_(std::move(operation)),
      startedFetch_(startedFetch) {}

void WebImageDownloader::Handle::cancel() {
  // The handle holds the downloader weakly, so cancelling after the downloader is gone does
  // nothing.
  if (const auto downloader = downloader_.lock()) downloader->removeRequester(url_, id_);
}

std::shared_ptr<WebImageDownloader> WebImageDownloader::sharedDownloader() {
  static std::once_flag once;
  static std::shared_ptr<WebImageDownloader> shared;
  // call_once has the first caller build the instance while callers on other threads wait, and
  // every caller gets the same one.
  std::call_once(once, [] { shared = create(); });
  return shared;
}

std::shared_ptr<WebImageDownloader> WebImageDownloader::create() {
  // Plain new instead of make_shared because the constructor is private.
  return std::shared_ptr<WebImageDownloader>(new WebImageDownloader);
}

WebImageDownloader::WebImageDownloader()
    : downloadQueue_(std::make_shared<pf::OperationQueue>()),
      barrierQueue_(pf::DispatchQueue::makeConcurrent(kBarrierQueueLabel)),
      HTTPHeaders_{{"Accept", "image/*"}} {
  // Two downloads at once until setMaxConcurrentDownloads changes it.
  downloadQueue_->setMaxConcurrentOperationCount(2);
}

WebImageDownloader::~WebImageDownloader() {
  // Queued and running operations are cancelled; their callbacks hold the downloader weakly and
  // return early once it is gone.
  downloadQueue_->cancelAllOperations();
}

std::shared_ptr<HttpDownloadCache> WebImageDownloader::urlCache() {
  // One per Caches folder for the process, shared by every downloader: setting a cache's folder empties
  // its session store, so it is set once.
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<HttpDownloadCache>> caches;
  // The folder is worked out on each call, so a changed Caches path gets a cache of its own.
  const std::string folder = pf::path::appendingPathComponent(pf::Sandbox::cachesPath(), kURLCacheFolder);
  std::lock_guard lock(mutex);
  const auto found = caches.find(folder);
  if (found != caches.end()) return found->second;
  auto cache = std::make_shared<HttpDownloadCache>();
  try {
    cache->setStoragePath(folder);
  } catch (const HttpDownloadCache::FolderError& error) {
    pf::logf("Pictures are fetched without a URL cache: %@", std::string(error.what()));
    // A failed folder is stored as null, so later calls for it return null without trying again.
    cache.reset();
  }
  return caches[folder] = cache;
}

void WebImageDownloader::setValue(const std::optional<std::string>& value, const std::string& field) {
  pf::MutexLock lock(settingsMutex_);
  if (value) {
    HTTPHeaders_[field] = *value;
  } else {
    HTTPHeaders_.erase(field);
  }
}

std::optional<std::string> WebImageDownloader::valueForHTTPHeaderField(const std::string& field) const {
  pf::MutexLock lock(settingsMutex_);
  const auto found = HTTPHeaders_.find(field);
  if (found == HTTPHeaders_.end()) return std::nullopt;
  return found->second;
}

void WebImageDownloader::setMaxConcurrentDownloads(int count) {
  downloadQueue_->setMaxConcurrentOperationCount(count);
}

int WebImageDownloader::maxConcurrentDownloads() const {
  return downloadQueue_->maxConcurrentOperationCount();
}

WebImageDownloader::ExecutionOrder WebImageDownloader::executionOrder() const {
  pf::MutexLock lock(settingsMutex_);
  return executionOrder_;
}

void WebImageDownloader::setExecutionOrder(ExecutionOrder order) {
  pf::MutexLock lock(settingsMutex_);
  executionOrder_ = order;
}

std::shared_ptr<WebImageDownloader::Handle> WebImageDownloader::downloadImageWithURL(
    const std::optional<pf::Url>& url, int options, ProgressBlock progress, CompletedBlock completed) {
  if (!url) {
    // No URL: the completion runs at once on the caller's thread with no picture, no data and
    // finished false.
    if (completed) completed(nullptr, std::nullopt, nullptr, false);
    return nullptr;
  }
  const std::string key = url->absoluteString();
  std::shared_ptr<WebImageDownloaderOperation> operation;
  std::uint64_t id = 0;
  bool first = false;
  barrierQueue_->barrierSync([&] {
    // operator[] creates an empty Fetch for a new URL, whose empty list makes this request the
    // first.
    Fetch& fetch = URLCallbacks_[key];
    operation = fetch.operation.lock();
    // A new fetch is needed when nobody waits on this URL or the operation the entry points to no
    // longer exists.
    first = fetch.requesters.empty() || !operation;
    id = nextId_++;
    // Requester and fetch ids share one counter: the first request on a new downloader gets
    // requester id 1 and fetch id 2. Replacing the Fetch gives it a new id, so callbacks of an
    // older operation for this URL no longer reach its requesters.
    if (first) fetch = Fetch{nextId_++, {}, {}};
    fetch.requesters.push_back(Requester{id, std::move(progress), std::move(completed)});
    if (!first) return;
    // Made and queued inside the barrier, so a second request for the URL cannot slip in between
    // and start its own fetch.
    operation = makeOperation(*url, options, fetch.id);
    fetch.operation = operation;
    enqueue(operation);
  });
  return std::make_shared<Handle>(weak_from_this(), key, id, operation, first);
}

std::shared_ptr<WebImageDownloaderOperation> WebImageDownloader::makeOperation(const pf::Url& url, int options,
                                                                           std::uint64_t fetchId) {
  // Headers are copied under the lock now, so a later setValue affects only fetches created after
  // it.
  WebImageDownloaderOperation::Request request{url, {}, urlCache()};
  {
    pf::MutexLock lock(settingsMutex_);
    request.headers = HTTPHeaders_;
  }
  const std::weak_ptr<WebImageDownloader> weakSelf = weak_from_this();
  const std::string key = url.absoluteString();
  auto progress = [weakSelf, key, fetchId](std::uint64_t received, std::int64_t expected) {
    const auto self = weakSelf.lock();
    if (!self) return;
    // Progress goes to a copy of the list taken in a sync task, so requesters may join or leave
    // meanwhile.
    for (const Requester& requester : self->requestersOf(key, fetchId)) {
      if (requester.progress) requester.progress(received, expected);
    }
  };
  auto completed = [weakSelf, key, fetchId](WebImageDownloaderOperation::ImagePtr image,
                                            std::optional<pf::Data> data, pf::ErrorPtr error, bool finished) {
    const auto self = weakSelf.lock();
    if (!self) return;
    // A final result takes the list and removes the URL's entry in one barrier step, so a later
    // request starts a fresh fetch instead of joining an ended one; partial results only read the
    // list.
    const std::vector<Requester> requesters =
        finished ? self->takeRequesters(key, fetchId) : self->requestersOf(key, fetchId);
    for (const Requester& requester : requesters) {
      if (requester.completed) requester.completed(image, data, error, finished);
    }
  };
  auto cancelled = [weakSelf, key, fetchId] {
    // Cancelling the fetch drops its remaining requesters without calling them.
    if (const auto self = weakSelf.lock()) self->takeRequesters(key, fetchId);
  };
  return std::make_shared<WebImageDownloaderOperation>(std::move(request), options, std::move(progress),
                                                       std::move(completed), std::move(cancelled));
}

void WebImageDownloader::enqueue(const std::shared_ptr<WebImageDownloaderOperation>& operation) {
  std::shared_ptr<WebImageDownloaderOperation> previous;
  {
    pf::MutexLock lock(settingsMutex_);
    // The previous operation is looked up only in LIFO order, but lastAddedOperation_ is updated
    // in both orders.
    if (executionOrder_ == ExecutionOrder::LIFO) previous = lastAddedOperation_.lock();
    lastAddedOperation_ = operation;
  }
  // Newest first: the one added before waits for this one.
  if (previous && !previous->isExecuting() && !previous->isFinished()) previous->addDependency(operation);
  // In LIFO, A, B and C queued while none has started give C, then B, then A: each waits on the
  // one queued after it.
  downloadQueue_->addOperation(operation);
}

std::vector<WebImageDownloader::Requester> WebImageDownloader::requestersOf(const std::string& url,
                                                                            std::uint64_t fetchId) {
  std::vector<Requester> requesters;
  barrierQueue_->sync([&] {
    const auto found = URLCallbacks_.find(url);
    // Only the list of the matching fetch id is copied; an entry from a newer fetch of the URL
    // gives an empty result.
    if (found != URLCallbacks_.end() && found->second.id == fetchId) requesters = found->second.requesters;
  });
  return requesters;
}

std::vector<WebImageDownloader::Requester> WebImageDownloader::takeRequesters(const std::string& url,
                                                                              std::uint64_t fetchId) {
  std::vector<Requester> requesters;
  barrierQueue_->barrierSync([&] {
    const auto found = URLCallbacks_.find(url);
    // A stale fetch id leaves the newer fetch's entry untouched.
    if (found == URLCallbacks_.end() || found->second.id != fetchId) return;
    requesters = std::move(found->second.requesters);
    URLCallbacks_.erase(found);
  });
  return requesters;
}

void WebImageDownloader::removeRequester(const std::string& url, std::uint64_t id) {
  std::shared_ptr<WebImageDownloaderOperation> abandoned;
  barrierQueue_->barrierSync([&] {
    const auto found = URLCallbacks_.find(url);
    if (found == URLCallbacks_.end()) return;
    // Only this requester goes; the fetch keeps running for the others.
    std::erase_if(found->second.requesters, [id](const Requester& requester) { return requester.id == id; });
    if (!found->second.requesters.empty()) return;
    // With no requester left, the entry is removed and its operation, if still alive, is
    // cancelled.
    abandoned = found->second.operation.lock();
    URLCallbacks_.erase(found);
  });
  // Outside the barrier: the operation's cancel comes back here.
  if (abandoned) abandoned->cancel();
}

std::size_t WebImageDownloader::requesterCountForURL(const pf::Url& url) {
  std::size_t count = 0;
  barrierQueue_->sync([&] {
    const auto found = URLCallbacks_.find(url.absoluteString());
    // A URL without an entry counts 0.
    if (found != URLCallbacks_.end()) count = found->second.requesters.size();
  });
  return count;
}

}  // namespace ui
