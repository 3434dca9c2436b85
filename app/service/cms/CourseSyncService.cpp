#include "app/service/cms/CourseSyncService.h"

#include <algorithm>
#include <map>
#include <set>

#include "app/model/cms/CourseInfo.h"
#include "app/service/cmn/ValueLists.h"
#include "app/service/cms/DownloadService.h"
#include "core/reflect/TypeCode.h"
#include "core/util/CommonUtil.h"
#include "platform/foundation/Log.h"

namespace app {

namespace {

pf::Value dateValue(const std::optional<pf::Date>& date) {
  return date ? pf::Value(*date) : pf::Value();
}

// Clears the running mark however the sync ends.
struct RunningMark {
  std::atomic<bool>& mark;
  ~RunningMark() { mark = false; }
};

// A row still holds what the device sent while its rate and time lie this near the sent ones; a
// player's write since moves them further (rates are percentages, times seconds).
constexpr double kCourseSyncRateTolerance = 0.0001;
constexpr double kCourseSyncSecondsTolerance = 0.5;

// The device's records are read this many courses at a time at most: the ids go into one statement,
// within the 999 arguments older SQLite builds allow.
constexpr std::size_t kCourseSyncCoursesPerRead = 500;

// A player write since the records were read wins over the server: the guard then matches no row.
void courseSyncMergeCourse(VelkDBHelper& tx, const CourseStudyRecord& record, const pf::Value& user,
                           const SentStudyProgress::Course* before) {
  std::string guard;
  pf::Array args{textValue(record.courseName),     pf::Value(record.studyRate),    pf::Value(record.score),
                 dateValue(record.lastStudyTime),  pf::Value(record.minStudyTime), pf::Value(record.studyTime),
                 dateValue(record.lastModifyTime), textValue(record.courseId),     user};
  if (before) {
    guard = " and abs(ifnull(study_rate, 0) - ?) < ? and abs(ifnull(study_time, 0) - ?) < ?";
    args.push_back(pf::Value(before->studyRate));
    args.push_back(pf::Value(kCourseSyncRateTolerance));
    args.push_back(pf::Value(before->studyTime));
    args.push_back(pf::Value(kCourseSyncSecondsTolerance));
  }
  tx.executeUpdate(
      "update course_study_record set course_name = ?,study_rate = ?,score = ?, last_study_time = ?, "
      "min_study_time = ?, study_time = ?, last_modify_time = ? where course_id = ? and user_id = ?" +
          guard,
      args);
}

// Progress made on another device for a unit this one never opened.
void courseSyncInsertUnit(VelkDBHelper& tx, const std::shared_ptr<ScoStudyRecord>& unit,
                          const CourseStudyRecord& record, const pf::Value& unitUser) {
  unit->sid = CommonUtil::createNewUUID();
  if (!unit->courseId) unit->courseId = record.courseId;
  if (!unit->userId && unitUser.isString()) unit->userId = *unitUser.string();
  tx.insertObject(unit);
}

// As for the course: the unit's row takes the server's progress unless a player moved it since.
void courseSyncMergeUnit(VelkDBHelper& tx, const ScoStudyRecord& unit, const pf::Value& unitUser,
                         const SentStudyProgress::Unit* sentUnit) {
  std::string guard;
  pf::Array args{pf::Value(unit.currentPosition), pf::Value(pf::Number(unit.studyComplete)),
                 dateValue(unit.lastStudyTime), pf::Value(*unit.scoId), unitUser};
  if (sentUnit) {
    guard =
        " and ifnull(current_position, 0) = ? and ifnull(study_complete, 0) = ? and "
        "abs(ifnull(study_rate, 0) - ?) < ?";
    args.push_back(pf::Value(sentUnit->currentPosition));
    args.push_back(pf::Value(pf::Number(sentUnit->studyComplete)));
    args.push_back(pf::Value(sentUnit->studyRate));
    args.push_back(pf::Value(kCourseSyncRateTolerance));
  }
  tx.executeUpdate(
      "update sco_study_record set current_position = ?, study_complete = ?, last_study_time = ? where "
      "sco_id = ? and user_id = ?" +
          guard,
      args);
}

// The learner's unit rows of the course in one read; only units missing from it are looked up.
void courseSyncMergeUnits(VelkDBHelper& tx, const CourseStudyRecord& record, const pf::Value& user,
                          const SentStudyProgress::Course* before) {
  std::set<std::string> stored;
  for (const pf::Value& id :
       tx.queryForList("NSString", "select sco_id from sco_study_record where course_id = ? and user_id = ?",
                       {textValue(record.courseId), user}))
    if (id.isString()) stored.insert(*id.string());
  for (const auto& unit : record.scoStudyRecordList) {
    if (!unit->scoId) continue;
    const pf::Value unitUser = unit->userId ? pf::Value(*unit->userId) : user;
    const bool known = unitUser == user && stored.contains(*unit->scoId);
    if (!known && tx.queryForSingleResult(TypeCode::Int,
                                          "select count(*) from sco_study_record where sco_id = ? and user_id = ?",
                                          {*unit->scoId, unitUser})
                          .intValue() == 0) {
      courseSyncInsertUnit(tx, unit, record, unitUser);
      continue;
    }
    const SentStudyProgress::Unit* sentUnit = nullptr;
    if (before) {
      sentUnit = before->unit(*unit->scoId);
      if (!sentUnit) continue;  // the row appeared while the sync ran: a player made it
    }
    courseSyncMergeUnit(tx, *unit, unitUser, sentUnit);
  }
}

// The server's values over each held record and its units, by the rules above.
void courseSyncMergeRecords(const CourseSyncService::Records& records, VelkDBHelper& db,
                            const SentStudyProgress& sent, const std::optional<std::string>& currentUser) {
  db.queueInTransaction([&](VelkDBHelper& tx, bool&) {
    for (const auto& record : records) {
      const pf::Value user = textValue(record->userId ? record->userId : currentUser);
      const SentStudyProgress::Course* before = record->courseId ? sent.course(*record->courseId) : nullptr;
      courseSyncMergeCourse(tx, *record, user, before);
      courseSyncMergeUnits(tx, *record, user, before);
    }
  });
}

}  // namespace

// The server's records read since the last write, and what they are written against.
struct CourseSyncService::Batch {
  Records records;
  const std::set<std::string>& held;
  const SentStudyProgress& sent;
  const std::optional<std::string> currentUser;
  std::size_t written = 0;
  bool failed = false;
};

std::atomic<bool> CourseSyncService::syncing_{false};

CourseSyncService::CourseSyncService(std::weak_ptr<ServiceDelegate> delegate, std::size_t recordsPerBatch)
    : BaseService(delegate),
      commonService_(std::make_unique<CommonService>(delegate)),
      courseInfoService_(std::make_unique<OpenCourseInfoService>(delegate)),
      courseService_(std::make_unique<CourseService>(delegate)),
      courseStudyService_(std::make_unique<OpenPhoneCourseStudyRecordService>(delegate)),
      courseStudyRecordService_(std::make_unique<OpenCourseStudyRecordService>(delegate)),
      recordsPerBatch_(std::max<std::size_t>(recordsPerBatch, 1)) {}

bool CourseSyncService::isSyncCourse() {
  return syncing_;
}

void CourseSyncService::syncCourseInfoAndStudyRecord() {
  if (syncing_.exchange(true)) return;
  RunningMark running{syncing_};
  dbHelper->queueInDatabase([this](VelkDBHelper& db) {
    syncCourse(db);
    syncCourseStudy(db);
  });
}

bool CourseSyncService::syncCourse(VelkDBHelper& db) {
  const pf::Value userId = textValue(commonService_->getCurrentUserId());
  const pf::Array held = db.queryForList(
      CourseInfo::kClassName,
      "select ci.id from course_info ci inner join course_study_record csr on csr.course_id = ci.id where "
      "csr.user_id = ?",
      {userId});
  const auto detail = courseInfoService_->syncCourse(std::make_shared<pf::Array>(held));
  if (!detail) return false;
  // Course rows are shared: another learner may already hold a course the server adds for this one,
  // so each row is inserted or replaced on its own, all in one transaction.
  db.queueInTransaction([&](VelkDBHelper& tx, bool& rollback) {
    for (const pf::ArrayPtr& list : {detail->addList, detail->updateList}) {
      if (!list) continue;
      for (const auto& course : objectsOf<CourseInfo>(*list))
        if (course->id && !tx.saveOrUpdateObject(course)) rollback = true;
    }
  });
  if (detail->deleteList)
    courseService_->deleteCourseAndScoWithCourseID(objectsOf<CourseInfo>(*detail->deleteList));
  DownloadService::instance()->getDownloadInfos();
  return true;
}

// The learner's records of the courses named, each with its unit records, read in two statements.
CourseSyncService::Records CourseSyncService::localRecords(VelkDBHelper& db, const pf::Value& userId,
                                                           const std::vector<std::string>& courseIds) {
  std::string marks = "?";
  for (std::size_t i = 1; i < courseIds.size(); ++i) marks += ",?";
  pf::Array args{userId};
  for (const std::string& id : courseIds) args.push_back(pf::Value(id));
  Records records = objectsOf<CourseStudyRecord>(db.queryForList(
      CourseStudyRecord::kClassName,
      "select csr.* from course_info ci inner join course_study_record csr on csr.course_id = ci.id where "
      "csr.user_id = ? and csr.course_id in (" + marks + ")",
      args));
  std::map<std::string, std::vector<std::shared_ptr<ScoStudyRecord>>> unitsByCourse;
  for (auto& unit : objectsOf<ScoStudyRecord>(db.queryForList(
           ScoStudyRecord::kClassName,
           "select * from sco_study_record where user_id = ? and course_id in (" + marks + ")", args)))
    if (unit->courseId) unitsByCourse[*unit->courseId].push_back(std::move(unit));
  for (const auto& record : records) {
    const auto units = record->courseId ? unitsByCourse.find(*record->courseId) : unitsByCourse.end();
    if (units != unitsByCourse.end()) record->scoStudyRecordList = units->second;
  }
  return records;
}

bool CourseSyncService::syncCourseStudy(VelkDBHelper& db) {
  const pf::Value userId = textValue(commonService_->getCurrentUserId());
  std::set<std::string> held;
  for (const pf::Value& id :
       db.queryForList("NSString", "select course_id from course_study_record where user_id = ?", {userId}))
    if (id.isString()) held.insert(*id.string());
  SentStudyProgress sent;
  Batch batch{.held = held, .sent = sent, .currentUser = commonService_->getCurrentUserId()};
  peakRecordsHeld_ = 0;
  peakRecordsSentHeld_ = 0;

  // The device's records are read a batch at a time as the request is written, and only the numbers
  // the guard compares are kept of them.
  auto unread = held.begin();
  Records reading;
  std::size_t next = 0;
  const OpenPhoneCourseStudyRecordService::RecordSource nextSent = [&]() -> std::shared_ptr<CourseStudyRecord> {
    while (next == reading.size()) {
      if (unread == held.end()) return nullptr;
      std::vector<std::string> ids;
      const std::size_t count = std::min(recordsPerBatch_, kCourseSyncCoursesPerRead);
      for (; unread != held.end() && ids.size() < count; ++unread) ids.push_back(*unread);
      reading = localRecords(db, userId, ids);
      next = 0;
      peakRecordsSentHeld_ = std::max(peakRecordsSentHeld_, reading.size());
    }
    std::shared_ptr<CourseStudyRecord> record = std::move(reading[next++]);
    sent.add(*record);
    return record;
  };
  const bool answered = courseStudyService_->sync(nextSent, [&](std::shared_ptr<CourseStudyRecord> record) {
    if (batch.failed) return;
    batch.records.push_back(std::move(record));
    peakRecordsHeld_ = std::max(peakRecordsHeld_, batch.records.size());
    if (batch.records.size() >= recordsPerBatch_) writeBatch(batch, db);
  });
  reading.clear();
  // After an answer that failed midway only whole batches stay: the next sync brings the rest.
  if (answered && !batch.failed && !batch.records.empty()) writeBatch(batch, db);
  if (batch.written == 0) return false;
  courseService_->updateCourseReminder();
  return answered && !batch.failed;
}

void CourseSyncService::writeBatch(Batch& batch, VelkDBHelper& db) {
  Records toInsert;
  Records toUpdate;
  for (auto& record : batch.records) {
    const bool isHeld = record->courseId && batch.held.contains(*record->courseId);
    (isHeld ? toUpdate : toInsert).push_back(std::move(record));
  }
  const std::size_t count = batch.records.size();
  batch.records.clear();
  bool refused = false;
  const bool ended = db.queueInTransaction([&](VelkDBHelper& tx, bool& rollback) {
    refused = !toInsert.empty() && !insertCourseStudyRecordWithArr(toInsert, tx);
    if (refused) rollback = true;
    else courseSyncMergeRecords(toUpdate, tx, batch.sent, batch.currentUser);
  });
  // A batch the store refused stays unwritten, and so do the rest: the next sync brings them again.
  if (!ended || refused) {
    pf::logf("The course sync stopped: a batch of %lu study records could not be written",
             static_cast<unsigned long>(count));
    batch.failed = true;
    return;
  }
  batch.written += count;
}

bool CourseSyncService::insertCourseStudyRecordWithArr(const Records& records, VelkDBHelper& db) {
  std::vector<std::shared_ptr<ScoStudyRecord>> units;
  for (const auto& record : records) {
    record->sid = CommonUtil::createNewUUID();
    for (const auto& unit : record->scoStudyRecordList) {
      unit->sid = CommonUtil::createNewUUID();
      units.push_back(unit);
    }
  }
  const bool recordsWritten = db.insertObjectsUseBatch(arrayOf(records));
  const bool unitsWritten = db.insertObjectsUseBatch(arrayOf(units));
  return recordsWritten && unitsWritten;
}

void CourseSyncService::updateCourseStudyRecordWithArr(const Records& records, VelkDBHelper& db,
                                                       const Records& sent) {
  SentStudyProgress sentProgress;
  for (const auto& record : sent) sentProgress.add(*record);
  courseSyncMergeRecords(records, db, sentProgress, commonService_->getCurrentUserId());
}

}  // namespace app
