/*
 * Drives the shared file downloader for the learner's records. start, pause, pauseAll and stop
 * change record states and the downloader's queue, and each checks finishing_, the set of record
 * keys whose transfer already has its whole file. The finish gate calls beginFinish on the request
 * thread to mark a key, finishWrite to build the row's write and keep to store the result. take
 * later hands that result once to the matching transfer's report. forgetFinishing clears the mark
 * after the record has moved.
 */
#include "app/service/cms/DownloadQueue.h"

#include "app/service/cmn/ValueLists.h"
#include "app/service/cms/DownloadCatalogue.h"
#include "app/service/cms/DownloadedCourses.h"
#include "core/util/FileTool.h"
#include "platform/foundation/MutexLock.h"
#include "platform/foundation/TextHelpers.h"

namespace app {

DownloadQueue::DownloadQueue(DownloadRecords& records, const DownloadNotices& notices, int maxRunning)
    : records_(records), notices_(notices), downloader_(FileDownloader::instance()) {
  downloader_->setMaxConcurrentOperationCount(maxRunning);
}

void DownloadQueue::listen(std::weak_ptr<HttpRequestDelegate> delegate, FileDownloader::FinishGate gate) {
  downloader_->setDownloadDelegete(std::move(delegate));
  downloader_->setFinishGate(std::move(gate));
}

bool DownloadQueue::isQueued(const DownloadInfo& record) const {
  return downloader_->isDownloadingResourceWithDownloadInfo(record);
}

void DownloadQueue::start(const Record& record) {
  // Asked in this order: once the transfer is seen ended, a finish is already marked.
  if (isQueued(*record) || isFinishing(*record)) return;
  record->downloadState = DownloadInfo::kWaiting;
  // These entries are what infoOf reads back in beginFinish and take. A record without a sid can
  // never be marked finishing, because beginFinish returns null without one.
  downloader_->startDownloadingResourceWithDownloadInfo(*record, {{"courseId", textValue(record->courseId)},
                                                                  {"scoId", textValue(record->scoId)},
                                                                  {"userId", textValue(record->userId)},
                                                                  {"sid", textValue(record->sid)}});
}

void DownloadQueue::pause(const Text& scoId) {
  const Record record = records_.onlyDownloading(scoId);
  if (!record) return;
  // It got to its end first: the file is whole and its finish is on its way. Its transfer is left
  // alone: stopped before its thread marks it finished, it would lose the listeners of that finish.
  if (isFinishing(*record)) return;
  // The transfer's thread may pass the gate while this pause runs, hence the checks before and
  // after. Only when neither check sees the mark is the record paused and stored.
  downloader_->pauseDownloadingResourceWithDownloadInfo(*record);
  // Its end came while it was being stopped.
  if (isFinishing(*record)) return;
  record->downloadState = DownloadInfo::kPaused;
  records_.store(record);
  notices_.notify([scoId](DownloadDelegate& observer) { observer.downloadPausedRequest(nullptr, scoId); });
}

void DownloadQueue::pauseAll() {
  for (const Record& record : records_.downloading()) {
    if (record->downloadState == DownloadInfo::kDownloading ||
        record->downloadState == DownloadInfo::kWaiting)
      pause(record->scoId);
  }
  // Every record is stored, not only the ones just paused, so progress is written for all of them.
  // Finishing rows are filtered out because the gate writes those.
  records_.storeAll(rowsToStore(records_.all()));
}

void DownloadQueue::stop(const Records& records) {
  Records rows;
  for (const Record& record : records) {
    if (record->downloadState != DownloadInfo::kDownloading &&
        record->downloadState != DownloadInfo::kWaiting)
      continue;
    downloader_->pauseDownloadingResourceWithDownloadInfo(*record);
    if (isFinishing(*record)) continue;
    record->downloadState = DownloadInfo::kPaused;
    // The queued write gets a copy made after the state change, a snapshot rather than the live
    // record the main thread keeps changing.
    rows.push_back(std::make_shared<ScoDownloadInfo>(*record));
  }
  if (rows.empty()) return;
  records_.writes().write([rows](VelkDBHelper& db) { return db.updateObjectsUseBatch(arrayOf(rows)); });
}

void DownloadQueue::remove(const DownloadInfo& record) {
  downloader_->removeDownloadingTaskWithDownloadInfo(record);
}

bool DownloadQueue::isFinishing(const ScoDownloadInfo& record) {
  // Without a key the record was never marked, so the answer is false without taking the lock.
  if (!record.sid) return false;
  pf::MutexLock lock(finishingMutex_);
  return finishing_.contains(*record.sid);
}

void DownloadQueue::forgetFinishing(const Text& sid) {
  if (!sid) return;
  pf::MutexLock lock(finishingMutex_);
  finishing_.erase(*sid);
}

DownloadQueue::Records DownloadQueue::rowsToStore(const Records& records) {
  Records rows;
  rows.reserve(records.size());
  for (const Record& record : records) {
    if (!isFinishing(*record)) rows.push_back(record);
  }
  return rows;
}

std::shared_ptr<DownloadQueue::Finish> DownloadQueue::beginFinish(const HttpRequest::Ptr& request) {
  const Text sid = infoOf(*request, "sid");
  // For example, a 404 or a request with no "sid" returns null and marks nothing.
  if (!succeeded(request->responseStatusCode) || !sid) return nullptr;
  // Marked before the transfer is seen ended (other threads see it ended once its gate returned), so
  // no start between now and the record's move queues it again.
  {
    pf::MutexLock lock(finishingMutex_);
    finishing_.insert(*sid);
  }
  auto finish = std::make_shared<Finish>();
  finish->request = request;
  finish->sid = *sid;
  finish->scoId = infoOf(*request, "scoId");
  finish->learner = infoOf(*request, "userId");
  return finish;
}

VelkDBWriteQueue::Write DownloadQueue::finishWrite(const std::shared_ptr<Finish>& finish,
                                                   const HttpRequest& request) {
  // The path is captured when the write is built, but the file is measured only when the write
  // runs.
  return [finish, path = request.downloadDestinationPath.get(),
          courseId = infoOf(request, "courseId")](VelkDBHelper& db) {
    finish->fileSize = path ? FileTool::fileSizeAtPath(*path) : 0;
    const pf::Value size(static_cast<long long>(finish->fileSize));
    // With max, a larger total from the answer's head is kept. For example, total_size 5000 and a
    // 4800-byte file set both sizes to 5000. If the update fails, the write returns false and
    // leaves summary and name unset.
    if (!db.executeUpdate(std::string("update ") + downloadTableName +
                              " set download_state = 3, progress = 1, has_downloaded = 1, total_size = "
                              "max(total_size, ?), downloaded_size = max(total_size, ?) where sid = ?",
                          {size, size, finish->sid}))
      return false;
    // These are read after the update on the same connection, so they already see the finished
    // row.
    if (courseId) finish->summary = DownloadedCourses::summaryOf(db, courseId, finish->learner);
    finish->name = DownloadCatalogue::storedNameOfUnit(db, finish->scoId);
    return true;
  };
}

void DownloadQueue::keep(const Finish& finish) {
  // A later finish under the same key replaces an earlier one; take tells them apart by their
  // request.
  finishes_.insert_or_assign(finish.sid, finish);
}

std::optional<DownloadQueue::Finish> DownloadQueue::take(const HttpRequest::Ptr& request) {
  const Text sid = infoOf(*request, "sid");
  const auto found = sid ? finishes_.find(*sid) : finishes_.end();
  // An entry of an earlier transfer of the record is not this one's.
  if (found == finishes_.end() || found->second.request.lock() != request) return std::nullopt;
  Finish finish = std::move(found->second);
  finishes_.erase(found);
  return finish;
}

DownloadQueue::Text DownloadQueue::infoOf(const HttpRequest& request, const char* key) {
  const std::optional<pf::Dictionary> info = request.userInfo.get();
  // A missing userInfo, a missing key and a non-string value all give nullopt.
  if (!info || !info->contains(key)) return std::nullopt;
  const std::string* text = info->at(key).string();
  return text ? Text(*text) : std::nullopt;
}

unsigned long long DownloadQueue::wholeFileSize(const HttpRequest& request) {
  const std::optional<pf::Dictionary> headers = request.responseHeaders.get();
  // For a 206 answer with "Content-Range: bytes 100-199/1000", the result is 1000. A "*" total or
  // a missing slash ends the search, and contentLength is used. The 19-digit limit keeps stoull
  // within unsigned long long.
  if (request.responseStatusCode == 206 && headers) {
    for (const auto& [name, value] : *headers) {
      const std::string* text = value.string();
      if (!text || !pf::text::equalsIgnoringCase(name, "Content-Range")) continue;
      const std::size_t slash = text->rfind('/');
      if (slash == std::string::npos) break;
      const std::string total = pf::text::trimWhitespace(text->substr(slash + 1));
      if (total.empty() || total.size() > 19 || total.find_first_not_of("0123456789") != std::string::npos)
        break;
      return std::stoull(total);
    }
  }
  return request.contentLength;
}

}  // namespace app
