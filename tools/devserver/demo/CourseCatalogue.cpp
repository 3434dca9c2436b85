/*
 * Loads a catalogue JSON document, expands each course's generated units, and then builds index
 * maps from course ids, course codes and unit ids to positions in data_, along with per-category
 * course lists. All of this happens at construction. Lookups resolve ids through those maps back
 * into data_. The rendering methods copy catalogue entries into answer JSON and add media URLs
 * built from the host the caller gives. No method changes data_ after construction, so the stored
 * positions stay valid.
 */
#include "tools/devserver/demo/CourseCatalogue.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "tools/devserver/demo/DemoJson.h"

namespace devserver {

namespace {

using nlohmann::json;

// The file a unit's media comes in: a talk of sound alone is an .m4a.
std::string extensionOf(const json& unit) { return unit.value("soundOnly", false) ? ".m4a" : ".mp4"; }

// Compared exactly with a course's courseStandard; a course with one of these standards is left
// out of every phone list.
constexpr const char* kNotForPhones[] = {"SCORM12", "SCORM14", "DOWNLOAD"};

// The cast to unsigned char keeps std::tolower defined for bytes above 127. Under the C locale
// only A–Z change, so UTF-8 text such as Chinese titles passes through unchanged.
std::string lowerAscii(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// A list member by reference (pointers into it stay valid); an empty list when absent.
const json& listOf(const json& object, const char* key) {
  // A static array, so the returned reference stays valid when the key is missing or holds
  // something other than an array.
  static const json empty = json::array();
  const auto it = object.find(key);
  return it != object.end() && it->is_array() ? *it : empty;
}

// Calls visit(category, ids) for every category of the tree, ids holding its own and those of the
// categories above it.
template <typename Visit>
void walkCategories(const json& category, std::vector<std::string>& ids, const Visit& visit) {
  // ids works as a stack: it is pushed before the visit and the children, and popped after them.
  // For a root A with a child B, the visit of A sees [A] and the visit of B sees [A, B].
  ids.push_back(demo_json::text(category, "categoryId"));
  visit(category, ids);
  for (const json& child : listOf(category, "childCategories")) walkCategories(child, ids, visit);
  ids.pop_back();
}

std::string teacherNames(const json& course) {
  std::string names;
  for (const json& teacher : listOf(course, "teacherList")) {
    // A full-width comma, placed only between names, so a single teacher gives just the name and
    // no teachers give "".
    if (!names.empty()) names += "，";
    names += demo_json::text(teacher, "teacherName");
  }
  return names;
}

bool holds(const json& course, const std::string& keywords) {
  // The keywords are matched as one substring and are not split into words; "c++ basics" matches
  // only a field that holds that whole phrase.
  const std::string wanted = lowerAscii(keywords);
  for (const std::string& field :
       {demo_json::text(course, "courseTitle"), teacherNames(course), demo_json::text(course, "tagName")}) {
    if (lowerAscii(field).find(wanted) != std::string::npos) return true;
  }
  return false;
}

bool opensOnPhones(const json& course) {
  const std::string standard = demo_json::text(course, "courseStandard");
  return std::none_of(std::begin(kNotForPhones), std::end(kNotForPhones),
                      [&](const char* value) { return standard == value; });
}

// A course's "generatedUnits" {"count", "videoSeconds", "idPrefix", "firstShowOrder"} appends count
// video units "<idPrefix><n>" named "第<n>讲" after the units listed, so a catalogue holds a long
// course without listing it. They share one video file.
void expandGeneratedUnits(json& course) {
  const auto generated = course.find("generatedUnits");
  if (generated == course.end()) return;
  // A count of zero or less adds no units, but the key is still erased below.
  const int count = generated->value("count", 0);
  const int seconds = generated->value("videoSeconds", 30);
  // With the default prefix, course "c7" with count 2 gets units "c7-1" and "c7-2", named 第1讲 and
  // 第2讲, both playing "c7-all.mp4". showOrder is stored as a string, as listed units have it.
  const std::string prefix = generated->value("idPrefix", demo_json::text(course, "id") + "-");
  const int firstShowOrder = generated->value("firstShowOrder", 1);
  json& units = course["units"];
  // A missing or non-array "units" is replaced by an empty array, so the generated units are the
  // course's only units.
  if (!units.is_array()) units = json::array();
  for (int n = 1; n <= count; ++n) {
    units.push_back({{"scoId", prefix + std::to_string(n)},
                     {"scoName", "第" + std::to_string(n) + "讲"},
                     {"showOrder", std::to_string(firstShowOrder + n - 1)},
                     {"videoSeconds", seconds},
                     {"videoFile", prefix + "all.mp4"}});
  }
  // Erased so that courseJson, which copies the whole course, does not pass the key on.
  course.erase("generatedUnits");
}

}  // namespace

std::optional<CourseCatalogue> CourseCatalogue::read(const std::string& path, std::string* problem) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *problem = "cannot read " + path;
    return std::nullopt;
  }
  std::ostringstream content;
  content << in.rdbuf();
  // With exceptions off, malformed text gives a discarded value. The key loop below always runs,
  // so that case is reported against the first key.
  json data = json::parse(content.str(), nullptr, false);
  for (const char* key : {"categories", "courses", "promotions", "records", "comments"}) {
    if (data.is_discarded() || !data.contains(key)) {
      *problem = path + ": no JSON object with \"" + key + "\"";
      return std::nullopt;
    }
  }
  // Expanded before construction, so the unit index and videos() see the generated units.
  for (json& course : data["courses"]) expandGeneratedUnits(course);
  return CourseCatalogue(std::move(data));
}

