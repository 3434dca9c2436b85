#pragma once
// The stand-in's study records: which courses each user holds and how far he got, course by course
// and unit by unit, seeded from the catalogue. Selecting adds a record with a unit record for every
// unit, giving up removes a course the user selected himself, and a sync takes the device's progress
// wherever it is ahead of the server's. Records are rendered as CourseStudyRecord reads them.
//
// Thread rules: every member works from any thread (handlers run one per connection).

#include <functional>
#include <istream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/devserver/demo/CourseCatalogue.h"

namespace devserver {

class CourseRecords {
 public:
  // Each user's records, oldest selection first.
  using Held = std::map<std::string, std::vector<nlohmann::json>>;

  // The records the catalogue seeds, made once for servers that each start from a copy.
  static Held seeded(const CourseCatalogue& catalogue);

  // clock: seconds since 1970. Starts from the catalogue's seeds, or from a copy of them made earlier.
  CourseRecords(const CourseCatalogue& catalogue, std::function<double()> clock);
  CourseRecords(const CourseCatalogue& catalogue, Held start, std::function<double()> clock);

  // The user's records with their unit records, oldest selection first.
  nlohmann::json recordsOf(const std::string& userId) const;
  std::vector<std::string> courseIdsOf(const std::string& userId) const;
  // Records whose last study lies within the bounds (milliseconds, either may be open).
  nlohmann::json recordsStudiedBetween(const std::string& userId, std::optional<long long> from,
                                       std::optional<long long> to) const;
  // Records not yet at 100 percent.
  int unfinishedCount(const std::string& userId) const;

  // The user's record of the course, made when he has none; nullopt for a course not in the catalogue.
  std::optional<nlohmann::json> select(const std::string& userId, const std::string& courseId);
  // Only a course the user selected himself can be given up.
  bool remove(const std::string& userId, const std::string& courseId);
  // Takes the progress of the device's records where it is ahead, read from the text of their list a
  // record at a time, and answers the user's records as JSON text; nullopt with *problem for text
  // that is no JSON (the records before the fault are taken).
  std::optional<std::string> merge(const std::string& userId, std::istream& clientRecords, std::string* problem);

 private:
  nlohmann::json* find(const std::string& userId, const std::string& courseId);
  // The user's records as recordsOf answers them, written straight from what is held.
  std::string recordsText(const std::string& userId) const;
  long long nowMillis() const;

  const CourseCatalogue& catalogue_;
  const std::function<double()> clock_;
  mutable std::mutex mutex_;
  Held records_;
};

}  // namespace devserver
