/*
 * Holds each user's study records in memory: one JSON record per chosen course, each with unit
 * records. They start from the catalogue's record seeds, and callers select, remove, read and
 * merge them with the records a device sends. Each method that reads or changes records_ locks
 * mutex_, either itself or through recordsOf. find and nowMillis expect the caller to hold that
 * lock. newRecord builds unit records from unitsJson, so they follow the catalogue's order.
 * Merging only raises numbers and sets completion; it never lowers or clears them.
 */
#include "tools/devserver/demo/CourseRecords.h"

#include <algorithm>
#include <unordered_map>

#include "tools/devserver/demo/DemoJson.h"
#include "tools/devserver/open/JsonElements.h"

namespace devserver {

namespace {

using nlohmann::json;

// A missing key or a non-number reads as 0.
double number(const json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_number() ? it->get<double>() : 0.0;
}

// The larger of the two values of a key; the server's when the device has none.
void keepLarger(json& mine, const json& theirs, const char* key) {
  const auto it = theirs.find(key);
  if (it == theirs.end() || !it->is_number()) return;
  // If mine holds 40, theirs 60 gives 60 and theirs 30 leaves 40. If mine has no value, theirs is
  // taken. A non-numeric value in theirs is ignored.
  if (!mine.contains(key) || number(mine, key) < it->get<double>()) mine[key] = *it;
}

void mergeUnit(json& unit, const json& clientUnit) {
  for (const char* key : {"currentPosition", "studyRate", "totalTime", "lastStudyTime"})
    keepLarger(unit, clientUnit, key);
  // Completion can be set here but never cleared.
  if (clientUnit.value("studyComplete", false)) unit["studyComplete"] = true;
}

json newRecord(const CourseCatalogue& catalogue, const std::string& userId, const json& course, const json& seed) {
  const std::string courseId = demo_json::text(course, "id");
  const double rate = number(seed, "studyRate");
  // A score is granted only when the seeded rate reaches 100, and it is then the course's own
  // score.
  json record{{"courseId", courseId},
              {"userId", userId},
              {"courseName", demo_json::text(course, "courseTitle")},
              {"studyRate", rate},
              {"score", rate >= 100.0 ? number(course, "score") : 0.0},
              {"minStudyTime", number(course, "minStudyTime")},
              {"studyTime", number(seed, "studyTime")},
              {"courseStudyType", seed.value("courseStudyType", "SELECTIVE")},
              {"obtainedWay", seed.value("obtainedWay", "SELF")}};
  for (const char* date : {"lastStudyTime", "lastModifyTime"}) {
    if (seed.contains(date)) record[date] = seed.at(date);
  }
  json units = json::array();
  // An empty host is enough here: only ids and flags are read, and the URLs are dropped.
  for (const json& unit : catalogue.unitsJson(course, "")) {
    const std::string scoId = demo_json::text(unit, "scoId");
    // Headings have nothing to study, so they count as done from the start.
    const bool chapter = unit.value("isChapter", false);
    json unitRecord{{"scoId", scoId},
                    {"courseId", courseId},
                    {"userId", userId},
                    {"currentPosition", 0},
                    {"studyComplete", chapter},
                    {"totalTime", catalogue.videoSeconds(scoId).value_or(0) * 1000},
                    {"studyRate", chapter ? 100.0 : 0.0}};
    // Seeded fields overwrite the defaults above. Several seeded entries for the same unit apply
    // in order, so the last one wins.
    for (const json& seeded : seed.value("units", json::array())) {
      if (demo_json::text(seeded, "scoId") == scoId) unitRecord.update(seeded);
    }
    units.push_back(std::move(unitRecord));
  }
  record["scoStudyRecordList"] = std::move(units);
  return record;
}

}  // namespace

CourseRecords::Held CourseRecords::seeded(const CourseCatalogue& catalogue) {
  Held records;
  for (const json& seed : catalogue.recordSeeds()) {
    const json* course = catalogue.course(demo_json::text(seed, "courseId"));
    // A seed naming an unknown course is skipped. Each user's records keep the seeds' order.
    if (course) records[demo_json::text(seed, "userId")].push_back(newRecord(catalogue, demo_json::text(seed, "userId"), *course, seed));
  }
  return records;
}

CourseRecords::CourseRecords(const CourseCatalogue& catalogue, std::function<double()> clock)
    : CourseRecords(catalogue, seeded(catalogue), std::move(clock)) {}

CourseRecords::CourseRecords(const CourseCatalogue& catalogue, Held start, std::function<double()> clock)
    : catalogue_(catalogue), clock_(std::move(clock)), records_(std::move(start)) {}

json CourseRecords::recordsOf(const std::string& userId) const {
  std::lock_guard lock(mutex_);
  const auto it = records_.find(userId);
  // The user's records are copied into a JSON array while the lock is held.
  return it == records_.end() ? json::array() : json(it->second);
}

std::vector<std::string> CourseRecords::courseIdsOf(const std::string& userId) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> ids;
  const auto it = records_.find(userId);
  if (it == records_.end()) return ids;
  for (const json& record : it->second) ids.push_back(demo_json::text(record, "courseId"));
  return ids;
}

