/*
 * Removes downloads in three ways: selected units, the finished units of selected courses, and the
 * finished units of given courses. Each way works on the records, queue, downloaded-course
 * summaries and notices that the service hands in. A unit's transfer is paused and dropped from
 * the queue before its files are deleted. The record then leaves the in-memory list and its
 * finishing entry is forgotten. Table rows are deleted in one call after each loop, and the course
 * summaries are rebuilt or refreshed last.
 */
#include "app/service/cms/DownloadRemoval.h"

#include "app/model/cms/CourseDownloadInfo.h"

namespace app {

void DownloadRemoval::removeUnits(const Items& items, const Text& learner) {
  DownloadRecords::Records removed;
  bool removedComplete = false;
  for (const auto& item : items) {
    if (!item || !item->selected) continue;
    const pf::ObjectPtr value = item->value.object();
    const Text scoId = value ? DownloadRecords::unitText(*value, "scoId") : std::nullopt;
    const Record record = records_.first(scoId);
    if (!record) continue;
    // A pause is asked only for a unit listed as downloading whose state is still waiting or
    // downloading.
    if (records_.isDownloading(record->scoId) && (record->downloadState == DownloadInfo::kWaiting ||
                                                  record->downloadState == DownloadInfo::kDownloading)) {
      queue_.pause(scoId);
    }
    // Stopped before its files go, so that no transfer writes or moves one afterwards.
    queue_.remove(*record);
    records_.deleteFilesOf(scoId);
    // The closing rebuild of the courses runs only if at least one removed record was complete.
    // Removing unfinished units alone skips it.
    removedComplete = removedComplete || record->isComplete();
    removed.push_back(record);
    records_.remove(record);
    queue_.forgetFinishing(record->sid);
    notices_.notify([scoId](DownloadDelegate& observer) {
      observer.downloadHasBeenRemovedRequest(nullptr, scoId, 0, nullptr);
    });
  }
  // Rows of every collected record go in one call. The queue then picks, from the remaining list,
  // the rows still to store.
  records_.deleteAll(removed);
  records_.storeAll(queue_.rowsToStore(records_.all()));
  if (removedComplete) courses_.rebuild(learner);
}

void DownloadRemoval::removeCourses(const Items& items, const Text& learner) {
  for (const auto& item : items) {
    if (!item || !item->selected) continue;
    const auto summary = item->value.objectAs<CourseDownloadInfo>();
    if (!summary || !summary->courseInfo) continue;
    // Only the course's complete records are taken, so its unfinished downloads stay listed and
    // keep running.
    const DownloadRecords::Records records = records_.completeOfCourse(summary->courseInfo->id);
    for (const Record& record : records) {
      records_.deleteFilesOf(record->scoId);
      dropUnit(record);
    }
    records_.deleteAll(records);
  }
  // Rebuilt and told once for all the selected courses, even when none was selected. The notice
  // names no unit.
  courses_.rebuild(learner);
  notices_.notify([](DownloadDelegate& observer) {
    observer.downloadHasBeenRemovedRequest(nullptr, std::nullopt, 0, nullptr);
  });
}

void DownloadRemoval::removeFinishedOf(const std::vector<std::shared_ptr<CourseInfo>>& courses,
                                       const Text& learner) {
  for (const auto& course : courses) {
    if (!course) continue;
    const DownloadRecords::Records records = records_.completeOfCourse(course->id);
    // Unlike removeCourses, records stay in the list and their finishing entries stay. Only files
    // and rows go, and each course is refreshed on its own.
    for (const Record& record : records) records_.deleteFilesOf(record->scoId);
    records_.deleteAll(records);
    courses_.refresh(course->id, learner);
  }
}

void DownloadRemoval::dropUnit(const Record& record) {
  records_.dropUnit(record);
  queue_.forgetFinishing(record->sid);
}

}  // namespace app
