#pragma once
// What the catalogue in the store says about the learner's downloads: the courses the learner studies,
// their units (found by id: every finished transfer names its unit) and the study records of the units
// the learner has download records of. Loaded anew on request; main queue only.

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/Namespace.h"
#include "app/model/cms/CourseInfo.h"
#include "app/model/cms/CourseSco.h"
#include "app/model/cms/ScoStudyRecord.h"
#include "core/db/VelkDBHelper.h"

namespace app {

class DownloadCatalogue {
 public:
  using Text = std::optional<std::string>;

  explicit DownloadCatalogue(std::shared_ptr<VelkDBHelper> db) : db_(std::move(db)) {}

  void loadCourses(const Text& learner);
  void loadUnits(const Text& learner);
  // Keeps the previous list when the learner has no matching rows.
  void loadStudyRecords(const Text& learner);
  void clear();

  // Empty until loaded.
  std::vector<std::shared_ptr<CourseInfo>> courses() const;
  std::vector<std::shared_ptr<CourseSco>> units() const;
  std::vector<std::shared_ptr<ScoStudyRecord>> studyRecords() const;
  std::shared_ptr<CourseInfo> course(const std::string& courseId) const;
  std::shared_ptr<CourseSco> unit(const std::string& scoId) const;
  std::shared_ptr<ScoStudyRecord> studyRecordOf(const std::string& scoId) const;

  // The course's units the learner has finished, by show order.
  std::vector<std::shared_ptr<CourseSco>> finishedUnitsOf(const std::string& courseId,
                                                          const Text& learner) const;
  // The name the catalogue gives the unit in the store; empty when none.
  std::string storedName(const Text& scoId) const { return storedNameOfUnit(*db_, scoId); }
  static std::string storedNameOfUnit(VelkDBHelper& db, const Text& scoId);

 private:
  const std::shared_ptr<VelkDBHelper> db_;
  std::optional<std::vector<std::shared_ptr<CourseInfo>>> courses_;
  std::optional<std::vector<std::shared_ptr<CourseSco>>> units_;
  // The first of units_ for each unit.
  std::unordered_map<std::string, std::shared_ptr<CourseSco>> unitById_;
  std::optional<std::vector<std::shared_ptr<ScoStudyRecord>>> studyRecords_;
};

}  // namespace app