// Without a copy of the records first: 50,000 courses hold a million unit records.
std::string CourseRecords::recordsText(const std::string& userId) const {
  std::lock_guard lock(mutex_);
  const auto it = records_.find(userId);
  if (it == records_.end()) return "[]";
  std::string text = "[";
  for (const json& record : it->second) {
    // A comma goes before each record after the first: once a record has been appended, text is
    // longer than "[".
    if (text.size() > 1) text += ',';
    text += record.dump();
  }
  return text + "]";
}

json CourseRecords::recordsStudiedBetween(const std::string& userId, std::optional<long long> from,
                                          std::optional<long long> to) const {
  json found = json::array();
  for (const json& record : recordsOf(userId)) {
    if (!record.contains("lastStudyTime")) continue;
    // Records never studied are left out. Both bounds are inclusive, and a missing bound leaves
    // that side open.
    const auto studied = record.at("lastStudyTime").get<long long>();
    if ((!from || studied >= *from) && (!to || studied <= *to)) found.push_back(record);
  }
  return found;
}

int CourseRecords::unfinishedCount(const std::string& userId) const {
  const json records = recordsOf(userId);
  // A record without a studyRate counts as unfinished, since number reads it as 0.
  return static_cast<int>(std::count_if(records.begin(), records.end(),
                                        [](const json& r) { return number(r, "studyRate") < 100.0; }));
}

std::optional<json> CourseRecords::select(const std::string& userId, const std::string& courseId) {
  // The catalogue is read-only, so it is consulted before taking the lock.
  const json* course = catalogue_.course(courseId);
  if (!course) return std::nullopt;
  std::lock_guard lock(mutex_);
  if (json* held = find(userId, courseId)) {
    (*held)["lastModifyTime"] = nowMillis();
    return *held;
  }
  const json seed{{"courseStudyType", "SELECTIVE"}, {"obtainedWay", "SELF"}, {"lastModifyTime", nowMillis()}};
  records_[userId].push_back(newRecord(catalogue_, userId, *course, seed));
  // records_[userId] creates the user's list on their first selection.
  return records_[userId].back();
}

bool CourseRecords::remove(const std::string& userId, const std::string& courseId) {
  std::lock_guard lock(mutex_);
  json* held = find(userId, courseId);
  // Only courses the user chose themselves can be removed. Others, such as seeded ones with a
  // different obtainedWay, stay and false is returned.
  if (!held || demo_json::text(*held, "obtainedWay") != "SELF") return false;
  auto& records = records_[userId];
  // held points into this vector, so its offset from data() is the index of the record to erase.
  records.erase(records.begin() + (held - records.data()));
  return true;
}

std::optional<std::string> CourseRecords::merge(const std::string& userId, std::istream& clientRecords,
                                                std::string* problem) {
  bool read = false;
  {
    std::lock_guard lock(mutex_);
    // By id, as the units below: a sync sends every course the user holds.
    std::unordered_map<std::string, json*> held;
    // These pointers stay valid because no record is added or removed while merging. For a
    // repeated courseId, emplace keeps the first.
    for (json& record : records_[userId]) held.emplace(demo_json::text(record, "courseId"), &record);
    read = JsonElements::forEach(clientRecords, [&](json client) {
      if (!client.is_object()) return;
      const auto found = held.find(demo_json::text(client, "courseId"));
      if (found == held.end()) return;  // the device holds a course the user no longer has
      json* record = found->second;
      for (const char* key : {"studyRate", "studyTime", "lastStudyTime", "lastModifyTime"})
        keepLarger(*record, client, key);
      const json* course = catalogue_.course(demo_json::text(*record, "courseId"));
      // Once the merged rate reaches 100, the course's score is set.
      if (course && number(*record, "studyRate") >= 100.0) (*record)["score"] = number(*course, "score");
      // By id: a course can hold hundreds of units, and every sync sends them all.
      std::unordered_map<std::string, json*> units;
      for (json& unit : (*record)["scoStudyRecordList"]) units.emplace(demo_json::text(unit, "scoId"), &unit);
      for (const json& clientUnit : client.value("scoStudyRecordList", json::array())) {
        const auto unit = units.find(demo_json::text(clientUnit, "scoId"));
        if (unit != units.end()) mergeUnit(*unit->second, clientUnit);
      }
    }, problem);
  }
  // When the client stream could not be read, nullopt is returned. Otherwise the merged records
  // are rendered under a fresh lock.
  if (!read) return std::nullopt;
  return recordsText(userId);
}

json* CourseRecords::find(const std::string& userId, const std::string& courseId) {
  // operator[] inserts an empty list for a user not yet held.
  auto& records = records_[userId];
  const auto it = std::find_if(records.begin(), records.end(),
                               [&](const json& r) { return demo_json::text(r, "courseId") == courseId; });
  return it == records.end() ? nullptr : &*it;
}

long long CourseRecords::nowMillis() const {
  // The clock gives seconds; 1.5 becomes 1500 milliseconds.
  return static_cast<long long>(clock_() * 1000.0);
}

}  // namespace devserver
