#pragma once
// What the device sent of its study records in a sync, kept as the few numbers the sync's guard
// compares (a course's rate and time, each unit's position, completion and rate), so a sync of
// 50,000 courses guards the players' writes without holding the records it sent: about 24 bytes a
// unit. Units are found within their course by a 64-bit hash of their id.
//
// Thread rules: one owner, on the sync's thread.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/Namespace.h"
#include "app/model/cms/CourseStudyRecord.h"

namespace app {

class SentStudyProgress {
 public:
  struct Unit {
    std::uint64_t idHash = 0;
    int currentPosition = 0;
    float studyRate = 0;
    bool studyComplete = false;
  };
  struct Course {
    float studyRate = 0;
    float studyTime = 0;
    // By idHash.
    std::vector<Unit> units;

    // The unit of that id as it was sent; null when the course was sent without it.
    const Unit* unit(const std::string& scoId) const;
  };

  // A record and its units as they are sent; one without a course id is not guarded.
  void add(const CourseStudyRecord& record);
  // The course as it was sent; null when it was not.
  const Course* course(const std::string& courseId) const;
  std::size_t unitCount() const { return unitCount_; }

 private:
  std::unordered_map<std::string, Course> courses_;
  std::size_t unitCount_ = 0;
};

}  // namespace app
