#include "app/service/cms/DownloadedCourses.h"

#include <algorithm>

#include "app/model/cms/ScoDownloadInfo.h"
#include "app/service/cmn/ValueLists.h"
#include "core/reflect/TypeCode.h"

namespace app {

void DownloadedCourses::rebuild(const Learner& learner) {
  std::vector<Summary> courses;
  std::vector<CourseId> ids;
  // One connection for the whole rebuild: it runs after every finished transfer, with four queries a
  // course.
  db_->queueInDatabase([&](VelkDBHelper&) {
    const std::vector<std::string> courseIds = textsOf(db_->queryForList(
        "NSString",
        // Each course once as the table lists it, without joining every finished record to every unit
        // of its course: that grew with records times units and ran after every finished transfer.
        std::string("select distinct sdi.course_id from ") + downloadTableName +
            " as sdi where sdi.download_state = 3 and sdi.user_id = ? "
            "and exists (select 1 from course_sco as cs where cs.course_id = sdi.course_id)",
        {textValue(learner)}));
    for (const std::string& courseId : courseIds) {
      if (auto summary = summaryOf(*db_, courseId, learner)) {
        courses.push_back(std::move(summary));
        ids.emplace_back(courseId);
      }
    }
  });
  courses_ = std::move(courses);
  ids_ = std::move(ids);
}

void DownloadedCourses::refresh(const CourseId& courseId, const Learner& learner) {
  if (courseId) show(courseId, summaryOf(*db_, courseId, learner));
}

void DownloadedCourses::show(const CourseId& courseId, Summary summary) {
  // A rebuild lists a course with a finished unit of the learner and units in the catalogue.
  const bool listed = summary->downloadChapterCount > 0 && summary->totalCount > 0;
  const auto place = std::find(ids_.begin(), ids_.end(), courseId);
  const auto index = place - ids_.begin();
  if (place == ids_.end()) {
    if (!listed) return;
    courses_.push_back(std::move(summary));
    ids_.push_back(courseId);
  } else if (listed) {
    courses_[index] = std::move(summary);
  } else {
    courses_.erase(courses_.begin() + index);
    ids_.erase(place);
  }
}

void DownloadedCourses::clear() {
  courses_.clear();
  ids_.clear();
}

DownloadedCourses::Summary DownloadedCourses::summaryOf(VelkDBHelper& db, const CourseId& courseId,
                                                        const Learner& learner) {
  auto summary = std::make_shared<CourseDownloadInfo>();
  summary->courseInfo = db.queryForObject(CourseInfo::kClassName, "select * from course_info where id = ?",
                                          {textValue(courseId)})
                            .objectAs<CourseInfo>();
  summary->studyRecord =
      db.queryForObject(CourseStudyRecord::kClassName,
                        "select * from course_study_record where course_id = ? and user_id = ?",
                        {textValue(courseId), textValue(learner)})
          .objectAs<CourseStudyRecord>();
  summary->downloadChapterCount =
      db.queryForSingleResult(TypeCode::Number,
                              std::string("select count(course_id) from ") + downloadTableName +
                                  " where download_state = 3 and user_id = ? and course_id = ?",
                              {textValue(learner), textValue(courseId)})
          .intValue();
  summary->totalCount =
      db.queryForSingleResult(TypeCode::Number, "select count(course_id) from course_sco where course_id = ?",
                              {textValue(courseId)})
          .intValue();
  return summary;
}

}  // namespace app