std::string CourseCatalogue::learnerName(const std::string& userId, const std::string& fallback) const {
  // A missing "learners" object, an unknown user or a non-string name all give the fallback.
  const json learners = data_.value("learners", json::object());
  const auto found = learners.find(userId);
  return found != learners.end() && found->is_string() ? found->get<std::string>() : fallback;
}

CourseCatalogue::CourseCatalogue(json data) : data_(std::move(data)) {
  const json& courses = data_.at("courses");
  for (std::size_t c = 0; c < courses.size(); ++c) {
    const json& entry = courses[c];
    // emplace keeps the first course for a repeated id or code; later duplicates cannot be found
    // by id or code.
    courseAt_.emplace(demo_json::text(entry, "id"), c);
    courseOfCode_.emplace(demo_json::text(entry, "courseCode"), c);
    const json& units = listOf(entry, "units");
    // Each unit id maps to a (course, unit) pair of positions. The first unit with a given scoId
    // wins across the whole catalogue.
    for (std::size_t u = 0; u < units.size(); ++u) unitAt_.emplace(demo_json::text(units[u], "scoId"), std::make_pair(c, u));
  }
  // Comments are counted per courseId once here, so courseJson needs only a map lookup.
  for (const json& comment : data_.at("comments")) ++commentCounts_[demo_json::text(comment, "courseId")];
  // Runs last, because it reads data_ and fills listed_, everyCourse_ and categoryNames_.
  listByCategory();
}

void CourseCatalogue::listByCategory() {
  // A course is under every category on the way down to any category of its id.
  std::unordered_map<std::string, std::vector<std::string>> above;
  std::vector<std::string> path;
  // above maps each category id to the ids on its path from the root, without duplicates. For R >
  // A > B, above[B] is {R, A, B}, so a course of B is listed under R, A and B. An id that appears
  // twice in the tree gathers both paths.
  walkCategories(categoryTree(), path, [&](const json& category, const std::vector<std::string>& ids) {
    // For a repeated category id the first name is kept.
    categoryNames_.emplace(ids.back(), demo_json::text(category, "categoryName"));
    std::vector<std::string>& holders = above[ids.back()];
    for (const std::string& id : ids)
      if (std::find(holders.begin(), holders.end(), id) == holders.end()) holders.push_back(id);
  });
  const json& courses = data_.at("courses");
  // Courses are visited in ascending position, so every list stays in catalogue order.
  for (std::size_t c = 0; c < courses.size(); ++c) {
    const bool phone = opensOnPhones(courses[c]);
    const auto add = [&](Listed& listed) {
      listed.all.push_back(c);
      if (phone) listed.phone.push_back(c);
    };
    add(everyCourse_);
    const auto holders = above.find(demo_json::text(courses[c], "categoryId"));
    // A course whose category is not in the tree appears only in everyCourse_.
    if (holders == above.end()) continue;
    for (const std::string& id : holders->second) add(listed_[id]);
  }
}

