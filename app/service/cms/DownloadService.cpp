/*
 * Holds one shared service that owns the download parts (records, queue, catalogue, downloaded
 * courses, removal, reports, captions, notices) and routes outside calls to them. Calls wrapped in
 * onMainQueue first drop the lists of a learner other than the signed-in one. They then run their
 * work on the main thread, directly or through a synchronous hop. Calls that change records first
 * flush queued writes and then do their work inside one writeNow. Transfer callbacks go straight
 * to the reports part. A finished transfer has its row written through storeFinish before its
 * report is let through.
 */
#include "app/service/cms/DownloadService.h"

#include <algorithm>
#include <type_traits>

#include "core/util/FileTool.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MutexLock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/controls/AlertView.h"

namespace app {

namespace {

// Guards downloadServer. unload empties it, so a later instance() makes a fresh service.
pf::Mutex instanceMutex;
std::shared_ptr<DownloadService> downloadServer GUARDED_BY(instanceMutex);

// An absent text and an empty one count alike in the record's URL and path checks.
bool isEmpty(const std::optional<std::string>& text) {
  return !text || text->empty();
}

}  // namespace

// Returns the existing service found under the lock. Otherwise it is made on the main thread, and
// a caller on another thread waits on a sync hop that calls instance() again there.
std::shared_ptr<DownloadService> DownloadService::instance() {
  {
    pf::MutexLock lock(instanceMutex);
    if (downloadServer) return downloadServer;
  }
  // Made on the main queue: the file downloader's delegate and lists belong to the main thread.
  if (!pf::RunLoop::isMainThread()) {
    std::shared_ptr<DownloadService> made;
    // On the main thread the inner call takes the branch below, and it returns a service made
    // meanwhile through the first check.
    pf::DispatchQueue::main()->sync([&made] { made = instance(); });
    return made;
  }
  // Checked again under the lock, which was released after the first check.
  pf::MutexLock lock(instanceMutex);
  if (!downloadServer) {
    downloadServer = std::make_shared<DownloadService>();
    // The queue gets the service as delegate plus a finish gate. While the service lives, a finish
    // is stored through storeFinish before its report goes on; once the weak lock fails, the
    // report runs at once.
    downloadServer->queue_.listen(
        std::static_pointer_cast<HttpRequestDelegate>(downloadServer),
        [weak = std::weak_ptr<DownloadService>(downloadServer)](const HttpRequest::Ptr& request,
                                                                HttpRequest::BasicBlock report) {
          if (const auto self = weak.lock()) return self->storeFinish(request, std::move(report));
          report();
        });
  }
  return downloadServer;
}

// The service is taken out under the lock, and pauseAllTasks, which hops to the main queue when
// needed, runs after the lock is released.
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
  service->captions_.stop();
}

// The report hooks call back into this service's storeLater, afterWrites and userId.
DownloadService::DownloadService()
    : commonService_(std::make_unique<CommonService>()),
      records_(dbHelper),
      queue_(records_, notices_, kMaxConcurrentTransfers),
      catalogue_(dbHelper),
      courses_(dbHelper),
      removal_(records_, queue_, notices_, courses_),
      reports_({records_, queue_, catalogue_, courses_, notices_, captions_},
               {[this](const Record& record, VelkDBWriteQueue::Write write, std::function<void(bool)> then) {
                  storeLater(record, std::move(write), std::move(then));
                },
                [this](std::function<void()> then) { afterWrites(std::move(then)); },
                [this] { return userId(); }}) {}

// Returns work's result, computed on the main thread after another learner's lists are dropped.
// For a non-void result an optional carries the value out of the block, so Result need not be
// default-constructible.
template <typename F>
auto DownloadService::onMainQueue(F&& work) {
  using Result = std::invoke_result_t<F>;
  // Captures work by reference, which holds because sync returns only after the block has run.
  const auto run = [&]() -> Result {
    forgetAnotherLearnersLists();
    return work();
  };
  if (pf::RunLoop::isMainThread()) return run();
  // The main queue's sync runs the block on the main thread, the caller waiting.
  if constexpr (std::is_void_v<Result>) {
    pf::DispatchQueue::main()->sync(run);
  } else {
    std::optional<Result> result;
    pf::DispatchQueue::main()->sync([&] { result.emplace(run()); });
    return std::move(*result);
  }
}

