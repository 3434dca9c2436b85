#pragma once
// Removes the learner's downloads: a unit's transfer stops before its files go, so that no transfer
// writes or moves one afterwards; files go when no other learner's record holds them; rows are
// deleted, the downloaded courses brought in step and the observer told. Each operation runs inside a
// writeNow of the record writer, on the main queue.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Namespace.h"
#include "app/model/cmn/SelectedObject.h"
#include "app/model/cms/CourseInfo.h"
#include "app/service/cms/DownloadNotices.h"
#include "app/service/cms/DownloadQueue.h"
#include "app/service/cms/DownloadRecords.h"
#include "app/service/cms/DownloadedCourses.h"

namespace app {

class DownloadRemoval {
 public:
  using Items = std::vector<std::shared_ptr<SelectedObject>>;
  using Record = DownloadRecords::Record;
  using Text = DownloadRecords::Text;

  // The parts it works on are the service's.
  DownloadRemoval(DownloadRecords& records, DownloadQueue& queue, const DownloadNotices& notices,
                  DownloadedCourses& courses)
      : records_(records), queue_(queue), notices_(notices), courses_(courses) {}

  // The selected units' downloads (items whose value answers "scoId"), each told to the observer.
  void removeUnits(const Items& items, const Text& learner);
  // The finished downloads of the selected courses (values are CourseDownloadInfo), told once.
  void removeCourses(const Items& items, const Text& learner);
  // The finished downloads of the courses, from disk and table; the lists of records keep them.
  void removeFinishedOf(const std::vector<std::shared_ptr<CourseInfo>>& courses, const Text& learner);

 private:
  // Drops every record of the record's unit from the records' list of all.
  void dropUnit(const Record& record);

  DownloadRecords& records_;
  DownloadQueue& queue_;
  const DownloadNotices& notices_;
  DownloadedCourses& courses_;
};

}  // namespace app
