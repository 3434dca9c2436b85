#pragma once
// Brings the device's copy of the learner's courses and study progress in line with the server, in
// two phases on one database connection: first the course list (the server says which courses to
// add, change or delete), then the study records (the device sends all of its records with their
// unit records and takes the server's answer). The records sent are read 500 courses at a time
// as the request is written (one too large for memory goes from a file), and only the numbers the
// guard below compares are kept of them. The server's values win, except over progress the
// players wrote while the sync ran: that stays and goes up at the next sync. Phase 2 runs whatever
// phase 1 answered.
//
// The server's records are written as its answer is read, kRecordsPerBatch at a time, each batch in
// one transaction, so memory holds a batch rather than the answer and the players' writes wait for a
// batch at most. A sync that fails midway (an answer cut short or unreadable, a write refused) leaves
// every batch it wrote whole, each record with its unit records, and the next sync, which sends what
// is stored and gets the server's records again, completes it.
//
// Threads: synchronous, on the caller's background queue, which it blocks until both phases end. At
// most one sync runs in the process; a second call meanwhile returns at once. Store calls of the
// sync's thread go through its one connection; the players keep writing through their own.

#include <atomic>
#include <memory>
#include <vector>

#include "app/Namespace.h"
#include "app/model/cms/CourseStudyRecord.h"
#include "app/service/cmn/BaseService.h"
#include "app/service/cmn/CommonService.h"
#include "app/service/cms/CourseService.h"
#include "app/service/cms/OpenCourseInfoService.h"
#include "app/service/cms/OpenCourseStudyRecordService.h"
#include "app/service/cms/OpenPhoneCourseStudyRecordService.h"
#include "app/service/cms/SentStudyProgress.h"

namespace app {

class CourseSyncService : public BaseService {
 public:
  using Records = std::vector<std::shared_ptr<CourseStudyRecord>>;

  static constexpr std::size_t kRecordsPerBatch = 1000;

  explicit CourseSyncService(std::weak_ptr<ServiceDelegate> delegate = {},
                             std::size_t recordsPerBatch = kRecordsPerBatch);

  // Both phases; returns at once when a sync is already running. Virtual for a test's failing service.
  virtual void syncCourseInfoAndStudyRecord();
  static bool isSyncCourse();
  // The most of the server's records the last phase 2 held at once.
  std::size_t peakRecordsHeld() const { return peakRecordsHeld_; }
  // The most of the device's records the last phase 2 held at once while it wrote its request.
  std::size_t peakRecordsSentHeld() const { return peakRecordsSentHeld_; }

  // Phase 1, the courses; false when the server gave no answer (nothing changes then).
  bool syncCourse(VelkDBHelper& db);
  // Phase 2, the study records; false when the server gave none.
  bool syncCourseStudy(VelkDBHelper& db);
  // Records of courses the learner has no record of yet, with their unit records, under new keys.
  // false when the store refused some of them (a caller's transaction then rolls them back).
  bool insertCourseStudyRecordWithArr(const Records& records, VelkDBHelper& db);
  // The server's values over the learner's records, but not over rows changed since `sent` was read.
  void updateCourseStudyRecordWithArr(const Records& records, VelkDBHelper& db, const Records& sent = {});

 private:
  struct Batch;

  Records localRecords(VelkDBHelper& db, const pf::Value& userId, const std::vector<std::string>& courseIds);
  // One transaction: the batch's new records inserted, the others merged; a refused batch stops the sync.
  void writeBatch(Batch& batch, VelkDBHelper& db);

  const std::unique_ptr<CommonService> commonService_;
  const std::unique_ptr<OpenCourseInfoService> courseInfoService_;
  const std::unique_ptr<CourseService> courseService_;
  const std::unique_ptr<OpenPhoneCourseStudyRecordService> courseStudyService_;
  const std::unique_ptr<OpenCourseStudyRecordService> courseStudyRecordService_;

  const std::size_t recordsPerBatch_;
  std::size_t peakRecordsHeld_ = 0;
  std::size_t peakRecordsSentHeld_ = 0;

  static std::atomic<bool> syncing_;
};

}  // namespace app
