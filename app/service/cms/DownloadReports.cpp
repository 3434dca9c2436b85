#include "app/service/cms/DownloadReports.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <optional>
#include <string>

#include "app/service/cmn/ValueLists.h"
#include "core/http/HttpRequestError.h"
#include "core/open/ServerReach.h"
#include "core/open/ServiceManager.h"
#include "core/util/CommonUtil.h"
#include "core/util/FileTool.h"
#include "platform/net/StreamError.h"
#include "platform/net/Url.h"

namespace app {
namespace {

// A file the transfer could not write, told by the file system's own cause: no room left, or another
// refusal. An answer whose range does not continue the partial file is the server's doing, not the disk's.
std::optional<DownloadInfo::Failure> writeFailureOf(const pf::ErrorPtr& error) {
  if (!error || error->domain() != NetworkRequestErrorDomain ||
      error->code() != static_cast<long>(HttpRequestErrorCode::FileManagement))
    return std::nullopt;
  const pf::ErrorPtr cause = error->underlyingError();
  if (!cause || cause->domain() != pf::StreamError::kPosixDomain) return std::nullopt;
  if (cause->code() == EINVAL) return DownloadInfo::Failure::kServerError;
  if (cause->code() == ENOSPC || cause->code() == EDQUOT) return DownloadInfo::Failure::kNoSpace;
  return DownloadInfo::Failure::kWriteFailed;
}

// Whether a transfer's answer came from the server's own host and port: a unit's file on another host
// says nothing of the server.
bool transferAnsweredByTheServer(const pf::Url& url) {
  const auto configuration = ServiceManager::configuration();
  if (!configuration) return false;
  const auto server = pf::Url::parse("http://" + configuration->baseUrl);
  const auto sameHost = [](const std::string& a, const std::string& b) {
    return std::ranges::equal(
        a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
  };
  return server && sameHost(server->host(), url.host()) && server->portOrDefault() == url.portOrDefault();
}

}  // namespace

DownloadReports::Record DownloadReports::recordOfTransfer(const Text& scoId, const Text& sid) const {
  if (!scoId) return nullptr;
  const Record record = parts_.records.onlyDownloading(scoId);
  // Another record of the unit (another learner's lists, or one made again since) is not this one's.
  if (record && sid && record->sid != sid) return nullptr;
  return record;
}

DownloadReports::Record DownloadReports::recordOfRequest(const HttpRequest& request) const {
  return recordOfTransfer(DownloadQueue::infoOf(request, "scoId"), DownloadQueue::infoOf(request, "sid"));
}

void DownloadReports::started(const HttpRequest::Ptr& request) {
  const Record record = recordOfRequest(*request);
  const Text scoId = record ? record->scoId : std::nullopt;
  parts_.notices.notify(
      [request, scoId](DownloadDelegate& observer) { observer.downloadWaitRequest(request, scoId); });
}

void DownloadReports::headReceived(const HttpRequest::Ptr& request) {
  const bool succeeded = DownloadQueue::succeeded(request->responseStatusCode);
  if (const auto url = request->url(); succeeded && url && transferAnsweredByTheServer(*url))
    ServerReach::markAnswered();
  const Record record = recordOfRequest(*request);
  if (!record) return;
  const unsigned long long size = succeeded ? DownloadQueue::wholeFileSize(*request) : 0;
  if (record->totalSize < size) {
    // Only the total is raised: a finish stored meanwhile stays as it is.
    hooks_.storeLater(
        record,
        [sid = record->sid, size](VelkDBHelper& db) {
          return db.executeUpdate(std::string("update ") + downloadTableName +
                                      " set total_size = max(total_size, ?) where sid = ?",
                                  {pf::Value(static_cast<long long>(size)), textValue(sid)});
        },
        [record, size](bool) { record->totalSize = std::max(record->totalSize, size); });
  }
  parts_.notices.notify([request, scoId = record->scoId](DownloadDelegate& observer) {
    observer.downloadStartedRequest(request, scoId);
  });
}

void DownloadReports::bytesReceived(const HttpRequest::Ptr& request) {
  // An error page's bytes are none of the unit's: the progress reported with them moves no record.
  const bool ofTheUnit = request->responseStatusCode < 400;
  parts_.records.setCurrent(ofTheUnit ? recordOfRequest(*request) : nullptr);
  if (!ofTheUnit) return;
  if (const Record& current = parts_.records.current()) current->downloadState = DownloadInfo::kDownloading;
  parts_.notices.notify([](DownloadDelegate& observer) { observer.downloadRefreshDownloadedProgress(); });
}

void DownloadReports::progressed(float progress) {
  const Record& current = parts_.records.current();
  if (!current) return;
  current->progress = progress;
  current->downloadedSize =
      static_cast<unsigned long long>(progress * static_cast<float>(current->totalSize));
}

void DownloadReports::finished(const HttpRequest::Ptr& request) {
  const int status = request->responseStatusCode;
  // An error page is never a finished unit.
  if (!DownloadQueue::succeeded(status))
    return failTransfer(request, recordOfRequest(*request),
                        status == 404 ? DownloadInfo::kNotFound : DownloadInfo::kFailed, false);
  Finish stored = parts_.queue.take(request);
  if (!stored) return reportFinish(request, std::nullopt);
  // Told after the writes handed over before the finish reached the main thread (the head's size,
  // which may come after the finished row), so nothing about the unit is still to be written.
  hooks_.afterWrites([this, request, stored = std::move(stored)] { reportFinish(request, stored); });
}

void DownloadReports::reportFinish(const HttpRequest::Ptr& request, const Finish& stored) {
  const Text scoId = stored ? stored->scoId : DownloadQueue::infoOf(*request, "scoId");
  const Text sid = stored ? stored->sid : DownloadQueue::infoOf(*request, "sid");
  const Text learner = stored ? stored->learner : DownloadQueue::infoOf(*request, "userId");
  parts_.queue.forgetFinishing(sid);
  if (const Record record = recordOfTransfer(scoId, sid)) finishRecord(record, stored);
  // A learner who has left: his row holds the finish, his lists and notices are gone.
  if (learner && learner != hooks_.learner()) return;
  // The name the finish read with its row saves a query here.
  const auto unit = scoId ? parts_.catalogue.unit(*scoId) : nullptr;
  const std::string name = unit && unit->scoName ? *unit->scoName : stored ? stored->name : nameOfUnit(scoId);
  parts_.notices.tellFinished(request, scoId, name.empty() ? DownloadNotices::kUnnamedUnit : name);
}

void DownloadReports::tellIfReportLost(const DownloadQueue::Finish& stored, bool written) {
  // A stop that met the transfer's end (a pause as it finished) cleared its listeners: nobody hears
  // its report.
  const HttpRequest::Ptr request = stored.request.lock();
  if (!request || !request->delegate().expired()) return;
  if (Finish taken = written ? parts_.queue.take(request) : std::nullopt) return reportFinish(request, taken);
  // Nothing stored: the record stays as it was, to be fetched again.
  parts_.queue.forgetFinishing(stored.sid);
}

void DownloadReports::finishRecord(const Record& record, const Finish& stored) {
  // Paused after its row was stored finished: the pause's row came later and must not stand.
  const bool pausedSince = stored && record->downloadState == DownloadInfo::kPaused;
  record->downloadState = DownloadInfo::kFinished;
  record->progress = 1.0f;
  record->hasDownloaded = true;
  if (record->savePath) {
    const unsigned long long size = stored ? stored->fileSize : FileTool::fileSizeAtPath(*record->savePath);
    record->totalSize = std::max(record->totalSize, size);
    record->downloadedSize = record->totalSize;
  }
  parts_.queue.remove(*record);
  parts_.records.unlistDownloading(record->scoId);
  parts_.queue.forgetFinishing(record->sid);
  if (parts_.records.current() == record) parts_.records.setCurrent(nullptr);
  if (stored) {
    if (pausedSince) {
      auto row = std::make_shared<ScoDownloadInfo>(*record);
      parts_.records.writes().write([row](VelkDBHelper& db) { return db.updateObject(row); });
    }
    if (stored->summary) parts_.courses.show(record->courseId, stored->summary);
  } else {
    parts_.records.writes().writeNow([&](VelkDBHelper&) {
      parts_.records.store(record);
      // Only this course's summary changes: a rebuild of every course ran after each finished unit.
      if (record->courseId) parts_.courses.refresh(record->courseId, hooks_.learner());
      return true;
    });
  }
  parts_.captions.keep(*record);
}

void DownloadReports::failed(const HttpRequest::Ptr& request) {
  const Record record = recordOfRequest(*request);
  const int status = request->responseStatusCode;
  failTransfer(request, record, status == 404 ? DownloadInfo::kNotFound : DownloadInfo::kFailed,
               status == 416 && record && record->tempSavePath);
}

void DownloadReports::failTransfer(const HttpRequest::Ptr& request, const Record& record, int state,
                                   bool restart) {
  if (!record) return tellFailed(request);
  auto row = std::make_shared<ScoDownloadInfo>(*record);
  row->downloadState = state;
  row->hasDownloaded = false;
  row->failure = failureOf(*request);
  // The partial file cannot be continued: the next start begins afresh.
  if (restart) FileTool::deleteFile(*record->tempSavePath);
  showPartialFile(*request, *row);
  hooks_.storeLater(
      record, [row](VelkDBHelper& db) { return db.updateObject(row); },
      [this, request, record, row](bool listed) {
        if (listed) {
          record->downloadState = row->downloadState;
          record->hasDownloaded = false;
          record->failure = row->failure;
          record->progress = row->progress;
          record->downloadedSize = row->downloadedSize;
          record->totalSize = std::max(record->totalSize, row->totalSize);
        }
        tellFailed(request);
      });
}

// The next start goes on from the partial file: the row shows what of the unit is there, whatever the
// transfer reported before it ended (a cut soon after the bytes came reports none of them).
void DownloadReports::showPartialFile(const HttpRequest& request, ScoDownloadInfo& row) {
  const int status = request.responseStatusCode;
  if (DownloadQueue::succeeded(status)) row.totalSize = std::max(row.totalSize, DownloadQueue::wholeFileSize(request));
  const unsigned long long onDisk = row.tempSavePath ? FileTool::fileSizeAtPath(*row.tempSavePath) : 0;
  row.downloadedSize = row.totalSize > 0 ? std::min(onDisk, row.totalSize) : onDisk;
  row.progress = row.totalSize > 0 ? static_cast<float>(static_cast<double>(row.downloadedSize) /
                                                        static_cast<double>(row.totalSize))
                                   : 0;
}

void DownloadReports::tellFailed(const HttpRequest::Ptr& request) const {
  const Text scoId = DownloadQueue::infoOf(*request, "scoId");
  parts_.notices.tellFailed(request, scoId, nameOfUnit(scoId));
}

DownloadInfo::Failure DownloadReports::failureOf(const HttpRequest& request) {
  if (request.responseStatusCode >= 400) return DownloadInfo::Failure::kServerError;
  const pf::ErrorPtr error = request.error.get();
  if (const auto written = writeFailureOf(error)) return *written;
  if (request.responseStatusCode == 0 && error &&
      error->code() == static_cast<long>(HttpRequestErrorCode::ConnectionFailure) && CommonUtil::linkIsUp())
    return DownloadInfo::Failure::kNoServer;
  return DownloadInfo::Failure::kInterrupted;
}

std::string DownloadReports::nameOfUnit(const Text& scoId) const {
  if (const auto unit = scoId ? parts_.catalogue.unit(*scoId) : nullptr; unit && unit->scoName)
    return *unit->scoName;
  const std::string stored = parts_.catalogue.storedName(scoId);
  return stored.empty() ? DownloadNotices::kUnnamedUnit : stored;
}

}  // namespace app