const std::vector<std::size_t>* CourseCatalogue::listed(const std::optional<std::string>& categoryId,
                                                        bool supportMobile) const {
  const Listed* listed = &everyCourse_;
  // An empty id is treated like no id. An unknown id gives null, which findCourses turns into an
  // empty result with total 0.
  if (categoryId && !categoryId->empty()) {
    const auto found = listed_.find(*categoryId);
    if (found == listed_.end()) return nullptr;
    listed = &found->second;
  }
  return supportMobile ? &listed->phone : &listed->all;
}

const json* CourseCatalogue::course(const std::string& courseId) const {
  const auto found = courseAt_.find(courseId);
  return found == courseAt_.end() ? nullptr : &data_.at("courses")[found->second];
}

const json* CourseCatalogue::courseByCode(const std::string& courseCode) const {
  const auto found = courseOfCode_.find(courseCode);
  return found == courseOfCode_.end() ? nullptr : &data_.at("courses")[found->second];
}

CourseCatalogue::Found CourseCatalogue::findCourses(const std::optional<std::string>& categoryId,
                                                    const std::optional<std::string>& keywords, bool supportMobile,
                                                    std::size_t first, std::size_t count) const {
  Found found;
  const std::vector<std::size_t>* listed = this->listed(categoryId, supportMobile);
  if (!listed) return found;
  const json& courses = data_.at("courses");
  const auto keep = [&](std::size_t position) {
    // Every match is counted, but only the matches numbered first to first + count - 1 are stored.
    // With first 10 and count 5, matches 10–14 form the page and total is the number of all
    // matches.
    if (found.total >= first && found.total - first < count) found.page.push_back(&courses[position]);
    ++found.total;
  };
  if (!keywords || keywords->empty()) {
    found.total = listed->size();
    // Without keywords the size of the list is the total, and only the page's rows are walked. A
    // first past the end gives an empty page.
    for (std::size_t i = first; i < listed->size() && i - first < count; ++i) found.page.push_back(&courses[(*listed)[i]]);
    found.examined = found.page.size();
    return found;
  }
  for (const std::size_t position : *listed) {
    if (holds(courses[position], *keywords)) keep(position);
  }
  found.examined = listed->size();
  return found;
}

json CourseCatalogue::courseJson(const json& course, const std::string& host) const {
  // Internal keys are erased from a copy. Erasing a key that is absent changes nothing.
  json answer = course;
  answer.erase("units");
  answer.erase("videoSeconds");
  const std::string id = demo_json::text(course, "id");
  const auto category = categoryNames_.find(demo_json::text(course, "categoryId"));
  answer["categoryName"] = category == categoryNames_.end() ? "" : category->second;
  answer["teacher"] = teacherNames(course);
  answer.erase("noCover");
  answer.erase("purview");
  // A course marked without a cover has none, so lists show their placeholder.
  if (!course.value("noCover", false)) answer["coverPath"] = "http://" + host + kCoverPath + id + ".png";
  answer["accessUrl"] = "http://" + host + "/courses/" + id;
  answer["online"] = true;
  answer["corpCode"] = "demo";
  answer["language"] = "zh_CN";
  const auto comments = commentCounts_.find(id);
  answer["commentCount"] = comments == commentCounts_.end() ? 0 : comments->second;
  // Only a single-video course, one with its own videoSeconds, gets a videoUrl. Its file name
  // "<id>.mp4" matches the file that videos() lists for it.
  if (course.contains("videoSeconds")) answer["videoUrl"] = "http://" + host + kVideoPath + id + ".mp4";
  return answer;
}

