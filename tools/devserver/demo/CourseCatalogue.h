#pragma once
// The stand-in's demo course catalogue, read once from a JSON file: the category tree, the courses
// with their teachers and units, the promoted courses, the corporation's pass rate, and the seeds of
// the users' study records and of the course comments. Read-only after reading; its JSON renderings
// are the shapes the client's entities read. Media addresses point at this server's "/media/cms/"
// and are rendered for the host the caller names.

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace devserver {

class CourseCatalogue {
 public:
  static constexpr char kVideoPath[] = "/media/cms/video/";
  static constexpr char kLecturePath[] = "/media/cms/lecture/";
  static constexpr char kCoverPath[] = "/media/cms/cover/";

  // nullopt with *problem saying what is wrong when the file is missing or malformed.
  static std::optional<CourseCatalogue> read(const std::string& path, std::string* problem);

  double passRate() const { return data_.value("passRate", 0.0); }
  const nlohmann::json& categoryTree() const { return data_.at("categories"); }
  // The catalogue's entry of a course (with "units"), or null.
  const nlohmann::json* course(const std::string& courseId) const;
  const nlohmann::json* courseByCode(const std::string& courseCode) const;
  // The courses in the category or below it (every course for an empty id) whose title, teachers or
  // tags hold the keywords (ignoring ASCII case), in the catalogue's order; with supportMobile, only
  // courses a phone can open. Answers the entries of rows [first, first + count), how many there are
  // in all, and how many courses it looked at: the page's own without keywords (the lists are kept by
  // category), the category's with them.
  struct Found {
    std::vector<const nlohmann::json*> page;
    std::size_t total = 0;
    std::size_t examined = 0;
  };
  Found findCourses(const std::optional<std::string>& categoryId, const std::optional<std::string>& keywords,
                    bool supportMobile, std::size_t first, std::size_t count) const;
  const nlohmann::json& promotionSeeds() const { return data_.at("promotions"); }
  const nlohmann::json& recordSeeds() const { return data_.at("records"); }
  const nlohmann::json& commentSeeds() const { return data_.at("comments"); }
  // The name a learner's comments show: his profile's name from "learners", else the given fallback.
  std::string learnerName(const std::string& userId, const std::string& fallback) const;

  // A course as CourseInfo reads it.
  nlohmann::json courseJson(const nlohmann::json& course, const std::string& host) const;
  // A course's units as CourseSco reads them, in the catalogue's order; none for a single-video
  // course, whose one unit the client makes itself.
  nlohmann::json unitsJson(const nlohmann::json& course, const std::string& host) const;
  nlohmann::json promotionsJson(const std::string& host) const;
  // Seconds of the video of a unit or of a single-video course; nullopt when it has none.
  std::optional<int> videoSeconds(const std::string& id) const;
  // The file of a unit's or a single-video course's video ("<id>.mp4"; units generated together share one).
  std::string videoFile(const std::string& id) const;
  // Every video file the catalogue names once, with the title and length to make it with; a unit
  // marked "videoIndexAtEnd" has its movie index after its media, as files not prepared for streaming do.
  struct Video {
    std::string file;
    std::string title;
    int seconds = 0;
    bool indexAtEnd = false;
    // A talk: sound alone, in an .m4a file.
    bool soundOnly = false;
  };
  std::vector<Video> videos() const;
  // Name of the unit whose lecture this is; nullopt when there is no such lecture.
  std::optional<std::string> lectureTitle(const std::string& scoId) const;
  // The lecture's page is a web server's "404 Not Found" page answered with status 200, as a
  // misconfigured document server does.
  bool lectureMissing(const std::string& scoId) const;

 private:
  explicit CourseCatalogue(nlohmann::json data);
  const nlohmann::json* unit(const std::string& scoId) const;
  void listByCategory();
  const std::vector<std::size_t>* listed(const std::optional<std::string>& categoryId, bool supportMobile) const;

  nlohmann::json data_;
  // Positions of the first course of each id and code and of the first unit of each id, so a call
  // naming many courses costs in step with them rather than with them times the catalogue.
  std::unordered_map<std::string, std::size_t> courseAt_;
  std::unordered_map<std::string, std::size_t> courseOfCode_;
  std::unordered_map<std::string, std::pair<std::size_t, std::size_t>> unitAt_;
  // Positions of the courses under each category (its own and those of the categories below it), in
  // the catalogue's order, every one and those a phone opens; and of every course.
  struct Listed {
    std::vector<std::size_t> all;
    std::vector<std::size_t> phone;
  };
  std::unordered_map<std::string, Listed> listed_;
  Listed everyCourse_;
  // What a course's answer names that would otherwise be looked up across the catalogue each time.
  std::unordered_map<std::string, std::string> categoryNames_;
  std::unordered_map<std::string, long> commentCounts_;
};

}  // namespace devserver
