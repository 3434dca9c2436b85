/*
 * Loads one picture by URL through the cache and the downloader. downloadWithURL puts a handle on
 * the running list and queries the cache. cacheAnswered either completes from the cache or calls
 * startDownload, whose downloader callback lands in downloadEnded, and that hands pictures to
 * deliverTransformed when the delegate transforms them. Each step first checks the handle for
 * cancellation and then calls nothing. Settings, failed URLs and the running list each have their
 * own mutex, and callbacks hold the manager only weakly, so a manager that is gone ends its loads
 * silently.
 */
#include "ui/webimage/WebImageManager.h"

#include <algorithm>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/MutexLock.h"
#include "platform/foundation/WorkHop.h"
#include "platform/net/UrlError.h"
#include "ui/webimage/DataGif.h"
#include "ui/webimage/WebImageDownloaderOptions.h"

namespace ui {

// Built once under call_once by whichever thread asks first; every later call returns that same
// manager.
std::shared_ptr<WebImageManager> WebImageManager::sharedManager() {
  static std::once_flag once;
  static std::shared_ptr<WebImageManager> shared;
  std::call_once(once, [] { shared = create(); });
  return shared;
}

// Plain new rather than make_shared, because the constructor is private.
std::shared_ptr<WebImageManager> WebImageManager::create() {
  return std::shared_ptr<WebImageManager>(new WebImageManager);
}

WebImageManager::WebImageManager()
    : imageCache_(ImageCache::sharedImageCache()), imageDownloader_(WebImageDownloader::create()) {}

// The filter runs while settingsMutex_ is held.
std::string WebImageManager::cacheKeyForURL(const pf::Url& url) const {
  pf::MutexLock lock(settingsMutex_);
  return cacheKeyFilter_ ? cacheKeyFilter_(url) : url.absoluteString();
}

void WebImageManager::setCacheKeyFilter(CacheKeyFilter filter) {
  pf::MutexLock lock(settingsMutex_);
  cacheKeyFilter_ = std::move(filter);
}

std::weak_ptr<WebImageManagerDelegate> WebImageManager::delegate() const {
  pf::MutexLock lock(settingsMutex_);
  return delegate_;
}

void WebImageManager::setDelegate(std::weak_ptr<WebImageManagerDelegate> delegate) {
  pf::MutexLock lock(settingsMutex_);
  delegate_ = std::move(delegate);
}

std::shared_ptr<ImageCache> WebImageManager::imageCache() const {
  pf::MutexLock lock(settingsMutex_);
  return imageCache_;
}

void WebImageManager::setImageCache(std::shared_ptr<ImageCache> cache) {
  pf::MutexLock lock(settingsMutex_);
  imageCache_ = std::move(cache);
}

// Keyed by the URL's full text, not by the cache key, so a cache key filter does not change which
// URLs count as failed.
bool WebImageManager::hasFailed(const pf::Url& url) const {
  pf::MutexLock lock(failedMutex_);
  return failedURLs_.contains(url.absoluteString());
}

bool WebImageManager::isRunning() const {
  return runningOperationCount() > 0;
}

std::size_t WebImageManager::runningOperationCount() const {
  pf::MutexLock lock(runningMutex_);
  return runningOperations_.size();
}

std::shared_ptr<WebImageCombinedOperation> WebImageManager::downloadWithURL(const std::string& url, int options,
                                                                            ProgressBlock progress,
                                                                            CompletedBlock completed) {
  // Text that does not parse arrives as no URL and takes the refused path below.
  return downloadWithURL(pf::Url::parse(url), options, std::move(progress), std::move(completed));
}

std::shared_ptr<WebImageCombinedOperation> WebImageManager::downloadWithURL(const std::optional<pf::Url>& url,
                                                                            int options, ProgressBlock progress,
                                                                            CompletedBlock completed) {
  auto operation = std::make_shared<WebImageCombinedOperation>();
  // A refused load never goes on the running list, and its completion (if any) runs before this
  // returns, with finished false.
  if (!url || !completed) {
    if (completed) completed(nullptr, nullptr, ImageCacheType::None, false);
    return operation;
  }
  {
    pf::MutexLock lock(runningMutex_);
    runningOperations_.push_back(operation);
  }
  // The cancel block holds the manager weakly and the handle only by address, so a handle holding
  // its own block forms no cycle, and a cancel after the manager is gone does nothing.
  const std::weak_ptr<WebImageManager> weakSelf = weak_from_this();
  const WebImageCombinedOperation* identity = operation.get();
  operation->setCancelBlock([weakSelf, identity] {
    if (const auto self = weakSelf.lock()) self->removeRunning(identity);
  });
  // The load takes the cache as it is now; a later setImageCache does not move loads already under
  // way.
  auto load = std::make_shared<Load>(
      Load{*url, cacheKeyForURL(*url), options, std::move(progress), std::move(completed), operation, imageCache()});
  load->cache->queryDiskCacheForKey(load->key, [weakSelf, load](ImagePtr cached, ImageCacheType cacheType) {
    if (const auto self = weakSelf.lock()) self->cacheAnswered(load, std::move(cached), cacheType);
  });
  return operation;
}

void WebImageManager::cacheAnswered(const std::shared_ptr<Load>& load, ImagePtr cached, ImageCacheType cacheType) {
  // A cancelled load gets no completion; its cancel block already took it off the running list.
  if (load->operation->isCancelled()) return;
  // With RefreshCached a cached picture is delivered with finished true and the download still
  // starts, so a hit with option 16 completes once from the cache and again only if the download
  // brings a picture.
  const bool refresh = load->options & WebImageRefreshCached;
  // A URL that failed before is refused only here, after the cache had its say.
  const bool refused = !(load->options & WebImageRetryFailed) && hasFailed(load->url);
  if ((!cached || refresh) && !refused && delegateAllowsDownload(load->url)) {
    if (cached) load->completed(cached, nullptr, cacheType, true);
    return startDownload(load, cached);
  }
  // Off the running list before the completion runs: a caller checking from there sees it ended.
  removeRunning(load->operation.get());
  // Reached for a hit without refresh, a refused URL or a download the delegate forbade; without a
  // cached picture a refused URL completes with finished false, a forbidden one with finished
  // true.
  if (cached) {
    load->completed(cached, nullptr, cacheType, true);
  } else {
    load->completed(nullptr, nullptr, ImageCacheType::None, !refused);
  }
}

// No delegate, or one that answers nullopt, allows the download.
bool WebImageManager::delegateAllowsDownload(const pf::Url& url) {
  const auto owner = delegate().lock();
  if (!owner) return true;
  return owner->imageManager(*this, url).value_or(true);
}

// Example: RefreshCached|ProgressiveDownload (24) with a cached picture gives
// UseNSURLCache|IgnoreCachedResponse (12); without a cached picture it gives
// UseNSURLCache|ProgressiveDownload (6).
int WebImageManager::downloaderOptions(int options, bool cachedImageFound) {
  int bits = 0;
  if (options & WebImageLowPriority) bits |= WebImageDownloaderLowPriority;
  if (options & WebImageProgressiveDownload) bits |= WebImageDownloaderProgressiveDownload;
  if (options & WebImageRefreshCached) bits |= WebImageDownloaderUseNSURLCache;
  if ((options & WebImageRefreshCached) && cachedImageFound) {
    bits &= ~WebImageDownloaderProgressiveDownload;
    bits |= WebImageDownloaderIgnoreCachedResponse;
  }
  return bits;
}

void WebImageManager::startDownload(const std::shared_ptr<Load>& load, const ImagePtr& cached) {
  const std::weak_ptr<WebImageManager> weakSelf = weak_from_this();
  const bool hadCached = cached != nullptr;
  // The downloader callback holds the load, so the load lives until the download ends even after
  // this call returns.
  const auto handle = imageDownloader_->downloadImageWithURL(
      load->url, downloaderOptions(load->options, hadCached), load->progress,
      [weakSelf, load, hadCached](ImagePtr image, std::optional<pf::Data> data, pf::ErrorPtr error, bool finished) {
        if (const auto self = weakSelf.lock()) self->downloadEnded(load, hadCached, std::move(image), data, error, finished);
      });
  const WebImageCombinedOperation* identity = load->operation.get();
  // Replaces the block set in downloadWithURL: cancelling now also cancels the downloader's
  // handle, which may be null, before leaving the running list.
  load->operation->setCancelBlock([weakSelf, handle, identity] {
    if (handle) handle->cancel();
    if (const auto self = weakSelf.lock()) self->removeRunning(identity);
  });
}

void WebImageManager::downloadEnded(const std::shared_ptr<Load>& load, bool hadCached, ImagePtr image,
                                    const std::optional<pf::Data>& data, const pf::ErrorPtr& error, bool finished) {
  if (load->operation->isCancelled()) return;
  const bool toDisk = !(load->options & WebImageCacheMemoryOnly);
  const auto owner = delegate().lock();
  // Only error-free results go through the delegate's transform, and partial pictures do too,
  // since finished is not checked here.
  if (!error && image && owner && owner->transformsDownloadedImages()) {
    return deliverTransformed(load, std::move(image), data, finished);
  }
  if (error) {
    // Recorded first, so a caller that loads again from its completion is already refused.
    if (error->code() != pf::UrlError::kNotConnectedToInternet) {
      pf::MutexLock lock(failedMutex_);
      failedURLs_.insert(load->url.absoluteString());
    }
  } else if (image && finished) {
    load->cache->storeImage(image, data, load->key, toDisk);
  }
  // Stored and off the running list before the completion runs: a caller checking from there finds the
  // load ended and its picture in the cache.
  if (finished) removeRunning(load->operation.get());
  // Errors always complete; a download that is not a refresh and brings no picture completes with
  // neither picture nor error, while a refresh with a cached picture and no new one only leaves
  // the running list.
  if (error) {
    load->completed(nullptr, error, ImageCacheType::None, finished);
  } else if (!((load->options & WebImageRefreshCached) && hadCached && !image)) {
    // (Without a picture on a refresh, the server's answer came from the URL cache: the cached one stands.)
    load->completed(image, nullptr, ImageCacheType::None, finished);
  }
}

void WebImageManager::deliverTransformed(const std::shared_ptr<Load>& load, ImagePtr image,
                                         const std::optional<pf::Data>& data, bool finished) {
  const std::weak_ptr<WebImageManager> weakSelf = weak_from_this();
  // The answers hold the load, so its caller hears how it ended unless it was cancelled meanwhile.
  pf::WorkHop<Load>(load, [](const Load& asked) { return !asked.operation->isCancelled(); })
      .workingOn(pf::DispatchQueue::global(pf::DispatchQueue::Priority::High))
      .run(
          [weakSelf, url = load->url, image, data]() -> ImagePtr {
            // GIF data skips the transform and is delivered as downloaded; a manager or delegate
            // already gone also leaves the picture as it came.
            const auto self = weakSelf.lock();
            const auto owner = self ? self->delegate().lock() : nullptr;
            if (owner && !(data && DataGif::sd_isGIF(*data))) return owner->imageManager(*self, image, url);
            return image;
          },
          [weakSelf, load, image, data, finished](Load&, const ImagePtr& result) {
            if (result && finished) {
              const bool toDisk = !(load->options & WebImageCacheMemoryOnly);
              // The downloaded bytes are stored only with the very picture they came from, so a
              // transformed picture (a different object) is stored without data; a null result
              // stores nothing and the caller gets no picture.
              load->cache->storeImage(result, result == image ? data : std::nullopt, load->key, toDisk);
            }
            // Only a finished load leaves the running list; after a partial picture the load stays
            // running.
            if (const auto self = weakSelf.lock(); self && finished) self->removeRunning(load->operation.get());
            load->completed(result, nullptr, ImageCacheType::None, finished);
          },
          [weakSelf, load, finished](Load&, const pf::HopFailure& failure) {
            // A failed transform ends the load with a kTransformErrorDomain error, code 0,
            // carrying the failure's description; the URL is not marked as failed.
            if (const auto self = weakSelf.lock(); self && finished) self->removeRunning(load->operation.get());
            load->completed(nullptr, pf::Error::make(kTransformErrorDomain, 0, failure.description),
                            ImageCacheType::None, finished);
          });
}

// The list is taken out under the lock and cancelled outside it, because each cancel block calls
// removeRunning, which locks runningMutex_ again; those calls then find nothing left to remove.
void WebImageManager::cancelAll() {
  std::vector<OperationPtr> running;
  {
    pf::MutexLock lock(runningMutex_);
    running.swap(runningOperations_);
  }
  for (const auto& operation : running) operation->cancel();
}

// Matches by address, so a handle already removed, or never added, changes nothing.
void WebImageManager::removeRunning(const WebImageCombinedOperation* operation) {
  pf::MutexLock lock(runningMutex_);
  std::erase_if(runningOperations_, [operation](const OperationPtr& running) { return running.get() == operation; });
}

}  // namespace ui
