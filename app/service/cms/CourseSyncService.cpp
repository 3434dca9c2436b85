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

// What the device sent of one course record, to tell whether a player changed the rows since.
struct SentRecord {
  std::shared_ptr<CourseStudyRecord> record;
  std::map<std::string, std::shared_ptr<ScoStudyRecord>> units;
};

// A row still holds what the device sent while its rate and time lie this near the sent ones; a
// player's write since moves them further (rates are percentages, times seconds).
constexpr double kCourseSyncRateTolerance = 0.0001;
constexpr double kCourseSyncSecondsTolerance = 0.5;

std::map<std::string, SentRecord> courseSyncSentByCourse(const CourseSyncService::Records& sent) {
  std::map<std::string, SentRecord> sentByCourse;
  for (const auto& record : sent) {
    if (!record->courseId) continue;
    SentRecord& entry = sentByCourse[*record->courseId];
    entry.record = record;
    for (const auto& unit : record->scoStudyRecordList)
      if (unit->scoId) entry.units[*unit->scoId] = unit;
  }
  return sentByCourse;
}

// A player write since the records were read wins over the server: the guard then matches no row.
void courseSyncMergeCourse(VelkDBHelper& tx, const CourseStudyRecord& record, const pf::Value& user,
                           const SentRecord* before) {
  std::string guard;
  pf::Array args{textValue(record.courseName),     pf::Value(record.studyRate),    pf::Value(record.score),
                 dateValue(record.lastStudyTime),  pf::Value(record.minStudyTime), pf::Value(record.studyTime),
                 dateValue(record.lastModifyTime), textValue(record.courseId),     user};
  if (before) {
    guard = " and abs(ifnull(study_rate, 0) - ?) < ? and abs(ifnull(study_time, 0) - ?) < ?";
    args.push_back(pf::Value(before->record->studyRate));
    args.push_back(pf::Value(kCourseSyncRateTolerance));
    args.push_back(pf::Value(before->record->studyTime));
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
                         const ScoStudyRecord* sentUnit) {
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
                          const SentRecord* before) {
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
    const ScoStudyRecord* sentUnit = nullptr;
    if (before) {
      const auto it = before->units.find(*unit->scoId);
      if (it == before->units.end()) continue;  // the row appeared while the sync ran: a player made it
      sentUnit = it->second.get();
    }
    courseSyncMergeUnit(tx, *unit, unitUser, sentUnit);
  }
}

// The server's values over each held record and its units, by the rules above.
void courseSyncMergeRecords(const CourseSyncService::Records& records, VelkDBHelper& db,
                            const std::map<std::string, SentRecord>& sentByCourse,
                            const std::optional<std::string>& currentUser) {
  db.queueInTransaction([&](VelkDBHelper& tx, bool&) {
    for (const auto& record : records) {
      const pf::Value user = textValue(record->userId ? record->userId : currentUser);
      const auto found = record->courseId ? sentByCourse.find(*record->courseId) : sentByCourse.end();
      const SentRecord* before = found == sentByCourse.end() ? nullptr : &found->second;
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
  const std::map<std::string, SentRecord>& sentByCourse;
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

CourseSyncService::Records CourseSyncService::localRecords(VelkDBHelper& db, const pf::Value& userId) {
  Records records = objectsOf<CourseStudyRecord>(db.queryForList(
      CourseStudyRecord::kClassName,
      "select csr.* from course_info ci inner join course_study_record csr on csr.course_id = ci.id where "
      "csr.user_id = ?",
      {userId}));
  for (const auto& record : records) {
    record->scoStudyRecordList = objectsOf<ScoStudyRecord>(db.queryForList(
        ScoStudyRecord::kClassName, "select * from sco_study_record where course_id = ? and user_id = ?",
        {textValue(record->courseId), textValue(record->userId)}));
  }
  return records;
}

bool CourseSyncService::syncCourseStudy(VelkDBHelper& db) {
  const pf::Value userId = textValue(commonService_->getCurrentUserId());
  const Records sent = localRecords(db, userId);
  std::set<std::string> held;
  for (const pf::Value& id :
       db.queryForList("NSString", "select course_id from course_study_record where user_id = ?", {userId}))
    if (id.isString()) held.insert(*id.string());
  const std::map<std::string, SentRecord> sentByCourse = courseSyncSentByCourse(sent);
  Batch batch{.held = held, .sentByCourse = sentByCourse, .currentUser = commonService_->getCurrentUserId()};
  peakRecordsHeld_ = 0;

  const bool answered = courseStudyService_->sync(arrayOf(sent), [&](std::shared_ptr<CourseStudyRecord> record) {
    if (batch.failed) return;
    batch.records.push_back(std::move(record));
    peakRecordsHeld_ = std::max(peakRecordsHeld_, batch.records.size());
    if (batch.records.size() >= recordsPerBatch_) writeBatch(batch, db);
  });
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
    else courseSyncMergeRecords(toUpdate, tx, batch.sentByCourse, batch.currentUser);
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
  courseSyncMergeRecords(records, db, courseSyncSentByCourse(sent), commonService_->getCurrentUserId());
}

}  // namespace app
