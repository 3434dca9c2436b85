#pragma once
// The courses where the learner has finished units, each with its summary (the course, the learner's
// study record, how many units are downloaded of how many), in the order the table lists them. Rebuilt
// whole on request, or brought in step one course at a time after one of its units changed. Main queue
// only; summaryOf reads through any store.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Namespace.h"
#include "app/model/cms/CourseDownloadInfo.h"
#include "core/db/VelkDBHelper.h"

namespace app {

class DownloadedCourses {
 public:
  using CourseId = std::optional<std::string>;
  using Learner = std::optional<std::string>;
  using Summary = std::shared_ptr<CourseDownloadInfo>;

  explicit DownloadedCourses(std::shared_ptr<VelkDBHelper> db) : db_(std::move(db)) {}

  const std::vector<Summary>& list() const { return courses_; }
  void rebuild(const Learner& learner);
  // The course's entry as a rebuild would leave it, without asking about the other courses.
  void refresh(const CourseId& courseId, const Learner& learner);
  // Lists, replaces or drops the course's entry by its summary.
  void show(const CourseId& courseId, Summary summary);
  void clear();

  static Summary summaryOf(VelkDBHelper& db, const CourseId& courseId, const Learner& learner);

 private:
  const std::shared_ptr<VelkDBHelper> db_;
  std::vector<Summary> courses_;
  // The course id of each entry of courses_, in the same order.
  std::vector<CourseId> ids_;
};

}  // namespace app