// Example: lists loaded for learner A while B is signed in. A's records, catalogue and course
// summaries are cleared, and A's running transfers are stopped. When no lists are loaded,
// listsLearner is empty and nothing happens.
void DownloadService::forgetAnotherLearnersLists() {
  const std::optional<std::optional<std::string>>& learner = records_.listsLearner();
  if (!learner || *learner == userId()) return;
  const Records left = records_.forget();
  catalogue_.clear();
  courses_.clear();
  // Nothing listens for them any more: left running, their ends would be stored and told for nobody.
  queue_.stop(left);
}

std::optional<std::string> DownloadService::userId() {
  return commonService_->getCurrentUserId();
}

// ---- lists

void DownloadService::getDownloadInfos() {
  // Queued writes are flushed before the records load, so the load sees them. The nested loads run
  // directly because this already runs on the main thread.
  onMainQueue([&] {
    settle();
    // The test tells the loader which records the queue already holds.
    records_.load(userId(), [this](const ScoDownloadInfo& record) { return queue_.isQueued(record); });
    getDownloadedCourses();
    getCourses();
    getScoInfos();
    getScoStudyRecords();
  });
}

void DownloadService::getCourses() {
  onMainQueue([&] { catalogue_.loadCourses(userId()); });
}

void DownloadService::getScoInfos() {
  onMainQueue([&] { catalogue_.loadUnits(userId()); });
}

void DownloadService::getScoStudyRecords() {
  onMainQueue([&] { catalogue_.loadStudyRecords(userId()); });
}

DownloadService::Records DownloadService::downloadInfos() {
  return onMainQueue([&] { return records_.all(); });
}

DownloadService::Records DownloadService::downloadingScos() {
  return onMainQueue([&] { return records_.downloading(); });
}

std::size_t DownloadService::downloadingCount() {
  return onMainQueue([&] { return records_.downloadingCount(); });
}

std::vector<std::shared_ptr<CourseInfo>> DownloadService::courseInfos() {
  return onMainQueue([&] { return catalogue_.courses(); });
}

std::vector<std::shared_ptr<CourseSco>> DownloadService::scoInfos() {
  return onMainQueue([&] { return catalogue_.units(); });
}

std::vector<std::shared_ptr<ScoStudyRecord>> DownloadService::scoStudyRecords() {
  return onMainQueue([&] { return catalogue_.studyRecords(); });
}

std::vector<std::shared_ptr<CourseDownloadInfo>> DownloadService::downloadedCourses() {
  return onMainQueue([&] { return courses_.list(); });
}

DownloadService::Record DownloadService::currentDownloadingSco() {
  return onMainQueue([&] { return records_.current(); });
}

std::weak_ptr<DownloadDelegate> DownloadService::downloadDelegete() {
  return onMainQueue([&] { return notices_.observer(); });
}

void DownloadService::setDownloadDelegete(std::weak_ptr<DownloadDelegate> observer) {
  onMainQueue([&] { notices_.setObserver(std::move(observer)); });
}

// ---- starting and pausing

