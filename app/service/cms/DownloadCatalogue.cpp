/*
 * Holds one learner's courses, units and the study records of downloaded units, read from the
 * store, and answers lookups from those copies. The load methods fill optional caches. The
 * accessors return empty lists while a cache is unloaded, and clear drops every cache.
 * finishedUnitsOf and storedNameOfUnit skip the caches and query the store on each call.
 */
#include "app/service/cms/DownloadCatalogue.h"

#include <algorithm>

#include "app/model/cms/ScoDownloadInfo.h"
#include "app/service/cmn/ValueLists.h"

namespace app {

void DownloadCatalogue::loadCourses(const Text& learner) {
  courses_ = objectsOf<CourseInfo>(
      db_->queryForList(CourseInfo::kClassName,
                        "select ci.* from course_info as ci inner join course_study_record as csr "
                        "where ci.id = csr.course_id and csr.user_id = ?",
                        {textValue(learner)}));
}

void DownloadCatalogue::loadUnits(const Text& learner) {
  units_ = objectsOf<CourseSco>(
      db_->queryForList(CourseSco::kClassName,
                        "select cs.* from course_sco as cs inner join course_info as ci inner join "
                        "course_study_record as csr "
                        "where ci.id = csr.course_id and ci.id = cs.course_id and csr.user_id = ?",
                        {textValue(learner)}));
  // Rebuilt on each load so unit() agrees with units_. With duplicate sco ids, emplace keeps the
  // first unit read and ignores the later ones.
  unitById_.clear();
  for (const auto& unit : *units_) {
    if (unit->scoId) unitById_.emplace(*unit->scoId, unit);
  }
}

void DownloadCatalogue::loadStudyRecords(const Text& learner) {
  auto records = objectsOf<ScoStudyRecord>(db_->queryForList(
      ScoStudyRecord::kClassName,
      std::string("select ssr.* from sco_study_record as ssr inner join ") + downloadTableName +
          " as sdi where ssr.sco_id = sdi.sco_id and sdi.user_id = ? and sdi.user_id = ssr.user_id",
      {textValue(learner)}));
  // A load that reads no rows keeps the records already held. Only a first load with no rows sets
  // an empty list, and studyRecordOf treats that the same as no match.
  if (!records.empty()) {
    studyRecords_ = std::move(records);
  } else if (!studyRecords_) {
    studyRecords_.emplace();
  }
}

// After this, course, unit and studyRecordOf return null until the matching load runs again.
void DownloadCatalogue::clear() {
  courses_.reset();
  units_.reset();
  unitById_.clear();
  studyRecords_.reset();
}

std::vector<std::shared_ptr<CourseInfo>> DownloadCatalogue::courses() const {
  return courses_.value_or(std::vector<std::shared_ptr<CourseInfo>>{});
}

std::vector<std::shared_ptr<CourseSco>> DownloadCatalogue::units() const {
  return units_.value_or(std::vector<std::shared_ptr<CourseSco>>{});
}

std::vector<std::shared_ptr<ScoStudyRecord>> DownloadCatalogue::studyRecords() const {
  return studyRecords_.value_or(std::vector<std::shared_ptr<ScoStudyRecord>>{});
}

// A linear search returning the first course with this id. Before loadCourses it returns null.
std::shared_ptr<CourseInfo> DownloadCatalogue::course(const std::string& courseId) const {
  if (!courses_) return nullptr;
  const auto found = std::find_if(courses_->begin(), courses_->end(),
                                  [&](const auto& course) { return course->id == courseId; });
  return found == courses_->end() ? nullptr : *found;
}

std::shared_ptr<CourseSco> DownloadCatalogue::unit(const std::string& scoId) const {
  const auto found = unitById_.find(scoId);
  return found == unitById_.end() ? nullptr : found->second;
}

// A linear search returning the first record of the unit. It only finds units that have a row in
// the download table for the loaded learner.
std::shared_ptr<ScoStudyRecord> DownloadCatalogue::studyRecordOf(const std::string& scoId) const {
  if (!studyRecords_) return nullptr;
  const auto found = std::find_if(studyRecords_->begin(), studyRecords_->end(),
                                  [&](const auto& record) { return record->scoId == scoId; });
  return found == studyRecords_->end() ? nullptr : *found;
}

std::vector<std::shared_ptr<CourseSco>> DownloadCatalogue::finishedUnitsOf(const std::string& courseId,
                                                                           const Text& learner) const {
  auto units = objectsOf<CourseSco>(
      db_->queryForList(CourseSco::kClassName,
                        std::string("select cs.* from course_sco as cs inner join ") + downloadTableName +
                            " as sd where cs.sco_id = sd.sco_id and sd.download_state = 3 and "
                            "cs.course_id = ? and sd.user_id = ?",
                        {pf::Value(courseId), textValue(learner)}));
  // showOrder is compared as a number, so "2" sorts before "10", where a text sort would put it
  // after. The stable sort keeps the store's order for units with equal values.
  std::stable_sort(units.begin(), units.end(), [](const auto& a, const auto& b) {
    return pf::Value(a->showOrder.value_or("")).floatValue() <
           pf::Value(b->showOrder.value_or("")).floatValue();
  });
  return units;
}

std::string DownloadCatalogue::storedNameOfUnit(VelkDBHelper& db, const Text& scoId) {
  // A null id returns an empty name without querying. An unknown unit also gets an empty name, and
  // with several rows the first one wins.
  if (!scoId) return {};
  const std::vector<std::string> names = textsOf(
      db.queryForList("NSString", "select sco_name from course_sco where sco_id = ?", {textValue(scoId)}));
  return names.empty() ? std::string() : names.front();
}

}  // namespace app
