/*
 * Runs one process-wide queue of HTTP file transfers. Each start builds a request that resumes
 * into the record's temporary path, moves to its save path, reports to the shared delegate and
 * carries the record's downloadId under "id". The request is then remembered by that id, so later
 * checks, pauses and removals find its unfinished requests. Stopping cancels the requests and then
 * waits a bounded time for the request thread to end them.
 */
#include "app/service/cms/FileDownloader.h"

#include <chrono>
#include <thread>

#include "core/reachability/Reachability.h"
#include "platform/foundation/Log.h"

namespace app {

namespace {

constexpr char kIdKey[] = "id";

}  // namespace

std::shared_ptr<FileDownloader> FileDownloader::instance() {
  static const std::shared_ptr<FileDownloader> fileDownloader = std::make_shared<FileDownloader>();
  return fileDownloader;
}

FileDownloader::FileDownloader() : downloadQueue_(std::make_shared<HttpRequestQueue>()) {
  downloadQueue_->reset();
  downloadQueue_->showAccurateProgress = true;
  // A unit that fails (a missing file, a broken connection) must not take the others down with it.
  downloadQueue_->shouldCancelAllRequestsOnFailure = false;
  downloadQueue_->setMaxConcurrentOperationCount(kInitialConcurrency);
  downloadQueue_->go();
}

void FileDownloader::setMaxConcurrentOperationCount(int count) {
  maxConcurrentOperationCount_ = count;
  downloadQueue_->setMaxConcurrentOperationCount(count);
}

void FileDownloader::startDownloadingResourceWithDownloadInfo(const DownloadInfo& info,
                                                              const pf::Dictionary& attachedInfo) {
  // Without a downloadId, requestsOf finds nothing, so a new request is queued on every call; it
  // is also not remembered below.
  if (isDownloadingResourceWithDownloadInfo(info)) return;
  auto request = HttpRequest::requestWithURL(pf::Url::parse(info.downloadUrlStr.value_or("")));
  request->downloadDestinationPath.set(info.savePath);
  request->temporaryFileDownloadPath.set(info.tempSavePath);
  request->showAccurateProgress = true;
  request->allowResumeForFileDownloads = true;
  // The one delegate object serves both roles; the cast gives null when the delegate is gone or is
  // not a progress delegate.
  request->setDownloadProgressDelegate(
      std::dynamic_pointer_cast<HttpProgressDelegate>(downloadDelegete_.lock()));
  request->setDelegate(downloadDelegete_);
  if (finishGate_) {
    request->setFinishReportGate(
        [gate = finishGate_, weak = std::weak_ptr<HttpRequest>(request)](HttpRequest::BasicBlock report) {
          if (const HttpRequest::Ptr live = weak.lock()) return gate(live, std::move(report));
          report();
        });
  }
  pf::Dictionary userInfo{{kIdKey, info.downloadId ? pf::Value(*info.downloadId) : pf::Value()}};
  // The attached entries are copied last, so an attached "id" replaces the record's downloadId.
  for (const auto& [key, value] : attachedInfo) userInfo[key] = value;
  request->userInfo.set(userInfo);
  // Only a transfer started on Wi-Fi keeps going in the background.
  if (Reachability::reachabilityForInternetConnection()->isReachableViaWiFi())
    request->shouldContinueWhenAppEntersBackground = true;
  downloadQueue_->addOperation(request);
  if (info.downloadId) transfers_.add(*info.downloadId, request);
}

bool FileDownloader::isDownloadingResourceWithDownloadInfo(const DownloadInfo& info) const {
  for (const HttpRequest::Ptr& request : requestsOf(info)) {
    if (!request->hasEnded()) return true;
  }
  return false;
}

void FileDownloader::pauseDownloadingResourceWithDownloadInfo(const DownloadInfo& info) {
  stop(requestsOf(info));
}

void FileDownloader::removeDownloadingTaskWithDownloadInfo(const DownloadInfo& info) {
  const std::vector<HttpRequest::Ptr> requests = requestsOf(info);
  stop(requests);
  for (const HttpRequest::Ptr& request : requests) request->markAsFinished();
}

std::vector<HttpRequest::Ptr> FileDownloader::requestsOf(const DownloadInfo& info) const {
  if (!info.downloadId) return {};
  return transfers_.unfinished(*info.downloadId);
}

void FileDownloader::stop(const std::vector<HttpRequest::Ptr>& requests) {
  for (const HttpRequest::Ptr& request : requests) request->clearDelegatesAndCancel();
  // The cancel runs on the request thread; until it has, a chunk may still be written or the finished
  // file moved into place.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kStopWaitSeconds);
  for (const HttpRequest::Ptr& request : requests) {
    while (!request->hasEnded()) {
      if (std::chrono::steady_clock::now() > deadline) {
        pf::Log::write("FileDownloader: a transfer did not stop in time");
        // On timeout, the remaining requests are left unchecked.
        return;
      }
      // The caller's thread is blocked while it polls.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
}

}  // namespace app