bool DownloadService::startDownloadingSco(const pf::ObjectPtr& unit) {
  // A null unit fails before any hop to the main queue.
  if (!unit) return false;
  return onMainQueue([&] {
    settle();
    bool started = false;
    // startOne's stores run inside this writeNow, together with the flush before it.
    records_.writes().writeNow([&](VelkDBHelper&) {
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
    records_.writes().writeNow([&](VelkDBHelper&) {
      for (const pf::ObjectPtr& unit : units) {
        if (unit) startOne(unit);
      }
      return true;
    });
  });
}

// Uses the unit's listed record if there is one. Otherwise it copies the fullest record for the
// signed-in learner, or builds one from the unit's videoUrl, scoId and courseId. A new record
// lacking URL, save path or temp path shows the no-video alert and gives false. Any other outcome
// gives true, whether or not a transfer starts.
bool DownloadService::startOne(const pf::ObjectPtr& unit) {
  const std::optional<std::string> scoId = DownloadRecords::unitText(*unit, "scoId");
  Record record = sdiWithScoId(scoId);
  if (!record) {
    record = maxSizeSdiWithScoId(scoId);
    if (!record) record = scoDownloadInfoWithScoInfoReference(unit);
    // A copy that is already downloaded starts finished; anything else waits.
    record->downloadState = record->hasDownloaded ? DownloadInfo::kFinished : DownloadInfo::kWaiting;
    if (isEmpty(record->downloadUrlStr) || isEmpty(record->savePath) || isEmpty(record->tempSavePath)) {
      showNoVideoAlert();
      return false;
    }
    records_.add(record);
    // Only unfinished records join the downloading list.
    if (!record->hasDownloaded) records_.listDownloading(record);
    dbHelper->saveOrUpdateObject(record);
    // Copied finished from another learner: the course now counts it.
    if (record->isComplete()) refreshDownloadedCourse(record->courseId);
  }
  // A complete record whose file is gone returns to waiting, so the check below starts it again.
  downloadAgainWhenTheFileIsGone(record);
  // A transfer starts only with a URL and temp path, and never for a record both downloaded and
  // finished.
  if (!isEmpty(record->downloadUrlStr) && !isEmpty(record->tempSavePath) &&
      !(record->hasDownloaded && record->downloadState == DownloadInfo::kFinished)) {
    queue_.start(record);
  }
  return true;
}

// Resets a complete record whose saved file is missing to zero progress and size. It is added to
// the downloading list only when that list is loaded and lacks the unit. The record is then stored
// and its course refreshed.
void DownloadService::downloadAgainWhenTheFileIsGone(const Record& record) {
  if (!record->isComplete() || (record->savePath && FileTool::fileExistAtPath(*record->savePath))) return;
  record->hasDownloaded = false;
  record->downloadState = DownloadInfo::kWaiting;
  record->progress = 0;
  record->downloadedSize = 0;
  if (records_.downloadingLoaded() && !records_.isDownloading(record->scoId))
    records_.listDownloading(record);
  records_.store(record);
  refreshDownloadedCourse(record->courseId);
}

// Only records in the downloading state are restarted, not waiting or paused ones. Nothing happens
// while the downloading list is not loaded.
void DownloadService::startDownloadTasks() {
  onMainQueue([&] {
    if (!records_.downloadingLoaded()) return;
    std::vector<pf::ObjectPtr> units;
    for (const Record& record : records_.downloading()) {
      if (record->downloadState == DownloadInfo::kDownloading) units.push_back(record);
    }
    startDownloadingScos(units);
  });
}

void DownloadService::pauseDownloadingSco(const std::optional<std::string>& scoId) {
  if (!scoId) return;
  onMainQueue([&] {
    settle();
    // The pause's changes are written in one writeNow, after queued writes are flushed.
    records_.writes().writeNow([&](VelkDBHelper&) {
      queue_.pause(scoId);
      return true;
    });
  });
}

void DownloadService::pauseAllTasks() {
  onMainQueue([&] {
    settle();
    records_.writes().writeNow([&](VelkDBHelper&) {
      queue_.pauseAll();
      return true;
    });
  });
}

// Runs before each change to the records, so writes queued earlier are flushed ahead of it.
void DownloadService::settle() {
  records_.writes().flush();
}

// Queues write on the record writer. On completion a failed write is only logged, and then runs on
// the main queue. It is told whether the record is still the one listed for its unit, which is
// false after a removal or a change of learner. Nothing runs once the service is gone.
void DownloadService::storeLater(const Record& record, VelkDBWriteQueue::Write write,
                                 std::function<void(bool listed)> then) {
  records_.writes().write(std::move(write),
                          [weak = weak_from_this(), record, then = std::move(then)](bool written) {
                            const std::shared_ptr<DownloadService> self = weak.lock();
                            if (!self) return;
                            if (!written)
                              pf::Log::write("DownloadService: a download record could not be stored");
                            // Compares by pointer identity, so an equal but newly loaded record
                            // counts as not listed.
                            self->onMainQueue([&] { then(self->sdiWithScoId(record->scoId) == record); });
                          });
}

// Runs then on the main queue after the writer's earlier writes, ignoring their outcome. It is
// dropped once the service is gone.
void DownloadService::afterWrites(std::function<void()> then) {
  records_.writes().afterWrites([weak = weak_from_this(), then = std::move(then)](bool) {
    if (const auto self = weak.lock()) self->onMainQueue([&] { then(); });
  });
}

// ---- lookups

DownloadService::Record DownloadService::sdiWithScoId(const std::optional<std::string>& scoId) {
  return onMainQueue([&] { return records_.first(scoId); });
}

DownloadService::Record DownloadService::sdiIndownloadingInfosOfScoId(
    const std::optional<std::string>& scoId) {
  return onMainQueue([&] { return records_.onlyDownloading(scoId); });
}

// Not wrapped in onMainQueue. startOne calls it from inside its main-queue work.
DownloadService::Record DownloadService::maxSizeSdiWithScoId(const std::optional<std::string>& scoId) {
  return records_.copyOfFullest(scoId, userId());
}

DownloadService::Record DownloadService::scoDownloadInfoWithScoInfoReference(const pf::ObjectPtr& unit) {
  if (!unit) return nullptr;
  return DownloadRecords::newRecord(DownloadRecords::unitText(*unit, "videoUrl"),
                                    DownloadRecords::unitText(*unit, "scoId"),
                                    DownloadRecords::unitText(*unit, "courseId"), userId());
}

// Gives a path only for a downloaded record whose file still exists. A missing file gives nullopt
// and leaves the record as it is.
std::optional<std::string> DownloadService::vedioPathWithScoID(const std::optional<std::string>& scoId) {
  return onMainQueue([&]() -> std::optional<std::string> {
    const Record record = sdiWithScoId(scoId);
    if (!record || !record->hasDownloaded || !record->savePath) return std::nullopt;
    if (!FileTool::fileExistAtPath(*record->savePath)) return std::nullopt;
    return record->savePath;
  });
}

// ---- transfer callbacks

void DownloadService::requestStarted(const HttpRequest::Ptr& request) {
  reports_.started(request);
}

void DownloadService::request(const HttpRequest::Ptr& request,
                              const pf::Dictionary& didReceiveResponseHeaders) {
  (void)didReceiveResponseHeaders;
  reports_.headReceived(request);
}

void DownloadService::requestDidReceiveBytes(const HttpRequest::Ptr& request, long long bytes) {
  (void)bytes;
  reports_.bytesReceived(request);
}

void DownloadService::setProgress(float progress) {
  reports_.progressed(progress);
}

void DownloadService::requestFinished(const HttpRequest::Ptr& request) {
  reports_.finished(request);
}

void DownloadService::requestFailed(const HttpRequest::Ptr& request) {
  reports_.failed(request);
}

void DownloadService::keepCaptions(const DownloadInfo& record) {
  captions_.keep(record);
}

// beginFinish gives what to store for the transfer. If it gives nothing, the report goes on at
// once. Otherwise the finished row is written first. Once written, the queue keeps the finish for
// the report to take. The report runs whether or not the service still exists.
void DownloadService::storeFinish(const HttpRequest::Ptr& request, HttpRequest::BasicBlock report) {
  const std::shared_ptr<DownloadQueue::Finish> stored = queue_.beginFinish(request);
  if (!stored) return report();
  records_.writes().write(DownloadQueue::finishWrite(stored, *request),
                          [weak = weak_from_this(), stored, report = std::move(report)](bool written) {
                            const auto self = weak.lock();
                            // Not written: the finish writes its row itself when it is reported.
                            if (self && written) self->queue_.keep(*stored);
                            report();
                            // A report whose transfer listeners were already cleared is delivered
                            // here instead.
                            if (self) self->reports_.tellIfReportLost(*stored, written);
                          });
}

// ---- downloaded courses and lookups

void DownloadService::getDownloadedCourses() {
  onMainQueue([&] { courses_.rebuild(userId()); });
}

void DownloadService::refreshDownloadedCourse(const std::optional<std::string>& courseId) {
  if (courseId) courses_.refresh(courseId, userId());
}

std::shared_ptr<CourseDownloadInfo> DownloadService::courseDownloadInfoOfCourse(
    const std::optional<std::string>& courseId) {
  // Reads through dbHelper directly, without a hop to the main queue.
  return DownloadedCourses::summaryOf(*dbHelper, courseId, userId());
}

std::shared_ptr<CourseDownloadInfo> DownloadService::courseDownloadInfoOfCourse(
    VelkDBHelper& db, const std::optional<std::string>& courseId, const std::optional<std::string>& learner) {
  return DownloadedCourses::summaryOf(db, courseId, learner);
}

DownloadService::Records DownloadService::downloadedSdisOfCourse(const std::optional<std::string>& courseId) {
  return onMainQueue([&] { return records_.completeOfCourse(courseId); });
}

std::optional<std::vector<std::shared_ptr<CourseSco>>> DownloadService::downloadedScosOfCourse(
    const std::optional<std::string>& courseId) {
  // An absent or empty course id gives nullopt, not an empty list.
  if (isEmpty(courseId)) return std::nullopt;
  return catalogue_.finishedUnitsOf(*courseId, userId());
}

std::vector<std::string> DownloadService::scoDownloadedWithCourseID(
    const std::optional<std::string>& courseId) {
  return records_.unitIdsOfCourse(courseId, userId());
}

std::shared_ptr<CourseInfo> DownloadService::courseInfoWithCourseId(
    const std::optional<std::string>& courseId) {
  // A null id returns before any hop.
  if (!courseId) return nullptr;
  return onMainQueue([&] { return catalogue_.course(*courseId); });
}

std::shared_ptr<CourseSco> DownloadService::scoInfoWithScoId(const std::optional<std::string>& scoId) {
  if (!scoId) return nullptr;
  return onMainQueue([&] { return catalogue_.unit(*scoId); });
}

std::shared_ptr<ScoStudyRecord> DownloadService::scoStudyInfoOfScoInfo(
    const std::shared_ptr<CourseSco>& sco) {
  if (!sco || !sco->scoId) return nullptr;
  return onMainQueue([&] { return catalogue_.studyRecordOf(*sco->scoId); });
}

int DownloadService::downloadedCount() {
  return onMainQueue([&] {
    return static_cast<int>(std::count_if(records_.all().begin(), records_.all().end(),
                                          [](const Record& r) { return r->hasDownloaded; }));
  });
}

bool DownloadService::chechUnDownloadedTask() {
  return onMainQueue([&] {
    return std::any_of(records_.all().begin(), records_.all().end(),
                       [](const Record& r) { return r->downloadState == DownloadInfo::kDownloading; });
  });
}

// ---- removal

void DownloadService::removeDownloadFileAccordingToSco(const std::optional<std::string>& scoId) {
  if (!scoId) return;
  // Deletes the unit's files only; its record and row stay.
  onMainQueue([&] { records_.deleteFilesOf(scoId); });
}

void DownloadService::removeDownloadScosInMarkableDownloadScos(const SelectedObjects& markableDownloadScos) {
  // A null selection returns before any hop. The removal runs in one writeNow after queued writes
  // are flushed.
  if (!markableDownloadScos) return;
  onMainQueue([&] {
    settle();
    records_.writes().writeNow([&](VelkDBHelper&) {
      removal_.removeUnits(*markableDownloadScos, userId());
      return true;
    });
  });
}

void DownloadService::removeDownloadedCoursesInMarkableDownlaodedCourses(
    const SelectedObjects& markableDownloadedCourses) {
  if (!markableDownloadedCourses) return;
  onMainQueue([&] {
    settle();
    records_.writes().writeNow([&](VelkDBHelper&) {
      removal_.removeCourses(*markableDownloadedCourses, userId());
      return true;
    });
  });
}

void DownloadService::removeDownloadedFilesAccordingToCourses(
    const std::vector<std::shared_ptr<CourseInfo>>& courses) {
  // The courses are passed straight to removeFinishedOf, which skips null entries.
  onMainQueue([&] {
    settle();
    records_.writes().writeNow([&](VelkDBHelper&) {
      removal_.removeFinishedOf(courses, userId());
      return true;
    });
  });
}

void DownloadService::showNoVideoAlert() {
  // The alert has no delegate, so its button only dismisses it.
  auto alert = std::make_shared<pf::AlertView>(kNoVideoTitle, kNoVideoMessage,
                                               std::weak_ptr<pf::AlertViewDelegate>(), kNoVideoButton);
  alert->show();
}

}  // namespace app
