/*
 * Condenses sent study records into per-course numbers, with each course's units in a vector
 * sorted by id hash; add merges a record into its course and unit finds a unit by binary search.
 */
#include "app/service/cms/SentStudyProgress.h"

#include <algorithm>
#include <functional>

namespace app {

namespace {

std::uint64_t sentUnitIdHash(const std::string& scoId) {
  return std::hash<std::string>{}(scoId);
}

}  // namespace

const SentStudyProgress::Unit* SentStudyProgress::Course::unit(const std::string& scoId) const {
  const std::uint64_t hash = sentUnitIdHash(scoId);
  // lower_bound relies on units staying sorted by idHash, which add restores after every merge.
  const auto found = std::lower_bound(units.begin(), units.end(), hash,
                                      [](const Unit& unit, std::uint64_t id) { return unit.idHash < id; });
  return found != units.end() && found->idHash == hash ? &*found : nullptr;
}

void SentStudyProgress::add(const CourseStudyRecord& record) {
  // Checked before courses_[...], which would otherwise create an empty course.
  if (!record.courseId) return;
  Course& course = courses_[*record.courseId];
  // The old count comes out and the merged count goes back in, so 3 units held plus 2 sent, one id
  // repeated, leave 4.
  unitCount_ -= course.units.size();
  // A course sent twice takes the later record's values and the units of both.
  course.studyRate = record.studyRate;
  course.studyTime = record.studyTime;
  course.units.reserve(course.units.size() + record.scoStudyRecordList.size());
  for (const auto& unit : record.scoStudyRecordList) {
    if (!unit->scoId) continue;
    course.units.push_back(
        Unit{sentUnitIdHash(*unit->scoId), unit->currentPosition, unit->studyRate, unit->studyComplete});
  }
  // A unit sent twice keeps its last values, as a map by id would.
  std::stable_sort(course.units.begin(), course.units.end(),
                   [](const Unit& a, const Unit& b) { return a.idHash < b.idHash; });
  // Stable sort leaves the later of equal hashes behind the earlier one, and unique over the
  // reversed vector keeps that later one at the back. For example, [A old, A new, B] ends as [A
  // new, B] once the front is erased.
  const auto last = std::unique(course.units.rbegin(), course.units.rend(),
                                [](const Unit& a, const Unit& b) { return a.idHash == b.idHash; });
  course.units.erase(course.units.begin(), last.base());
  unitCount_ += course.units.size();
}

const SentStudyProgress::Course* SentStudyProgress::course(const std::string& courseId) const {
  const auto found = courses_.find(courseId);
  return found == courses_.end() ? nullptr : &found->second;
}

}  // namespace app