json CourseCatalogue::unitsJson(const json& course, const std::string& host) const {
  json units = json::array();
  // ONESCREEN courses answer no units.
  if (demo_json::text(course, "courseStandard") == "ONESCREEN") return units;
  for (const json& entry : listOf(course, "units")) {
    const std::string scoId = demo_json::text(entry, "scoId");
    json unit{{"courseId", demo_json::text(course, "id")},        {"scoId", scoId},
              {"scoName", demo_json::text(entry, "scoName")},     {"isChapter", entry.value("isChapter", false)},
              {"showOrder", demo_json::text(entry, "showOrder")}, {"minStudyTime", entry.value("minStudyTime", 0LL)}};
    // A unit marked "videoMissing" names a video this server answers 404 for; one marked "soundOnly" is a talk.
    if (entry.contains("videoSeconds") || entry.value("videoMissing", false))
      unit["videoUrl"] = "http://" + host + kVideoPath + scoId + extensionOf(entry);
    // The lecture's id is the unit's scoId, which is what lectureTitle and lectureMissing look up.
    if (entry.value("lecture", false)) {
      unit["lectureUrl"] = "http://" + host + kLecturePath + scoId + ".html";
      unit["lecture"] = scoId;
    }
    units.push_back(std::move(unit));
  }
  return units;
}

json CourseCatalogue::promotionsJson(const std::string& host) const {
  json promotions = json::array();
  // A seed whose courseId is not in the catalogue is skipped. All four cover sizes point at the
  // same image.
  for (const json& seed : promotionSeeds()) {
    const json* promoted = course(demo_json::text(seed, "courseId"));
    if (!promoted) continue;
    json promotion = seed;
    promotion["courseName"] = demo_json::text(*promoted, "courseTitle");
    const std::string cover = "http://" + host + kCoverPath + demo_json::text(*promoted, "id") + ".png";
    for (const char* size : {"coverImgBig", "coverImgMiddle", "coverImgSmall", "coverImgLeast"})
      promotion[size] = cover;
    promotions.push_back(std::move(promotion));
  }
  return promotions;
}

std::optional<int> CourseCatalogue::videoSeconds(const std::string& id) const {
  // The id is tried first as a course id and then as a unit id, so a course wins when both match.
  const json* owner = course(id);
  if (!owner) owner = unit(id);
  if (!owner || !owner->contains("videoSeconds")) return std::nullopt;
  return owner->at("videoSeconds").get<int>();
}

std::string CourseCatalogue::videoFile(const std::string& id) const {
  const json* found = unit(id);
  // A unit without "videoFile" plays "<scoId>.m4a" or "<scoId>.mp4". An id that is not a unit,
  // such as a course id, gives "<id>.mp4".
  return found ? found->value("videoFile", id + extensionOf(*found)) : id + ".mp4";
}

std::vector<CourseCatalogue::Video> CourseCatalogue::videos() const {
  std::vector<Video> found;
  // Files are deduplicated by a linear scan, so the first entry that names a file decides its
  // title, length and flags.
  const auto add = [&](const std::string& file, const std::string& title, const json& entry) {
    for (const Video& known : found)
      if (known.file == file) return;
    found.push_back({file, title, entry.at("videoSeconds").get<int>(), entry.value("videoIndexAtEnd", false),
                     entry.value("soundOnly", false)});
  };
  for (const json& course : data_.at("courses")) {
    if (course.contains("videoSeconds")) add(demo_json::text(course, "id") + ".mp4", demo_json::text(course, "courseTitle"), course);
    for (const json& entry : listOf(course, "units")) {
      if (!entry.contains("videoSeconds")) continue;
      const std::string scoId = demo_json::text(entry, "scoId");
      // Generated units all share "<prefix>all.mp4", so only the first one adds a Video, titled
      // with the course's title rather than "第1讲".
      const bool shared = entry.contains("videoFile");
      add(videoFile(scoId), shared ? demo_json::text(course, "courseTitle") : demo_json::text(entry, "scoName"), entry);
    }
  }
  return found;
}

std::optional<std::string> CourseCatalogue::lectureTitle(const std::string& scoId) const {
  const json* found = unit(scoId);
  if (!found || !found->value("lecture", false)) return std::nullopt;
  return demo_json::text(*found, "scoName");
}

bool CourseCatalogue::lectureMissing(const std::string& scoId) const {
  const json* found = unit(scoId);
  return found && found->value("lectureMissing", false);
}

const json* CourseCatalogue::unit(const std::string& scoId) const {
  const auto found = unitAt_.find(scoId);
  if (found == unitAt_.end()) return nullptr;
  // The stored pair indexes the same units array that the constructor walked through listOf.
  return &listOf(data_.at("courses")[found->second.first], "units")[found->second.second];
}

}  // namespace devserver
