#include "app/service/cms/DownloadService.h"

#include "app/service/cms/UnitCaptions.h"

#include <algorithm>
#include <type_traits>

#include "app/service/cmn/ValueLists.h"
#include "app/service/cms/DownloadNotices.h"
#include "core/reflect/TypeCode.h"
#include "core/util/CommonUtil.h"
#include "core/util/FileTool.h"
#include "core/util/MD5HexDigest.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FilePath.h"
#include "platform/foundation/MutexLock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TextHelpers.h"
#include "platform/ui/controls/AlertView.h"

namespace app {

namespace {

pf::Mutex instanceMutex;
std::shared_ptr<DownloadService> downloadServer GUARDED_BY(instanceMutex);

// Set while this thread runs service work on behalf of the main queue.
thread_local bool holdingMainQueue = false;

const std::string kTable = downloadTableName;

std::optional<std::string> textOf(const pf::Object& object, const std::string& key) {
  if (!object.objectClass().findProperty(key)) return std::nullopt;
  const pf::Value value = object.valueForKey(key);
  if (const std::string* text = value.string()) return *text;
  return std::nullopt;
}

bool isEmpty(const std::optional<std::string>& text) {
  return !text || text->empty();
}

pf::Value bound(const std::optional<std::string>& text) {
  return text ? pf::Value(*text) : pf::Value();
}

std::vector<std::string> textsOf(const pf::Array& rows) {
  std::vector<std::string> texts;
  for (const pf::Value& row : rows) {
    if (const std::string* text = row.string()) texts.push_back(*text);
  }
  return texts;
}

// The whole file's size from the answer's head: the total of a "Content-Range", else the length.
unsigned long long wholeFileSize(const HttpRequest& request) {
  const std::optional<pf::Dictionary> headers = request.responseHeaders.get();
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

bool isSuccess(int status) {
  return status >= 200 && status < 300;
}

// The file name an address ends in, from its decoded path (a query is no part of it).
std::string lastFileNameOf(const std::string& address) {
  if (const std::optional<pf::Url> url = pf::Url::parse(address))
    return pf::path::lastPathComponent(url->path());
  return pf::path::lastPathComponent(address);
}

}  // namespace

std::shared_ptr<DownloadService> DownloadService::instance() {
  {
    pf::MutexLock lock(instanceMutex);
    if (downloadServer) return downloadServer;
  }
  // Made on the main queue: the file downloader's delegate and lists belong to the main thread.
  if (!pf::RunLoop::isMainThread() && !holdingMainQueue) {
    std::shared_ptr<DownloadService> made;
    pf::DispatchQueue::main()->sync([&made] { made = instance(); });
    return made;
  }
  pf::MutexLock lock(instanceMutex);
  if (!downloadServer) {
    downloadServer = std::make_shared<DownloadService>();
    downloadServer->downloader_->setDownloadDelegete(
        std::static_pointer_cast<HttpRequestDelegate>(downloadServer));
    downloadServer->downloader_->setFinishGate(
        [weak = std::weak_ptr<DownloadService>(downloadServer)](const HttpRequest::Ptr& request,
                                                                HttpRequest::BasicBlock report) {
          if (const auto self = weak.lock()) return self->storeFinish(request, std::move(report));
          report();
        });
  }
  return downloadServer;
}

void DownloadService::unload() {
  std::shared_ptr<DownloadService> service;
  {
    pf::MutexLock lock(instanceMutex);
    service = std::move(downloadServer);
    downloadServer.reset();
  }
  if (!service) return;
  service->pauseAllTasks();
  // Captions still waiting to be fetched go with the service, and do not hold the end of the process.
  *service->keepingCaptions_ = false;
}

DownloadService::DownloadService()
    : commonService_(std::make_unique<CommonService>()),
      downloader_(FileDownloader::instance()),
      recordWrites_(std::make_unique<VelkDBWriteQueue>(dbHelper)) {
  downloader_->setMaxConcurrentOperationCount(kMaxConcurrentTransfers);
}

template <typename F>
auto DownloadService::onMainQueue(F&& work) {
  using Result = std::invoke_result_t<F>;
  const auto run = [&]() -> Result {
    forgetAnotherLearnersLists();
    return work();
  };
  if (pf::RunLoop::isMainThread() || holdingMainQueue) return run();
  if constexpr (std::is_void_v<Result>) {
    pf::DispatchQueue::main()->sync([&] {
      holdingMainQueue = true;
      run();
      holdingMainQueue = false;
    });
  } else {
    std::optional<Result> result;
    pf::DispatchQueue::main()->sync([&] {
      holdingMainQueue = true;
      result.emplace(run());
      holdingMainQueue = false;
    });
    return std::move(*result);
  }
}

void DownloadService::forgetAnotherLearnersLists() {
  if (!listsLearner_ || *listsLearner_ == userId()) return;
  const Records left = downloadingScos_ ? downloadingScos_->records() : Records{};
  downloadInfos_.clear();
  firstRecordOfUnit_.clear();
  downloadingScos_.reset();
  courseInfos_.reset();
  scoInfos_.reset();
  scoInfoById_.clear();
  scoStudyRecords_.reset();
  downloadedCourses_.clear();
  downloadedCourseIds_.clear();
  currentDownloadingSco_.reset();
  listsLearner_.reset();
  // Nothing listens for them any more: left running, their ends would be stored and told for nobody.
  stopTransfersOf(left);
}

void DownloadService::stopTransfersOf(const Records& records) {
  Records rows;
  for (const Record& record : records) {
    if (record->downloadState != DownloadInfo::kDownloading && record->downloadState != DownloadInfo::kWaiting)
      continue;
    downloader_->pauseDownloadingResourceWithDownloadInfo(*record);
    if (isFinishing(*record)) continue;
    record->downloadState = DownloadInfo::kPaused;
    rows.push_back(std::make_shared<ScoDownloadInfo>(*record));
  }
  if (rows.empty()) return;
  recordWrites_->write([rows](VelkDBHelper& db) { return db.updateObjectsUseBatch(arrayOf(rows)); });
}

void DownloadService::notify(std::function<void(DownloadDelegate&)> message) {
  const auto deliver = [observer = downloadDelegete_, message = std::move(message)] {
    if (const auto live = observer.lock()) message(*live);
  };
  if (pf::RunLoop::isMainThread()) {
    deliver();
  } else {
    pf::DispatchQueue::main()->async(deliver);
  }
}

std::optional<std::string> DownloadService::userId() {
  return commonService_->getCurrentUserId();
}

// ---- lists

void DownloadService::getDownloadInfos() {
  onMainQueue([&] {
    settle();
    const std::optional<std::string> learner = userId();
    Records records = objectsOf<ScoDownloadInfo>(dbHelper->queryForList(
        ScoDownloadInfo::kClassName, "select * from " + kTable + " where user_id = ?", {bound(learner)}));
    Records downloading;
    for (const Record& record : records) {
      if (record->hasDownloaded) continue;
      // Waiting or downloading with no transfer: the process that ran it has ended.
      const bool running = record->downloadState == DownloadInfo::kDownloading ||
                           record->downloadState == DownloadInfo::kWaiting;
      if (running && !downloader_->isDownloadingResourceWithDownloadInfo(*record))
        record->downloadState = DownloadInfo::kPaused;
      downloading.push_back(record);
    }
    downloadingScos_.emplace(downloading);
    downloadInfos_.clear();
    firstRecordOfUnit_.clear();
    for (const Record& record : records) addRecord(record);
    currentDownloadingSco_.reset();
    listsLearner_ = learner;
    getDownloadedCourses();
    getCourses();
    getScoInfos();
    getScoStudyRecords();
  });
}

void DownloadService::getCourses() {
  onMainQueue([&] {
    courseInfos_ = objectsOf<CourseInfo>(
        dbHelper->queryForList(CourseInfo::kClassName,
                               "select ci.* from course_info as ci inner join course_study_record as csr "
                               "where ci.id = csr.course_id and csr.user_id = ?",
                               {bound(userId())}));
  });
}

void DownloadService::getScoInfos() {
  onMainQueue([&] {
    scoInfos_ = objectsOf<CourseSco>(
        dbHelper->queryForList(CourseSco::kClassName,
                               "select cs.* from course_sco as cs inner join course_info as ci inner join "
                               "course_study_record as csr "
                               "where ci.id = csr.course_id and ci.id = cs.course_id and csr.user_id = ?",
                               {bound(userId())}));
    scoInfoById_.clear();
    for (const auto& unit : *scoInfos_) {
      if (unit->scoId) scoInfoById_.emplace(*unit->scoId, unit);
    }
  });
}

void DownloadService::getScoStudyRecords() {
  onMainQueue([&] {
    auto records = objectsOf<ScoStudyRecord>(dbHelper->queryForList(
        ScoStudyRecord::kClassName,
        "select ssr.* from sco_study_record as ssr inner join " + kTable +
            " as sdi where ssr.sco_id = sdi.sco_id and sdi.user_id = ? and sdi.user_id = ssr.user_id",
        {bound(userId())}));
    if (!records.empty()) {
      scoStudyRecords_ = std::move(records);
    } else if (!scoStudyRecords_) {
      scoStudyRecords_.emplace();
    }
  });
}

DownloadService::Records DownloadService::downloadInfos() {
  return onMainQueue([&] { return downloadInfos_; });
}

DownloadService::Records DownloadService::downloadingScos() {
  return onMainQueue([&] { return downloadingScos_ ? downloadingScos_->records() : Records{}; });
}

std::size_t DownloadService::downloadingCount() {
  return onMainQueue([&]() -> std::size_t { return downloadingScos_ ? downloadingScos_->size() : 0; });
}

std::vector<std::shared_ptr<CourseInfo>> DownloadService::courseInfos() {
  return onMainQueue([&] { return courseInfos_.value_or(std::vector<std::shared_ptr<CourseInfo>>{}); });
}

std::vector<std::shared_ptr<CourseSco>> DownloadService::scoInfos() {
  return onMainQueue([&] { return scoInfos_.value_or(std::vector<std::shared_ptr<CourseSco>>{}); });
}

std::vector<std::shared_ptr<ScoStudyRecord>> DownloadService::scoStudyRecords() {
  return onMainQueue(
      [&] { return scoStudyRecords_.value_or(std::vector<std::shared_ptr<ScoStudyRecord>>{}); });
}

std::vector<std::shared_ptr<CourseDownloadInfo>> DownloadService::downloadedCourses() {
  return onMainQueue([&] { return downloadedCourses_; });
}

DownloadService::Record DownloadService::currentDownloadingSco() {
  return onMainQueue([&] { return currentDownloadingSco_; });
}

std::weak_ptr<DownloadDelegate> DownloadService::downloadDelegete() {
  return onMainQueue([&] { return downloadDelegete_; });
}

void DownloadService::setDownloadDelegete(std::weak_ptr<DownloadDelegate> observer) {
  onMainQueue([&] { downloadDelegete_ = std::move(observer); });
}

// ---- starting and pausing

bool DownloadService::startDownloadingSco(const pf::ObjectPtr& unit) {
  if (!unit) return false;
  return onMainQueue([&] {
    settle();
    bool started = false;
    recordWrites_->writeNow([&](VelkDBHelper&) {
      started = startOne(unit);
      return true;
    });
    return started;
  });
}

void DownloadService::startDownloadingScos(const std::vector<pf::ObjectPtr>& units) {
  onMainQueue([&] {
    settle();
    // One transaction for every record: a commit each held the main loop for seconds over thousands.
    recordWrites_->writeNow([&](VelkDBHelper&) {
      for (const pf::ObjectPtr& unit : units) {
        if (unit) startOne(unit);
      }
      return true;
    });
  });
}

bool DownloadService::startOne(const pf::ObjectPtr& unit) {
  const std::optional<std::string> scoId = textOf(*unit, "scoId");
  Record record = sdiWithScoId(scoId);
  if (!record) {
    record = maxSizeSdiWithScoId(scoId);
    if (!record) record = scoDownloadInfoWithScoInfoReference(unit);
    record->downloadState = record->hasDownloaded ? DownloadInfo::kFinished : DownloadInfo::kWaiting;
    if (isEmpty(record->downloadUrlStr) || isEmpty(record->savePath) || isEmpty(record->tempSavePath)) {
      showNoVideoAlert();
      return false;
    }
    addRecord(record);
    if (!record->hasDownloaded && downloadingScos_) downloadingScos_->add(record);
    dbHelper->saveOrUpdateObject(record);
    // Copied finished from another learner: the course now counts it.
    if (record->isComplete()) refreshDownloadedCourse(record->courseId);
  }
  downloadAgainWhenTheFileIsGone(record);
  if (!isEmpty(record->downloadUrlStr) && !isEmpty(record->tempSavePath) &&
      !(record->hasDownloaded && record->downloadState == DownloadInfo::kFinished)) {
    startTransfer(record);
  }
  return true;
}

void DownloadService::downloadAgainWhenTheFileIsGone(const Record& record) {
  if (!record->isComplete() || (record->savePath && FileTool::fileExistAtPath(*record->savePath))) return;
  record->hasDownloaded = false;
  record->downloadState = DownloadInfo::kWaiting;
  record->progress = 0;
  record->downloadedSize = 0;
  if (downloadingScos_ && !downloadingScos_->hasUnit(record->scoId)) downloadingScos_->add(record);
  dbHelper->updateObject(record);
  refreshDownloadedCourse(record->courseId);
}

void DownloadService::startTransfer(const Record& record) {
  // Already queued or running: a second transfer would write the same temporary file. Asked in this
  // order: once the transfer is seen ended, a finish is already marked.
  if (downloader_->isDownloadingResourceWithDownloadInfo(*record) || isFinishing(*record)) return;
  record->downloadState = DownloadInfo::kWaiting;
  downloader_->startDownloadingResourceWithDownloadInfo(*record, {{"courseId", bound(record->courseId)},
                                                                  {"scoId", bound(record->scoId)},
                                                                  {"userId", bound(record->userId)},
                                                                  {"sid", bound(record->sid)}});
}

void DownloadService::startDownloadTasks() {
  onMainQueue([&] {
    if (!downloadingScos_) return;
    std::vector<pf::ObjectPtr> units;
    for (const Record& record : downloadingScos_->records()) {
      if (record->downloadState == DownloadInfo::kDownloading) units.push_back(record);
    }
    startDownloadingScos(units);
  });
}

void DownloadService::pauseDownloadingSco(const std::optional<std::string>& scoId) {
  if (!scoId) return;
  onMainQueue([&] {
    settle();
    recordWrites_->writeNow([&](VelkDBHelper&) {
      pauseOne(scoId);
      return true;
    });
  });
}

void DownloadService::pauseOne(const std::optional<std::string>& scoId) {
  const Record record = sdiIndownloadingInfosOfScoId(scoId);
  if (!record) return;
  // It got to its end first: the file is whole and its finish is on its way. Its transfer is left
  // alone: stopped before its thread marks it finished, it would lose the listeners of that finish.
  if (isFinishing(*record)) return;
  downloader_->pauseDownloadingResourceWithDownloadInfo(*record);
  // Its end came while it was being stopped.
  if (isFinishing(*record)) return;
  record->downloadState = DownloadInfo::kPaused;
  dbHelper->updateObject(record);
  notify([scoId](DownloadDelegate& observer) { observer.downloadPausedRequest(nullptr, scoId); });
}

void DownloadService::pauseAllTasks() {
  onMainQueue([&] {
    settle();
    recordWrites_->writeNow([&](VelkDBHelper&) {
      for (const Record& record : downloadingScos_ ? downloadingScos_->records() : Records{}) {
        if (record->downloadState == DownloadInfo::kDownloading ||
            record->downloadState == DownloadInfo::kWaiting)
          pauseOne(record->scoId);
      }
      if (const Records rows = rowsToStore(downloadInfos_); !rows.empty())
        dbHelper->updateObjectsUseBatch(arrayOf(rows));
      return true;
    });
  });
}

void DownloadService::settle() {
  recordWrites_->flush();
}

bool DownloadService::isFinishing(const ScoDownloadInfo& record) {
  if (!record.sid) return false;
  pf::MutexLock lock(finishingMutex_);
  return finishing_.contains(*record.sid);
}

void DownloadService::forgetFinishing(const std::optional<std::string>& sid) {
  if (!sid) return;
  pf::MutexLock lock(finishingMutex_);
  finishing_.erase(*sid);
}

DownloadService::Records DownloadService::rowsToStore(const Records& records) {
  Records rows;
  rows.reserve(records.size());
  for (const Record& record : records) {
    if (!isFinishing(*record)) rows.push_back(record);
  }
  return rows;
}

void DownloadService::storeLater(const Record& record, VelkDBWriteQueue::Write write, AfterStore then) {
  recordWrites_->write(std::move(write),
                       [weak = weak_from_this(), record, then = std::move(then)](bool written) {
                         const std::shared_ptr<DownloadService> self = weak.lock();
                         if (!self) return;
                         if (!written)
                           pf::Log::write("DownloadService: a download record could not be stored");
                         self->onMainQueue([&] { then(*self, self->sdiWithScoId(record->scoId) == record); });
                       });
}

// ---- lookups

DownloadService::Record DownloadService::sdiWithScoId(const std::optional<std::string>& scoId) {
  return onMainQueue([&]() -> Record {
    const auto found = firstRecordOfUnit_.find(scoId);
    return found == firstRecordOfUnit_.end() ? nullptr : found->second;
  });
}

DownloadService::Record DownloadService::sdiIndownloadingInfosOfScoId(
    const std::optional<std::string>& scoId) {
  return onMainQueue(
      [&]() -> Record { return downloadingScos_ ? downloadingScos_->onlyRecordOf(scoId) : nullptr; });
}

DownloadService::Record DownloadService::maxSizeSdiWithScoId(const std::optional<std::string>& scoId) {
  const auto row = dbHelper
                       ->queryForObject(ScoDownloadInfo::kClassName,
                                        "select * from " + kTable +
                                            " where downloaded_size = (select max(downloaded_size) from " +
                                            kTable + " where sco_id = ?) and sco_id = ?",
                                        {bound(scoId), bound(scoId)})
                       .objectAs<ScoDownloadInfo>();
  if (!row) return nullptr;
  row->sid = CommonUtil::createNewUUID();
  row->userId = userId();
  return row;
}

DownloadService::Record DownloadService::scoDownloadInfoWithScoInfoReference(const pf::ObjectPtr& unit) {
  if (!unit) return nullptr;
  auto record = std::make_shared<ScoDownloadInfo>();
  record->downloadUrlStr = textOf(*unit, "videoUrl");
  record->scoId = textOf(*unit, "scoId");
  record->courseId = textOf(*unit, "courseId");
  record->userId = userId();
  record->downloadId = record->scoId;
  const std::string name = lastFileNameOf(record->downloadUrlStr.value_or(""));
  // A name that would leave the folder gets no paths; units that end in the same name keep apart.
  if (FileTool::pathInDir(FileTool::getDownloadDir(), name)) {
    const std::string own = MD5HexDigest::MD5TO32Lower(record->scoId.value_or("")) + "_" + name;
    record->savePath = FileTool::pathInDir(FileTool::getDownloadDir(), own);
    record->tempSavePath = FileTool::pathInDir(FileTool::getDownloadTmpDir(), own);
  }
  return record;
}

std::optional<std::string> DownloadService::vedioPathWithScoID(const std::optional<std::string>& scoId) {
  return onMainQueue([&]() -> std::optional<std::string> {
    const Record record = sdiWithScoId(scoId);
    if (!record || !record->hasDownloaded || !record->savePath) return std::nullopt;
    if (!FileTool::fileExistAtPath(*record->savePath)) return std::nullopt;
    return record->savePath;
  });
}

// ---- transfer callbacks

namespace {

// An entry the file downloader's transfer carries from its record ("scoId", "sid", "userId").
std::optional<std::string> transferInfoText(const HttpRequest& request, const char* key) {
  const std::optional<pf::Dictionary> info = request.userInfo.get();
  if (!info || !info->contains(key)) return std::nullopt;
  const std::string* text = info->at(key).string();
  return text ? std::optional<std::string>(*text) : std::nullopt;
}

std::optional<std::string> scoIdOfRequest(const HttpRequest& request) {
  return transferInfoText(request, "scoId");
}

}  // namespace

DownloadService::Record DownloadService::recordOfTransfer(const std::optional<std::string>& scoId,
                                                          const std::optional<std::string>& sid) {
  if (!scoId) return nullptr;
  const Record record = sdiIndownloadingInfosOfScoId(scoId);
  // Another record of the unit (another learner's lists, or one made again since) is not this one's.
  if (record && sid && record->sid != sid) return nullptr;
  return record;
}

DownloadService::Record DownloadService::recordOfRequest(const HttpRequest::Ptr& request) {
  return recordOfTransfer(scoIdOfRequest(*request), transferInfoText(*request, "sid"));
}

void DownloadService::requestStarted(const HttpRequest::Ptr& request) {
  const Record record = recordOfRequest(request);
  const std::optional<std::string> scoId = record ? record->scoId : std::nullopt;
  notify([request, scoId](DownloadDelegate& observer) { observer.downloadWaitRequest(request, scoId); });
}

void DownloadService::request(const HttpRequest::Ptr& request,
                              const pf::Dictionary& didReceiveResponseHeaders) {
  (void)didReceiveResponseHeaders;
  const Record record = recordOfRequest(request);
  if (!record) return;
  const unsigned long long size = isSuccess(request->responseStatusCode) ? wholeFileSize(*request) : 0;
  if (record->totalSize < size) {
    // Only the total is raised: a finish stored meanwhile stays as it is.
    storeLater(
        record,
        [sid = record->sid, size](VelkDBHelper& db) {
          return db.executeUpdate("update " + kTable + " set total_size = max(total_size, ?) where sid = ?",
                                  {pf::Value(static_cast<long long>(size)), bound(sid)});
        },
        [record, size](DownloadService&, bool) { record->totalSize = std::max(record->totalSize, size); });
  }
  notify([request, scoId = record->scoId](DownloadDelegate& observer) {
    observer.downloadStartedRequest(request, scoId);
  });
}

void DownloadService::requestDidReceiveBytes(const HttpRequest::Ptr& request, long long bytes) {
  (void)bytes;
  currentDownloadingSco_ = recordOfRequest(request);
  if (currentDownloadingSco_) currentDownloadingSco_->downloadState = DownloadInfo::kDownloading;
  notify([](DownloadDelegate& observer) { observer.downloadRefreshDownloadedProgress(); });
}

void DownloadService::setProgress(float progress) {
  if (!currentDownloadingSco_) return;
  currentDownloadingSco_->progress = progress;
  currentDownloadingSco_->downloadedSize =
      static_cast<unsigned long long>(progress * static_cast<float>(currentDownloadingSco_->totalSize));
}

void DownloadService::requestFinished(const HttpRequest::Ptr& request) {
  const int status = request->responseStatusCode;
  // An error page is never a finished unit.
  if (!isSuccess(status))
    return failTransfer(request, recordOfRequest(request),
                        status == 404 ? DownloadInfo::kNotFound : DownloadInfo::kFailed, false);
  std::optional<StoredFinish> stored = takeStoredFinish(request);
  if (!stored) return reportFinish(request, std::nullopt);
  // Told after the writes handed over before the finish reached the main thread (the head's size,
  // which may come after the finished row), so nothing about the unit is still to be written.
  recordWrites_->afterWrites([weak = weak_from_this(), request, stored = std::move(stored)](bool) {
    if (const auto self = weak.lock()) self->onMainQueue([&] { self->reportFinish(request, stored); });
  });
}

void DownloadService::reportFinish(const HttpRequest::Ptr& request,
                                   const std::optional<StoredFinish>& stored) {
  const std::optional<std::string> scoId = stored ? stored->scoId : scoIdOfRequest(*request);
  const std::optional<std::string> sid = stored ? stored->sid : transferInfoText(*request, "sid");
  const std::optional<std::string> learner = stored ? stored->learner : transferInfoText(*request, "userId");
  forgetFinishing(sid);
  if (const Record record = recordOfTransfer(scoId, sid)) finishRecord(record, stored);
  // A learner who has left: his row holds the finish, his lists and notices are gone.
  if (learner && learner != userId()) return;
  notify([request, scoId](DownloadDelegate& observer) { observer.downloadFinishedRequest(request, scoId); });
  // The name the finish read with its row saves a query here.
  const auto unit = scoInfoWithScoId(scoId);
  const std::string name = unit && unit->scoName ? *unit->scoName : stored ? stored->name : nameOfUnit(scoId);
  DownloadNotices::tell(true, name.empty() ? kUnnamedUnit : name);
}

void DownloadService::storeFinish(const HttpRequest::Ptr& request, HttpRequest::BasicBlock report) {
  const std::optional<std::string> sid = transferInfoText(*request, "sid");
  if (!isSuccess(request->responseStatusCode) || !sid) return report();
  // Marked before the transfer is seen ended (other threads see it ended once its gate returned), so
  // no start between now and the record's move queues it again.
  {
    pf::MutexLock lock(finishingMutex_);
    finishing_.insert(*sid);
  }
  auto stored = std::make_shared<StoredFinish>();
  stored->request = request;
  stored->sid = *sid;
  stored->scoId = transferInfoText(*request, "scoId");
  stored->learner = transferInfoText(*request, "userId");
  recordWrites_->write(
      [stored, sid, path = request->downloadDestinationPath.get(),
       courseId = transferInfoText(*request, "courseId")](VelkDBHelper& db) {
        stored->fileSize = path ? FileTool::fileSizeAtPath(*path) : 0;
        const pf::Value size(static_cast<long long>(stored->fileSize));
        if (!db.executeUpdate("update " + kTable +
                                  " set download_state = 3, progress = 1, has_downloaded = 1, total_size = "
                                  "max(total_size, ?), downloaded_size = max(total_size, ?) where sid = ?",
                              {size, size, *sid}))
          return false;
        if (courseId) stored->summary = courseDownloadInfoOfCourse(db, courseId, stored->learner);
        stored->name = storedNameOfUnit(db, stored->scoId);
        return true;
      },
      [weak = weak_from_this(), stored, report = std::move(report)](bool written) {
        const auto self = weak.lock();
        // Not written: the finish writes its row itself when it is reported.
        if (self && written) self->storedFinishes_.insert_or_assign(stored->sid, *stored);
        report();
        if (self) self->tellIfReportLost(*stored, written);
      });
}

void DownloadService::tellIfReportLost(const StoredFinish& stored, bool written) {
  // A stop that met the transfer's end (a pause as it finished) cleared its listeners: nobody hears
  // its report.
  const HttpRequest::Ptr request = stored.request.lock();
  if (!request || !request->delegate().expired()) return;
  if (std::optional<StoredFinish> taken = written ? takeStoredFinish(request) : std::nullopt)
    return reportFinish(request, taken);
  // Nothing stored: the record stays as it was, to be fetched again.
  forgetFinishing(stored.sid);
}

std::optional<DownloadService::StoredFinish> DownloadService::takeStoredFinish(
    const HttpRequest::Ptr& request) {
  const std::optional<std::string> sid = transferInfoText(*request, "sid");
  const auto found = sid ? storedFinishes_.find(*sid) : storedFinishes_.end();
  // An entry of an earlier transfer of the record is not this one's.
  if (found == storedFinishes_.end() || found->second.request.lock() != request) return std::nullopt;
  StoredFinish stored = std::move(found->second);
  storedFinishes_.erase(found);
  return stored;
}

void DownloadService::finishRecord(const Record& record, const std::optional<StoredFinish>& stored) {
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
  downloader_->removeDownloadingTaskWithDownloadInfo(*record);
  if (downloadingScos_) downloadingScos_->removeUnit(record->scoId);
  forgetFinishing(record->sid);
  if (currentDownloadingSco_ == record) currentDownloadingSco_.reset();
  if (stored) {
    if (pausedSince) {
      auto row = std::make_shared<ScoDownloadInfo>(*record);
      recordWrites_->write([row](VelkDBHelper& db) { return db.updateObject(row); });
    }
    if (stored->summary) showDownloadedCourse(record->courseId, stored->summary);
  } else {
    recordWrites_->writeNow([&](VelkDBHelper&) {
      dbHelper->updateObject(record);
      // Only this course's summary changes: a rebuild of every course ran after each finished unit.
      refreshDownloadedCourse(record->courseId);
      return true;
    });
  }
  keepCaptions(*record);
}

// The unit's captions go with its file, so they show offline; a unit without them keeps none.
void DownloadService::keepCaptions(const DownloadInfo& record) {
  if (isEmpty(record.downloadUrlStr) || isEmpty(record.savePath)) return;
  // One fetch at a time: a burst of finished units must not hold every thread of the shared pool in
  // its synchronous requests, which the screens' service calls wait for.
  static const auto captionFetches = pf::DispatchQueue::makeSerial("unit captions");
  captionFetches->async([wanted = keepingCaptions_, url = *record.downloadUrlStr, path = *record.savePath] {
    if (*wanted) UnitCaptions::keepBeside(url, path);
  });
}

void DownloadService::requestFailed(const HttpRequest::Ptr& request) {
  const Record record = recordOfRequest(request);
  const int status = request->responseStatusCode;
  failTransfer(request, record, status == 404 ? DownloadInfo::kNotFound : DownloadInfo::kFailed,
               status == 416 && record && record->tempSavePath);
}

void DownloadService::failTransfer(const HttpRequest::Ptr& request, const Record& record, int state,
                                   bool restart) {
  const auto tell = [request](DownloadService& self) {
    const std::optional<std::string> scoId = scoIdOfRequest(*request);
    self.notify([request, scoId, error = request->error.get()](DownloadDelegate& observer) {
      observer.downloadFailedRequest(request, scoId, error);
    });
    DownloadNotices::tell(false, self.nameOfUnit(scoId));
  };
  if (!record) return tell(*this);
  auto row = std::make_shared<ScoDownloadInfo>(*record);
  row->downloadState = state;
  row->hasDownloaded = false;
  // The partial file cannot be continued: the next start begins afresh.
  if (restart) {
    FileTool::deleteFile(*record->tempSavePath);
    row->progress = 0;
    row->downloadedSize = 0;
  }
  storeLater(
      record, [row](VelkDBHelper& db) { return db.updateObject(row); },
      [record, row, tell](DownloadService& self, bool listed) {
        if (listed) {
          record->downloadState = row->downloadState;
          record->hasDownloaded = false;
          record->progress = row->progress;
          record->downloadedSize = row->downloadedSize;
        }
        tell(self);
      });
}

std::string DownloadService::nameOfUnit(const std::optional<std::string>& scoId) {
  if (auto unit = scoInfoWithScoId(scoId); unit && unit->scoName) return *unit->scoName;
  const std::string stored = storedNameOfUnit(*dbHelper, scoId);
  return stored.empty() ? kUnnamedUnit : stored;
}

std::string DownloadService::storedNameOfUnit(VelkDBHelper& db, const std::optional<std::string>& scoId) {
  if (!scoId) return {};
  const std::vector<std::string> names = textsOf(
      db.queryForList("NSString", "select sco_name from course_sco where sco_id = ?", {bound(scoId)}));
  return names.empty() ? std::string() : names.front();
}

// ---- downloaded courses and lookups

void DownloadService::getDownloadedCourses() {
  onMainQueue([&] {
    std::vector<std::shared_ptr<CourseDownloadInfo>> courses;
    std::vector<std::optional<std::string>> ids;
    // One connection for the whole rebuild: it runs after every finished transfer, with four queries a
    // course.
    dbHelper->queueInDatabase([&](VelkDBHelper&) {
      const std::vector<std::string> courseIds = textsOf(dbHelper->queryForList(
          "NSString",
          // Each course once as the table lists it, without joining every finished record to every unit
          // of its course: that grew with records times units and ran after every finished transfer.
          "select distinct sdi.course_id from " + kTable +
              " as sdi where sdi.download_state = 3 and sdi.user_id = ? "
              "and exists (select 1 from course_sco as cs where cs.course_id = sdi.course_id)",
          {bound(userId())}));
      for (const std::string& courseId : courseIds) {
        if (auto summary = courseDownloadInfoOfCourse(courseId)) {
          courses.push_back(std::move(summary));
          ids.emplace_back(courseId);
        }
      }
    });
    downloadedCourses_ = std::move(courses);
    downloadedCourseIds_ = std::move(ids);
  });
}

void DownloadService::refreshDownloadedCourse(const std::optional<std::string>& courseId) {
  if (courseId) showDownloadedCourse(courseId, courseDownloadInfoOfCourse(courseId));
}

void DownloadService::showDownloadedCourse(const std::optional<std::string>& courseId,
                                           std::shared_ptr<CourseDownloadInfo> summary) {
  // A rebuild lists a course with a finished unit of the learner and units in the catalogue.
  const bool listed = summary->downloadChapterCount > 0 && summary->totalCount > 0;
  const auto place = std::find(downloadedCourseIds_.begin(), downloadedCourseIds_.end(), courseId);
  const auto index = place - downloadedCourseIds_.begin();
  if (place == downloadedCourseIds_.end()) {
    if (!listed) return;
    downloadedCourses_.push_back(std::move(summary));
    downloadedCourseIds_.push_back(courseId);
  } else if (listed) {
    downloadedCourses_[index] = std::move(summary);
  } else {
    downloadedCourses_.erase(downloadedCourses_.begin() + index);
    downloadedCourseIds_.erase(place);
  }
}

std::shared_ptr<CourseDownloadInfo> DownloadService::courseDownloadInfoOfCourse(
    const std::optional<std::string>& courseId) {
  return courseDownloadInfoOfCourse(*dbHelper, courseId, userId());
}

std::shared_ptr<CourseDownloadInfo> DownloadService::courseDownloadInfoOfCourse(
    VelkDBHelper& db, const std::optional<std::string>& courseId, const std::optional<std::string>& learner) {
  auto summary = std::make_shared<CourseDownloadInfo>();
  summary->courseInfo =
      db.queryForObject(CourseInfo::kClassName, "select * from course_info where id = ?", {bound(courseId)})
          .objectAs<CourseInfo>();
  summary->studyRecord =
      db.queryForObject(CourseStudyRecord::kClassName,
                        "select * from course_study_record where course_id = ? and user_id = ?",
                        {bound(courseId), bound(learner)})
          .objectAs<CourseStudyRecord>();
  summary->downloadChapterCount =
      db.queryForSingleResult(TypeCode::Number,
                              "select count(course_id) from " + kTable +
                                  " where download_state = 3 and user_id = ? and course_id = ?",
                              {bound(learner), bound(courseId)})
          .intValue();
  summary->totalCount =
      db.queryForSingleResult(TypeCode::Number, "select count(course_id) from course_sco where course_id = ?",
                              {bound(courseId)})
          .intValue();
  return summary;
}

DownloadService::Records DownloadService::downloadedSdisOfCourse(const std::optional<std::string>& courseId) {
  return onMainQueue([&] {
    Records complete;
    for (const Record& record : downloadInfos_) {
      if (record->courseId == courseId && record->isComplete()) complete.push_back(record);
    }
    return complete;
  });
}

std::optional<std::vector<std::shared_ptr<CourseSco>>> DownloadService::downloadedScosOfCourse(
    const std::optional<std::string>& courseId) {
  if (isEmpty(courseId)) return std::nullopt;
  auto units = objectsOf<CourseSco>(
      dbHelper->queryForList(CourseSco::kClassName,
                             "select cs.* from course_sco as cs inner join " + kTable +
                                 " as sd where cs.sco_id = sd.sco_id and sd.download_state = 3 and "
                                 "cs.course_id = ? and sd.user_id = ?",
                             {bound(courseId), bound(userId())}));
  std::stable_sort(units.begin(), units.end(), [](const auto& a, const auto& b) {
    return pf::Value(a->showOrder.value_or("")).floatValue() <
           pf::Value(b->showOrder.value_or("")).floatValue();
  });
  return units;
}

std::vector<std::string> DownloadService::scoDownloadedWithCourseID(
    const std::optional<std::string>& courseId) {
  return textsOf(dbHelper->queryForList(
      "NSString", "select sco_id from " + kTable + " where course_id = ? and user_id = ?",
      {bound(courseId), bound(userId())}));
}

std::shared_ptr<CourseInfo> DownloadService::courseInfoWithCourseId(
    const std::optional<std::string>& courseId) {
  if (!courseId) return nullptr;
  return onMainQueue([&]() -> std::shared_ptr<CourseInfo> {
    for (const auto& course : courseInfos_.value_or(std::vector<std::shared_ptr<CourseInfo>>{})) {
      if (course->id == courseId) return course;
    }
    return nullptr;
  });
}

std::shared_ptr<CourseSco> DownloadService::scoInfoWithScoId(const std::optional<std::string>& scoId) {
  if (!scoId) return nullptr;
  return onMainQueue([&]() -> std::shared_ptr<CourseSco> {
    const auto found = scoInfoById_.find(*scoId);
    return found == scoInfoById_.end() ? nullptr : found->second;
  });
}

std::shared_ptr<ScoStudyRecord> DownloadService::scoStudyInfoOfScoInfo(
    const std::shared_ptr<CourseSco>& sco) {
  if (!sco || !sco->scoId) return nullptr;
  return onMainQueue([&]() -> std::shared_ptr<ScoStudyRecord> {
    for (const auto& record : scoStudyRecords_.value_or(std::vector<std::shared_ptr<ScoStudyRecord>>{})) {
      if (record->scoId == sco->scoId) return record;
    }
    return nullptr;
  });
}

int DownloadService::downloadedCount() {
  return onMainQueue([&] {
    return static_cast<int>(std::count_if(downloadInfos_.begin(), downloadInfos_.end(),
                                          [](const Record& r) { return r->hasDownloaded; }));
  });
}

bool DownloadService::chechUnDownloadedTask() {
  return onMainQueue([&] {
    return std::any_of(downloadInfos_.begin(), downloadInfos_.end(),
                       [](const Record& r) { return r->downloadState == DownloadInfo::kDownloading; });
  });
}

// ---- removal

bool DownloadService::stillReferredToByOthers(const ScoDownloadInfo& own, const std::string& path) {
  const pf::Value count = dbHelper->queryForSingleResult(
      TypeCode::Number,
      "select count(*) from " + kTable +
          " where (save_path = ? or temp_save_path = ?) and not (user_id is ? and sco_id is ?)",
      {path, path, bound(own.userId), bound(own.scoId)});
  // A count that cannot be read keeps the file: losing another learner's download is worse.
  return count.isNil() || count.intValue() != 0;
}

void DownloadService::removeDownloadFileAccordingToSco(const std::optional<std::string>& scoId) {
  if (!scoId) return;
  onMainQueue([&] {
    const Record own = sdiWithScoId(scoId);
    if (!own) return;
    for (const std::optional<std::string>& path : {own->savePath, own->tempSavePath}) {
      if (!isEmpty(path) && !stillReferredToByOthers(*own, *path)) {
        FileTool::deleteFile(*path);
        UnitCaptions::removeBeside(*path);
      }
    }
  });
}

void DownloadService::addRecord(const Record& record) {
  downloadInfos_.push_back(record);
  firstRecordOfUnit_.emplace(record->scoId, record);
}

void DownloadService::dropRecordsOfUnit(const Record& record) {
  std::erase_if(downloadInfos_, [&](const Record& other) { return record->isEqual(other); });
  firstRecordOfUnit_.erase(record->scoId);
  forgetFinishing(record->sid);
}

void DownloadService::removeFromLists(const Record& record) {
  if (downloadingScos_) downloadingScos_->removeUnit(record->scoId);
  dropRecordsOfUnit(record);
  if (currentDownloadingSco_ && record->isEqual(currentDownloadingSco_)) currentDownloadingSco_.reset();
}

void DownloadService::removeDownloadScosInMarkableDownloadScos(const SelectedObjects& markableDownloadScos) {
  if (!markableDownloadScos) return;
  onMainQueue([&] {
    settle();
    recordWrites_->writeNow([&](VelkDBHelper&) {
      removeMarked(*markableDownloadScos);
      return true;
    });
  });
}

void DownloadService::removeMarked(const std::vector<std::shared_ptr<SelectedObject>>& markableDownloadScos) {
  Records removed;
  bool removedComplete = false;
  for (const auto& item : markableDownloadScos) {
    if (!item || !item->selected) continue;
    const pf::ObjectPtr value = item->value.object();
    const std::optional<std::string> scoId = value ? textOf(*value, "scoId") : std::nullopt;
    const Record record = sdiWithScoId(scoId);
    if (!record) continue;
    const bool downloading = downloadingScos_ && downloadingScos_->hasUnit(record->scoId);
    if (downloading && (record->downloadState == DownloadInfo::kWaiting ||
                        record->downloadState == DownloadInfo::kDownloading)) {
      pauseOne(scoId);
    }
    // Stopped before its files go, so that no transfer writes or moves one afterwards.
    downloader_->removeDownloadingTaskWithDownloadInfo(*record);
    removeDownloadFileAccordingToSco(scoId);
    removedComplete = removedComplete || record->isComplete();
    removed.push_back(record);
    removeFromLists(record);
    notify([scoId](DownloadDelegate& observer) {
      observer.downloadHasBeenRemovedRequest(nullptr, scoId, 0, nullptr);
    });
  }
  if (!removed.empty()) dbHelper->deleteObjectsUseBatch(arrayOf(removed));
  if (const Records rows = rowsToStore(downloadInfos_); !rows.empty())
    dbHelper->updateObjectsUseBatch(arrayOf(rows));
  if (removedComplete) getDownloadedCourses();
}

void DownloadService::removeDownloadedCoursesInMarkableDownlaodedCourses(
    const SelectedObjects& markableDownloadedCourses) {
  if (!markableDownloadedCourses) return;
  onMainQueue([&] {
    settle();
    recordWrites_->writeNow([&](VelkDBHelper&) {
      removeMarkedCourses(*markableDownloadedCourses);
      return true;
    });
  });
}

void DownloadService::removeMarkedCourses(
    const std::vector<std::shared_ptr<SelectedObject>>& markableDownloadedCourses) {
  for (const auto& item : markableDownloadedCourses) {
    if (!item || !item->selected) continue;
    const auto summary = item->value.objectAs<CourseDownloadInfo>();
    if (!summary || !summary->courseInfo) continue;
    const Records records = downloadedSdisOfCourse(summary->courseInfo->id);
    for (const Record& record : records) {
      removeDownloadFileAccordingToSco(record->scoId);
      dropRecordsOfUnit(record);
    }
    if (!records.empty()) dbHelper->deleteObjectsUseBatch(arrayOf(records));
  }
  getDownloadedCourses();
  notify([](DownloadDelegate& observer) {
    observer.downloadHasBeenRemovedRequest(nullptr, std::nullopt, 0, nullptr);
  });
}

void DownloadService::removeDownloadedFilesAccordingToCourses(
    const std::vector<std::shared_ptr<CourseInfo>>& courses) {
  onMainQueue([&] {
    settle();
    recordWrites_->writeNow([&](VelkDBHelper&) {
      for (const auto& course : courses) {
        if (!course) continue;
        const Records records = downloadedSdisOfCourse(course->id);
        for (const Record& record : records) removeDownloadFileAccordingToSco(record->scoId);
        if (!records.empty()) dbHelper->deleteObjectsUseBatch(arrayOf(records));
        refreshDownloadedCourse(course->id);
      }
      return true;
    });
  });
}

void DownloadService::showNoVideoAlert() {
  auto alert = std::make_shared<pf::AlertView>(kNoVideoTitle, kNoVideoMessage,
                                               std::weak_ptr<pf::AlertViewDelegate>(), kNoVideoButton);
  alert->show();
}

}  // namespace app
