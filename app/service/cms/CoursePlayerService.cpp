/*
 * The two entry points route each player save by the course's standard into one transaction. The
 * save then updates the caller's unit and course views and writes their values with UPDATE
 * statements to sco_study_record and course_study_record. Each per-unit path first calls
 * ensureUnitRecord, which also settles the unit's learner so that the UPDATE's user_id matches its
 * row. Units complete through completeUnit, which marks matching copies in the course's list and
 * recounts the course rate. The package paths instead add time through addStudyTime and write the
 * course row with writeCourseRateAndTime.
 */
#include "app/service/cms/CoursePlayerService.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "app/model/cms/CourseStandard.h"
#include "app/model/cms/ScoStudyRecord.h"
#include "app/service/cmn/ValueLists.h"
#include "core/reflect/TypeCode.h"
#include "core/util/CommonUtil.h"

namespace app {

namespace {

// Durations from the players: anything not a finite positive number counts as nothing played.
double duration(double seconds) {
  return std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

// A length in whole milliseconds as the record keeps it: a movie header may claim a length far beyond
// an int, whose cast would be undefined.
int coursePlayerWholeMillis(double millis) {
  return millis < static_cast<double>(std::numeric_limits<int>::max()) ? static_cast<int>(millis)
                                                                       : std::numeric_limits<int>::max();
}

// This stretch's rate of a two-screen unit: 100 without a minimum study time; nullopt where it is
// undefined (a zero denominator at position 0), infinite for a zero denominator past position 0.
std::optional<float> twoScreenRate(const ScoViewInfo& sco, double length) {
  if (sco.minStudyTime <= 0) return 100.0f;
  // The span is the smaller of the minimum study time and the length, truncated: minStudyTime
  // 60000 with a length of 45000 gives 45000, and a position of 44910 then gives a rate of 99.8.
  const double span = static_cast<double>(sco.minStudyTime) > length ? length : static_cast<double>(sco.minStudyTime);
  const float denominator = static_cast<float>(std::trunc(span));
  if (denominator > 0) return static_cast<float>(sco.currentPosition) / denominator * 100.0f;
  if (sco.currentPosition > 0) return std::numeric_limits<float>::infinity();
  return std::nullopt;
}

}  // namespace

CoursePlayerService::CoursePlayerService(std::weak_ptr<ServiceDelegate> delegate)
    : BaseService(delegate),
      commonService_(std::make_unique<CommonService>(delegate)),
      courseService_(std::make_unique<CourseService>(delegate)),
      connection_(dbHelper) {}

void CoursePlayerService::saveStudyRecordWithCourse(const Course& course, const Sco& sco,
                                                    double currentStudyTime, double totalTime) {
  if (!course || !sco) return;
  // Standards other than the two screen kinds take the package path, which uses currentStudyTime;
  // the screen kinds use only totalTime.
  inOneTransaction([&] {
    if (course->courseStandard == CourseStandard::kThreeScreen)
      saveThreeScreenStudyRecordWithCourse(course, sco, totalTime);
    else if (course->courseStandard == CourseStandard::kTwoScreen)
      saveTwoScreenStudyRecord(course, sco, totalTime);
    else
      saveOnlinePackageStudyRecord(course, sco, currentStudyTime);
  });
}

void CoursePlayerService::saveStudyRecordOnlyLectureWithCourse(const Course& course, const Sco& sco,
                                                               double currentStudyTime) {
  if (!course) return;
  // Lectures of THREESCREEN courses record nothing: the call returns before any transaction is
  // opened.
  if (course->courseStandard == CourseStandard::kThreeScreen) return;
  inOneTransaction([&] {
    if (course->courseStandard == CourseStandard::kTwoScreen)
      saveTwoScreenStudyRecordOnlyLectureWithCourse(course, sco, currentStudyTime);
    else
      saveOnlinePackageStudyRecordOnlyLectureWithCourse(course, currentStudyTime);
  });
}

// A save's reads and writes share one connection and one commit: each statement on a connection of its
// own, committed alone, cost the player's halt many times the statements' own work.
void CoursePlayerService::inOneTransaction(const std::function<void()>& save) {
  connection_.queueInTransaction([&](VelkDBHelper&, bool&) { save(); });
}

void CoursePlayerService::saveThreeScreenStudyRecordWithCourse(const Course& course, const Sco& sco,
                                                               double totalTime) {
  if (!course || !sco) return;
  ensureUnitRecord(course, sco);
  const float passRate = courseService_->getCorpStudyRate();
  const double length = duration(totalTime) * 1000.0;
  // A zero length gives no rate only at position 0; above it the rate is infinite and the unit completes.
  if (!sco->studyComplete && (length > 0 || sco->currentPosition > 0)) {
    // A 300-second video gives a length of 300000 ms; a position of 240000 then gives a rate of
    // 80, which completes the unit when the corporate pass rate is 80 or less.
    const float rate = length > 0 ? static_cast<float>(sco->currentPosition / length * 100.0)
                                  : std::numeric_limits<float>::infinity();
    // The stored rate only rises: seeking back and saving a lower position leaves the higher rate
    // in place.
    if (rate > sco->studyRate) sco->studyRate = rate;
    if (sco->studyRate >= passRate) completeUnit(course, sco);
  }
  // This is written on every save, completed or not: the reported length replaces the stored one,
  // capped at the largest int.
  sco->totalTime = coursePlayerWholeMillis(length);
  dbHelper->executeUpdate(
      "update sco_study_record set current_position = ?, study_complete = ?, study_rate = ? ,total_time = ? "
      "where sco_id = ? and user_id = ?",
      {pf::Value(sco->currentPosition), pf::Value(pf::Number(sco->studyComplete)), pf::Value(sco->studyRate),
       pf::Value(sco->totalTime), textValue(sco->scoId), textValue(sco->userId)});
}

void CoursePlayerService::saveTwoScreenStudyRecord(const Course& course, const Sco& sco, double totalTime) {
  if (!course || !sco) return;
  ensureUnitRecord(course, sco);
  const double length = duration(totalTime) * 1000.0;
  if (!sco->studyComplete) {
    // A nullopt rate (a zero span at position 0) leaves the rate and the completion untouched, but
    // the position and the length are still written below.
    if (const std::optional<float> rate = twoScreenRate(*sco, length)) {
      if (*rate > sco->studyRate) sco->studyRate = *rate;
      // Completion compares this stretch's rate, not the kept maximum, against 99.8. With a span
      // of 45000, a position of 44910 completes the unit and 44900 does not.
      if (static_cast<double>(*rate) >= kTwoScreenCompleteRate) completeUnit(course, sco);
    }
  }
  sco->totalTime = coursePlayerWholeMillis(length);
  dbHelper->executeUpdate(
      "update sco_study_record set current_position = ?, study_complete = ?, study_rate = ?, total_time = ? "
      "where sco_id = ? and user_id = ?",
      {pf::Value(sco->currentPosition), pf::Value(pf::Number(sco->studyComplete)), pf::Value(sco->studyRate),
       pf::Value(sco->totalTime), textValue(sco->scoId), textValue(sco->userId)});
}

void CoursePlayerService::saveOnlinePackageStudyRecord(const Course& course, const Sco& sco,
                                                       double currentStudyTime) {
  if (!course || !sco) return;
  ensureUnitRecord(course, sco);
  addStudyTime(course, currentStudyTime);
  dbHelper->executeUpdate("update sco_study_record set current_position = ? where sco_id = ? and user_id = ?",
                          {pf::Value(sco->currentPosition), textValue(sco->scoId), textValue(sco->userId)});
  writeCourseRateAndTime(course, sco);
}

void CoursePlayerService::saveTwoScreenStudyRecordOnlyLectureWithCourse(const Course& course, const Sco& sco,
                                                                        double currentStudyTime) {
  // A completed unit returns before any write, so reading it again changes neither its row nor the
  // course.
  if (!course || !sco || sco->studyComplete) return;
  ensureUnitRecord(course, sco);
  if (sco->minStudyTime <= 0) {
    completeUnit(course, sco);
  } else {
    // Reading time adds to the rate: at a rate of 40 with minStudyTime 60000, 30 seconds adds
    // 30000*100/60000 = 50, so 90 is stored. Another 30 seconds gives 140, which completes the
    // unit at 100.
    const float rate = static_cast<float>(sco->studyRate + duration(currentStudyTime) * 1000.0 * 100.0 /
                                                               static_cast<double>(sco->minStudyTime));
    if (rate >= 100.0f)
      completeUnit(course, sco);
    else
      sco->studyRate = rate;
  }
  dbHelper->executeUpdate(
      "update sco_study_record set study_rate = ?, study_complete = ? where sco_id = ? and user_id = ?",
      {pf::Value(sco->studyRate), pf::Value(pf::Number(sco->studyComplete)), textValue(sco->scoId),
       textValue(sco->userId)});
}

void CoursePlayerService::saveOnlinePackageStudyRecordOnlyLectureWithCourse(const Course& course,
                                                                            double currentStudyTime) {
  if (!course) return;
  // The course row is written only while the course was below 100, so time read after completion
  // is neither added nor stored.
  if (addStudyTime(course, currentStudyTime)) writeCourseRateAndTime(course, nullptr);
}

void CoursePlayerService::updateCourseStudyRateWithCourseViewInfo(const Course& course) {
  if (!course) return;
  std::size_t units = 0;
  std::size_t completed = 0;
  for (const auto& unit : course->scoInfoList) {
    if (!unit || unit->isChapter) continue;
    ++units;
    if (unit->studyComplete) ++completed;
  }
  // With no countable units the rate keeps its previous value but is still written. Otherwise 3
  // completed of 4 units gives 75, capped at 100.
  if (units > 0)
    course->studyRate = std::min(100.0f, static_cast<float>(completed) / static_cast<float>(units) * 100.0f);
  courseService_->updateCourseReminder();
  dbHelper->executeUpdate(
      "update course_study_record set study_rate = ? where course_id = ? and user_id = ?",
      {pf::Value(course->studyRate), textValue(course->id), textValue(learnerOf(course, nullptr))});
}

std::size_t CoursePlayerService::completeScoCountWithScoLists(const std::vector<Sco>& scos) {
  // Null entries are skipped rather than counted.
  return static_cast<std::size_t>(
      std::count_if(scos.begin(), scos.end(), [](const Sco& sco) { return sco && sco->studyComplete; }));
}

std::optional<std::string> CoursePlayerService::learnerOf(const Course& course, const Sco& sco) {
  // Each level is taken only when it has an id: a unit without a userId falls back to the
  // course's, then to the signed-in user, which may also be absent.
  if (sco && sco->userId) return sco->userId;
  if (course && course->userId) return course->userId;
  return commonService_->getCurrentUserId();
}

void CoursePlayerService::ensureUnitRecord(const Course& course, const Sco& sco) {
  // The chosen learner is stored on the unit itself, so the later UPDATE binds that id. Without a
  // learner or a unit id no row is made, and an UPDATE bound with NULL matches no row.
  sco->userId = learnerOf(course, sco);
  if (!sco->userId || !sco->scoId) return;
  const auto rowsOfUnit = [&](VelkDBHelper& db) {
    return db
        .queryForSingleResult(TypeCode::Int,
                              "select count(*) from sco_study_record where sco_id = ? and user_id = ?",
                              {*sco->scoId, *sco->userId})
        .intValue();
  };
  // The count outside the transaction avoids taking the write lock when the row already exists.
  if (rowsOfUnit(*dbHelper) > 0) return;
  // Counted again under the write lock: a sync may be inserting the server's row of the unit.
  dbHelper->queueInTransaction([&](VelkDBHelper& db, bool&) {
    if (rowsOfUnit(db) > 0) return;
    auto record = std::make_shared<ScoStudyRecord>();
    record->sid = CommonUtil::createNewUUID();
    record->scoId = sco->scoId;
    // The course's id serves when the unit carries no course id of its own.
    record->courseId = sco->courseId ? sco->courseId : course->id;
    record->userId = sco->userId;
    db.insertObject(record);
  });
}

void CoursePlayerService::completeUnit(const Course& course, const Sco& sco) {
  sco->studyComplete = true;
  sco->studyRate = 100.0f;
  // The players pass the list's own element; a copy of it counts the same.
  for (const auto& unit : course->scoInfoList)
    if (unit && unit != sco && unit->scoId == sco->scoId) {
      unit->studyComplete = true;
      unit->studyRate = 100.0f;
    }
  // The badge is recounted as the unit completes and again with the course's rate: once per unit
  // completed, never on a save that completes nothing.
  courseService_->updateCourseReminder();
  updateCourseStudyRateWithCourseViewInfo(course);
}

bool CoursePlayerService::addStudyTime(const Course& course, double seconds) {
  // Once the course is at 100 nothing changes, study time included, and false tells the caller to
  // skip the write.
  if (course->studyRate >= 100.0f) return false;
  const double studied = duration(seconds) * 1000.0;
  if (course->minStudyTime > 0) {
    // Times are in milliseconds: 60 seconds against a 600000 minimum adds 10, so a course at 35
    // reaches 45; a sum of 100 or more is pinned to 100.
    const float rate = static_cast<float>(studied / course->minStudyTime * 100.0 + course->studyRate);
    if (rate >= 100.0f) {
      course->studyRate = 100.0f;
      courseService_->updateCourseReminder();
    } else {
      course->studyRate = rate;
    }
  } else {
    // Without a minimum, any save completes the course, even one of a zero-length stretch.
    course->studyRate = 100.0f;
    courseService_->updateCourseReminder();
  }
  // Time accumulates in milliseconds, including the stretch that raised the rate to 100.
  course->studyTime = static_cast<float>(studied + course->studyTime);
  return true;
}

void CoursePlayerService::writeCourseRateAndTime(const Course& course, const Sco& sco) {
  // The row's learner comes from learnerOf, so a package save without a unit falls back to the
  // course's learner or the signed-in user.
  dbHelper->executeUpdate(
      "update course_study_record set study_rate = ?, study_time = ? where course_id = ? and user_id = ?",
      {pf::Value(course->studyRate), pf::Value(course->studyTime), textValue(course->id),
       textValue(learnerOf(course, sco))});
}

}  // namespace app
