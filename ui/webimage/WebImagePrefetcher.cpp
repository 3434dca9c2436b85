/*
 * Walks a URL list through its own manager, keeping up to maxConcurrentDownloads loads going.
 * prefetchURLs starts that many, and each end in loadEnded starts the next unrequested URL until
 * the list is used up. The completion is called once every requested load has ended. A generation
 * number, bumped by cancelPrefetching, marks which list a callback belongs to, so ends from an
 * earlier list are dropped.
 */
#include "ui/webimage/WebImagePrefetcher.h"

#include <chrono>

#include "platform/foundation/Log.h"
#include "platform/foundation/MutexLock.h"

namespace ui {

namespace {

// Steady clock: only differences are used, for the elapsed time in the summary log.
double secondsNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

std::shared_ptr<WebImagePrefetcher> WebImagePrefetcher::sharedImagePrefetcher() {
  static std::once_flag once;
  static std::shared_ptr<WebImagePrefetcher> shared;
  std::call_once(once, [] { shared = create(); });
  return shared;
}

std::shared_ptr<WebImagePrefetcher> WebImagePrefetcher::create() {
  return std::shared_ptr<WebImagePrefetcher>(new WebImagePrefetcher);
}

// The width lives in the downloader, so the getter and setter read and write it there.
WebImagePrefetcher::WebImagePrefetcher() : manager_(WebImageManager::create()) {
  setMaxConcurrentDownloads(3);
}

int WebImagePrefetcher::options() const {
  pf::MutexLock lock(mutex_);
  return options_;
}

void WebImagePrefetcher::setOptions(int options) {
  pf::MutexLock lock(mutex_);
  options_ = options;
}

unsigned WebImagePrefetcher::maxConcurrentDownloads() const {
  return static_cast<unsigned>(manager_->imageDownloader()->maxConcurrentDownloads());
}

void WebImagePrefetcher::setMaxConcurrentDownloads(unsigned count) {
  manager_->imageDownloader()->setMaxConcurrentDownloads(static_cast<int>(count));
}

unsigned WebImagePrefetcher::requestedCount() const {
  pf::MutexLock lock(mutex_);
  return requestedCount_;
}

unsigned WebImagePrefetcher::finishedCount() const {
  pf::MutexLock lock(mutex_);
  return finishedCount_;
}

unsigned WebImagePrefetcher::skippedCount() const {
  pf::MutexLock lock(mutex_);
  return skippedCount_;
}

void WebImagePrefetcher::prefetchURLs(std::vector<pf::Url> urls, CompletionBlock completion) {
  // Cancelling first bumps the generation, so late callbacks of the old list cannot match the
  // number the new list's loads carry.
  cancelPrefetching();
  std::uint64_t generation = 0;
  {
    pf::MutexLock lock(mutex_);
    startedTime_ = secondsNow();
    prefetchURLs_ = std::move(urls);
    completionBlock_ = std::move(completion);
    generation = generation_;
  }
  // startNext may finish a URL at once (a memory hit, a refused URL) and start the next itself.
  const unsigned width = maxConcurrentDownloads();
  // Extra calls return at once when the list is shorter than the width: with 2 URLs and width 3
  // the third call finds requestedCount_ at 2 and does nothing. With an empty list nothing starts
  // and the completion is never called.
  for (unsigned started = 0; started < width; ++started) startNext(generation);
}

void WebImagePrefetcher::cancelPrefetching() {
  {
    pf::MutexLock lock(mutex_);
    ++generation_;
    prefetchURLs_.clear();
    requestedCount_ = finishedCount_ = skippedCount_ = 0;
    completionBlock_ = nullptr;
  }
  // Called outside the lock; completions of the old list already under way are dropped by the
  // generation check.
  manager_->cancelAll();
}

void WebImagePrefetcher::startNext(std::uint64_t generation) {
  std::optional<pf::Url> url;
  int options = 0;
  {
    pf::MutexLock lock(mutex_);
    if (generation != generation_ || requestedCount_ >= prefetchURLs_.size()) return;
    // Claiming the URL by advancing requestedCount_ under the lock keeps two ends racing here from
    // starting the same URL.
    url = prefetchURLs_[requestedCount_++];
    options = options_;
  }
  const std::weak_ptr<WebImagePrefetcher> weakSelf = weak_from_this();
  manager_->downloadWithURL(url, options, nullptr,
                            [weakSelf, generation](WebImageManager::ImagePtr image, pf::ErrorPtr error,
                                                   ImageCacheType, bool finished) {
                              const auto self = weakSelf.lock();
                              // Partial pictures are not an end; a refusal (no picture, no error) is.
                              if (!self || (!finished && (image || error))) return;
                              // A load without a picture, whether failed or refused, counts as
                              // skipped.
                              self->loadEnded(generation, image != nullptr);
                            });
}

void WebImagePrefetcher::loadEnded(std::uint64_t generation, bool gotImage) {
  CompletionBlock completion;
  unsigned finished = 0, skipped = 0;
  bool startAnother = false;
  {
    pf::MutexLock lock(mutex_);
    if (generation != generation_) return;
    ++finishedCount_;
    const auto total = static_cast<unsigned>(prefetchURLs_.size());
    if (gotImage) {
      pf::logf("Prefetched %d out of %d", finishedCount_, total);
    } else {
      pf::logf("Prefetched %d out of %d (Failed)", finishedCount_, total);
      ++skippedCount_;
    }
    // Example with 5 URLs and width 3: the first two ends start URLs 4 and 5; once all 5 are
    // requested, the completion waits until finishedCount_ reaches 5.
    if (total > requestedCount_) {
      startAnother = true;
    } else if (finishedCount_ == requestedCount_) {
      pf::logf("Finished prefetching (%d successful, %d skipped, timeElasped %.2f)", total - skippedCount_,
               skippedCount_, secondsNow() - startedTime_);
      completion = std::move(completionBlock_);
      completionBlock_ = nullptr;
      finished = finishedCount_;
      skipped = skippedCount_;
    }
  }
  // Both run after the lock is released, so a completion may start a new list through
  // prefetchURLs, which locks mutex_ itself.
  if (startAnother) startNext(generation);
  if (completion) completion(finished, skipped);
}

}  // namespace ui
