/*
 * Puts the course demo on an OpenServer: catalogue, course selection, sync of a device's courses
 * and records, course discussion, and the media files under "/media/cms/". readDemoCms reads the
 * catalogue and seeds learning records from it. installDemoCms wraps them in one shared Courses
 * bundle, which every registered lambda captures. Installer::add checks a method's required
 * parameters before its handler runs. The paging helpers read the "page" parameter and shape the
 * Page answer that the list methods return.
 */
#include "tools/devserver/demo/DemoCms.h"

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <unordered_set>
#include <nlohmann/json.hpp>

#include "tools/devserver/Answers.h"
#include "tools/devserver/demo/CourseCatalogue.h"
#include "tools/devserver/demo/CourseComments.h"
#include "tools/devserver/demo/CourseRecords.h"
#include "tools/devserver/demo/DemoCaptions.h"
#include "tools/devserver/demo/DemoLecture.h"
#include "tools/devserver/demo/DemoPicture.h"
#include "tools/devserver/demo/DemoVideo.h"

namespace devserver {

namespace {

using nlohmann::json;

struct Courses {
  // Members initialize in declaration order, so shared must come before catalogue, which
  // dereferences it, and catalogue must come before records and comments, which take it. A null
  // reads is replaced with a fresh counter, so handlers can add to it without checking.
  Courses(const CourseDemo& demo, const std::function<double()>& clock, std::shared_ptr<DemoReads> reads)
      : shared(demo.catalogue),
        catalogue(*shared),
        records(catalogue, demo.records, clock),
        comments(catalogue, clock),
        reads(reads ? std::move(reads) : std::make_shared<DemoReads>()) {}

  // Keeps the catalogue alive for the bundle's lifetime, so the catalogue reference and everything
  // built on it stay valid.
  const std::shared_ptr<const CourseCatalogue> shared;
  const CourseCatalogue& catalogue;
  CourseRecords records;
  CourseComments comments;
  const std::shared_ptr<DemoReads> reads;
};

using Handler = std::function<OpenAnswer(const OpenCall& call, const OpenUser& user)>;

// A parameter's JSON text decoded; null for an absent or broken one.
json parameter(const OpenCall& call, const std::string& name) {
  const auto it = call.parameters.find(name);
  // Parsing without exceptions turns broken text into a discarded value. That value is neither
  // number, boolean nor object, so the helpers below treat it like an absent parameter.
  return it == call.parameters.end() ? json() : json::parse(it->second, nullptr, false);
}

// Only a JSON number counts. A quoted number or an absent parameter gives nothing, and a fraction
// such as 1.5 is converted to 1.
std::optional<long long> millis(const OpenCall& call, const std::string& name) {
  const json value = parameter(call, name);
  if (!value.is_number()) return std::nullopt;
  return value.get<long long>();
}

bool flag(const OpenCall& call, const std::string& name) {
  const json value = parameter(call, name);
  // True for JSON true or any non-zero number; false for 0, false, strings and absent values.
  return value.is_boolean() ? value.get<bool>() : value.is_number() && value.get<double>() != 0;
}

struct PageRequest {
  long long pageNo = 1;
  long long pageSize = 20;
  bool autoCount = true;

  // The index of the page's first row, the largest there is when it lies beyond any list.
  std::size_t firstRow() const {
    std::size_t first = 0;
    // pageRequest keeps pageNo at 1 or more, so this is never negative. Page 3 of size 20 starts
    // at row 40. On overflow the result is SIZE_MAX, so the slice below comes out empty instead of
    // wrapping to an early row.
    const auto before = static_cast<std::size_t>(pageNo - 1);
    return __builtin_mul_overflow(before, static_cast<std::size_t>(pageSize), &first) ? SIZE_MAX : first;
  }
};

PageRequest pageRequest(const OpenCall& call) {
  const json page = parameter(call, "page");
  PageRequest request;
  if (!page.is_object()) return request;
  // Values below 1 are raised to 1, so pageNo 0 means the first page.
  request.pageNo = std::max(1LL, page.value("pageNo", 1LL));
  request.pageSize = std::max(1LL, page.value("pageSize", 20LL));
  // Only a boolean replaces the default; any other type leaves counting on.
  if (const json count = page.value("autoCount", json()); count.is_boolean()) request.autoCount = count.get<bool>();
  return request;
}

// The page's rows of a list of total, as Page reads them; the total only when the call asked to count.
OpenAnswer pageAnswer(const PageRequest& request, std::size_t total, json rows) {
  // Echoes the page as it was understood after clamping, and always says autoPaging.
  json page = {{"pageNo", request.pageNo},
               {"pageSize", request.pageSize},
               {"autoCount", request.autoCount},
               {"autoPaging", true},
               {"rows", std::move(rows)}};
  if (request.autoCount) page["total"] = total;
  return OpenAnswer::json(page.dump());
}

OpenAnswer pageAnswer(const PageRequest& request, const std::vector<json>& all) {
  json rows = json::array();
  const std::size_t first = request.firstRow();
  // With 45 rows, page 3 of size 20 yields rows 40 to 44 and a total of 45. When first is SIZE_MAX
  // the loop never runs.
  for (std::size_t i = first; i < all.size() && i - first < static_cast<std::size_t>(request.pageSize); ++i) {
    rows.push_back(all[i]);
  }
  return pageAnswer(request, all.size(), std::move(rows));
}

OpenAnswer noSuchCourse(const std::optional<std::string>& courseId) {
  // An absent id appears as "null" in the error detail.
  return OpenAnswer::error("lcms.course.notfound", "课程不存在！", courseId.value_or("null"));
}

// Served with status 200 for units the catalogue marks as missing their lecture.
constexpr char kMissingLecturePage[] =
    "<html><head><title>404 Not Found</title></head><body><h1>404 Not Found</h1></body></html>\n";

// "/media/cms/video/SCO-1.mp4" with prefix and suffix gives "SCO-1"; nothing for another shape.
std::optional<std::string> fileId(const std::string& path, const std::string& prefix,
                                  const std::string& suffix) {
  // The size check demands a non-empty id, so "/media/cms/video/.mp4" gives nothing.
  if (!path.starts_with(prefix) || !path.ends_with(suffix) || path.size() <= prefix.size() + suffix.size())
    return std::nullopt;
  return path.substr(prefix.size(), path.size() - prefix.size() - suffix.size());
}

// "/media/cms/video/SCO-1.vtt" gives "SCO-1" and ".vtt"; likewise ".srt".
std::optional<std::pair<std::string, std::string>> captionsOf(const std::string& path) {
  for (const char* extension : {".vtt", ".srt"})
    if (const auto id = fileId(path, CourseCatalogue::kVideoPath, extension)) return std::pair{*id, std::string(extension)};
  return std::nullopt;
}

// Registers every method and the media route. Each install step copies courses_ into its lambdas,
// so the bundle outlives this Installer, which installDemoCms uses only as a temporary.
class Installer {
 public:
  Installer(OpenServer& server, std::shared_ptr<Courses> courses)
      : server_(server), courses_(std::move(courses)) {}

  void install() {
    installCatalogue();
    installSelection();
    installSync();
    installComments();
    installMedia();
  }

 private:
  enum class Streamed { No, Yes };

  // Registers a method that refuses calls lacking any of the named parameters. Streamed::Yes: the
  // method takes a body too large for memory (OpenServer::streamedMethod).
  void add(const std::string& path, std::initializer_list<const char*> names, Handler handler,
           Streamed streamed = Streamed::No) {
    // The names are copied into owned strings, because the initializer_list's array ends with this
    // call while the lambda lives on.
    std::vector<std::string> required(names.begin(), names.end());
    OpenServer::Method method = [required, handler](const OpenCall& call) {
      for (const std::string& name : required) {
        // The first missing name, in listed order, is reported with the call's path as detail.
        if (!call.has(name)) return OpenAnswer::error("open.param.missing", "缺少参数：" + name, call.path);
      }
      return handler(call, *call.user);
    };
    if (streamed == Streamed::Yes) server_.streamedMethod(path, std::move(method));
    else server_.method(path, std::move(method));
  }

  void installCatalogue() {
    auto courses = courses_;
    add("/v1/lcms/category/getCourseCategory", {}, [courses](const OpenCall&, const OpenUser&) {
      return OpenAnswer::json(courses->catalogue.categoryTree().dump());
    });
    // The catalogue slices the page itself from firstRow and pageSize. The rows it examined are
    // added to the shared reads counter, and it reports the total.
    add("/v1/lcms/courseinfo/loadCourseInfoList", {"page", "keywords", "categoryId", "supportMobile"},
        [server = &server_, courses](const OpenCall& call, const OpenUser&) {
          const PageRequest request = pageRequest(call);
          const CourseCatalogue::Found found =
              courses->catalogue.findCourses(call.text("categoryId"), call.text("keywords"), flag(call, "supportMobile"),
                                             request.firstRow(), static_cast<std::size_t>(request.pageSize));
          courses->reads->courses += static_cast<long long>(found.examined);
          json rows = json::array();
          for (const json* course : found.page) rows.push_back(courses->catalogue.courseJson(*course, server->host()));
          return pageAnswer(request, found.total, std::move(rows));
        });
    add("/v1/lcms/courseinfo/loadPopularizeCourse", {},
        [server = &server_, courses](const OpenCall&, const OpenUser&) {
          return OpenAnswer::json(courses->catalogue.promotionsJson(server->host()).dump());
        });
    add("/v1/lcms/courseinfo/getCourseById", {"courseId"},
        [server = &server_, courses](const OpenCall& call, const OpenUser&) {
          const json* course = courses->catalogue.course(call.text("courseId").value_or(""));
          if (!course) return noSuchCourse(call.text("courseId"));
          return OpenAnswer::json(courses->catalogue.courseJson(*course, server->host()).dump());
        });
    add("/v1/lcms/courseinfo/getByCode", {"courseCode"},
        [server = &server_, courses](const OpenCall& call, const OpenUser&) {
          const json* course = courses->catalogue.courseByCode(call.text("courseCode").value_or(""));
          if (!course) return noSuchCourse(call.text("courseCode"));
          return OpenAnswer::json(courses->catalogue.courseJson(*course, server->host()).dump());
        });
    add("/v1/lcms/courseinfo/getCourseScoList", {"courseId"},
        [server = &server_, courses](const OpenCall& call, const OpenUser&) {
          const json* course = courses->catalogue.course(call.text("courseId").value_or(""));
          if (!course) return noSuchCourse(call.text("courseId"));
          return OpenAnswer::json(courses->catalogue.unitsJson(*course, server->host()).dump());
        });
    add("/v1/lcms/courseinfo/getCourseInfoByCourseIds", {"courseIds"},
        [server = &server_, courses](const OpenCall& call, const OpenUser&) {
          json found = json::object();
          const json ids = parameter(call, "courseIds");
          // Anything other than an array yields an empty object. Non-string and unknown ids are
          // skipped. Answers are keyed by id, so a repeated id appears once.
          for (const json& id : ids.is_array() ? ids : json::array()) {
            const json* course = id.is_string() ? courses->catalogue.course(id.get<std::string>()) : nullptr;
            if (course) found[id.get<std::string>()] = courses->catalogue.courseJson(*course, server->host());
          }
          return OpenAnswer::json(found.dump());
        });
    add("/v1/lcms/courseinfo/getCourseRate", {}, [courses](const OpenCall&, const OpenUser&) {
      return OpenAnswer::json(json(courses->catalogue.passRate()).dump());
    });
    add("/v1/lcms/courseinfo/hasPurview", {"courseId"}, [courses](const OpenCall& call, const OpenUser&) {
      // A course marked "purview": false is refused to everybody.
      const json* course = courses->catalogue.course(call.text("courseId").value_or(""));
      // An unknown course also gives "false"; a course without a "purview" field gives "true".
      return OpenAnswer::json(course && course->value("purview", true) ? "true" : "false");
    });
  }

  void installSelection() {
    auto courses = courses_;
    add("/v1/lcms/courseinfo/selectCourse", {"courseId", "startTime", "endTime"},
        [courses](const OpenCall& call, const OpenUser& user) {
          const std::optional<json> record =
              courses->records.select(user.userId, call.text("courseId").value_or(""));
          // An empty result from select is reported as an unknown course.
          if (!record) return noSuchCourse(call.text("courseId"));
          return OpenAnswer::json(record->dump());
        });
    add("/v1/lcms/courseinfo/removeSelectedCourse", {"courseId"},
        [courses](const OpenCall& call, const OpenUser& user) {
          // The result of remove goes out as a bare JSON true or false.
          return OpenAnswer::json(
              courses->records.remove(user.userId, call.text("courseId").value_or("")) ? "true" : "false");
        });
    add("/v1/lcms/courseinfo/myCourseReminder", {}, [courses](const OpenCall&, const OpenUser& user) {
      return OpenAnswer::json(std::to_string(courses->records.unfinishedCount(user.userId)));
    });
  }

  void installSync() {
    auto courses = courses_;
    // The device's course list against the user's: courses to add, to refresh and to drop.
    add("/v1/lcms/courseinfo/syncCourse", {"clientCourses"},
        [server = &server_, courses](const OpenCall& call, const OpenUser& user) {
          const std::vector<std::string> held = courses->records.courseIdsOf(user.userId);
          // Sets, as a device syncs every course it holds: 50,000 of them.
          const std::unordered_set<std::string> heldSet(held.begin(), held.end());
          std::vector<std::string> onDevice;
          const json client = parameter(call, "clientCourses");
          // Entries that are not objects or lack a string "id" are ignored.
          for (const json& course : client.is_array() ? client : json::array()) {
            if (course.is_object() && course.contains("id") && course.at("id").is_string())
              onDevice.push_back(course.at("id").get<std::string>());
          }
          const std::unordered_set<std::string> onDeviceSet(onDevice.begin(), onDevice.end());
          json detail{
              {"addList", json::array()}, {"updateList", json::array()}, {"deleteList", json::array()}};
          for (const std::string& id : held) {
            const json* course = courses->catalogue.course(id);
            // Held ids missing from the catalogue go in no list. With held {A, B} and device {B,
            // C}, A is added, B updated and C deleted.
            if (!course) continue;
            const bool known = onDeviceSet.contains(id);
            detail[known ? "updateList" : "addList"].push_back(
                courses->catalogue.courseJson(*course, server->host()));
          }
          for (const std::string& id : onDevice) {
            if (!heldSet.contains(id))
              detail["deleteList"].push_back({{"id", id}});
          }
          return OpenAnswer::json(detail.dump());
        });
    // A device sends every record it holds with its units: hundreds of megabytes for 50,000 courses.
    add("/v1/els/phonecoursestudyrecord/sync", {"clientRecords"},
        [courses](const OpenCall& call, const OpenUser& user) {
          std::string problem;
          std::optional<std::string> merged =
              courses->records.merge(user.userId, *call.stream("clientRecords"), &problem);
          if (!merged) return OpenAnswer::error("open.param.invalid", "请求参数格式错误！", problem);
          return OpenAnswer::json(std::move(*merged));
        }, Streamed::Yes);
    add("/v1/els/coursestudyrecord/getCourseStudyRecordByTime", {"beginDate", "endDate", "page"},
        [courses](const OpenCall& call, const OpenUser& user) {
          // A begin or end that is absent or not a number is passed as nothing. The found rows are
          // copied into a vector and paged here.
          const json found = courses->records.recordsStudiedBetween(user.userId, millis(call, "beginDate"),
                                                                    millis(call, "endDate"));
          return pageAnswer(pageRequest(call), std::vector<json>(found.begin(), found.end()));
        });
  }

  void installComments() {
    auto courses = courses_;
    add("/v1/dsc/discuss/loadDiscuss", {"page", "courseId"},
        [courses](const OpenCall& call, const OpenUser&) {
          const std::optional<std::string> courseId = call.text("courseId");
          if (!courses->catalogue.course(courseId.value_or(""))) return noSuchCourse(courseId);
          // The course check comes first, so an unknown course is reported before the page is
          // read. courseId is set once the lookup succeeds.
          return pageAnswer(pageRequest(call), courses->comments.commentsOf(*courseId));
        });
    add("/v1/dsc/discuss/commentCourse", {"content", "courseId"},
        [courses](const OpenCall& call, const OpenUser& user) {
          const std::optional<std::string> courseId = call.text("courseId");
          if (!courses->catalogue.course(courseId.value_or(""))) return noSuchCourse(courseId);
          const std::optional<std::string> content = call.text("content");
          // The content check comes after the course check, so an unknown course is reported even
          // when the content is empty.
          if (!content || content->empty())
            return OpenAnswer::error("dsc.content.empty", "评论内容不能为空！");
          return OpenAnswer::json(
              courses->comments.add(*courseId, {user.userId, courses->catalogue.learnerName(user.userId, user.loginName)}, *content).dump());
        });
    add("/v1/dsc/discuss/replyCourse", {"content", "commentIdPath", "courseId"},
        [courses](const OpenCall& call, const OpenUser& user) {
          const std::optional<std::string> courseId = call.text("courseId");
          if (!courses->catalogue.course(courseId.value_or(""))) return noSuchCourse(courseId);
          const std::optional<std::string> content = call.text("content");
          if (!content || content->empty())
            return OpenAnswer::error("dsc.content.empty", "回复内容不能为空！");
          const std::optional<json> reply = courses->comments.reply(
              *courseId, call.text("commentIdPath").value_or(""), {user.userId, courses->catalogue.learnerName(user.userId, user.loginName)}, *content);
          // No reply means the commentIdPath matched no comment in that course.
          if (!reply)
            return OpenAnswer::error("dsc.discuss.notfound", "评论不存在！",
                                     call.text("commentIdPath").value_or("null"));
          return OpenAnswer::json(reply->dump());
        });
  }

  void installMedia() {
    auto courses = courses_;
    // The path is tested against each shape in turn: .mp4, .m4a, captions, stylesheet, diagram,
    // lecture page, cover. A branch that does not answer falls through to the 404 at the end.
    server_.route("/media/cms/*", [courses](Exchange& exchange) {
      const std::string& path = exchange.request().path;
      const auto id = fileId(path, CourseCatalogue::kVideoPath, ".mp4");
      // A .m4a path is tried only when the path is not a video path. The catalogue's file for the
      // id must itself end in .m4a, so an audio URL for a video unit gets 404.
      if (const auto talk = id ? std::nullopt : fileId(path, CourseCatalogue::kVideoPath, ".m4a")) {
        if (courses->catalogue.videoSeconds(*talk) && courses->catalogue.videoFile(*talk).ends_with(".m4a")) {
          if (auto bytes = DemoVideo::file(courses->catalogue.videoFile(*talk)))
            return answers::ranged(std::move(*bytes))(exchange);
        }
      } else if (id) {
        // A known id whose file DemoVideo cannot produce still ends in 404. Both media kinds are
        // served with range support.
        if (courses->catalogue.videoSeconds(*id)) {
          if (auto bytes = DemoVideo::file(courses->catalogue.videoFile(*id)))
            return answers::ranged(std::move(*bytes))(exchange);
        }
      } else if (const auto captioned = captionsOf(path)) {
        const auto& [videoId, extension] = *captioned;
        const auto seconds = courses->catalogue.videoSeconds(videoId);
        if (seconds) {
          std::string title = videoId;
          // The title defaults to the id and takes the title of any video with the same file; the
          // last match wins.
          for (const auto& video : courses->catalogue.videos())
            if (video.file == courses->catalogue.videoFile(videoId)) title = video.title;
          // DemoCaptions answers only for listed units in their own format, so other captions
          // paths get 404.
          if (auto text = DemoCaptions::file(videoId, extension, title, *seconds))
            return exchange.respond(200, *text,
                                    {{"Content-Type", extension == ".vtt" ? "text/vtt; charset=utf-8"
                                                                          : "application/x-subrip; charset=utf-8"}});
        }
      } else if (path == std::string(CourseCatalogue::kLecturePath) + DemoLecture::kStyleSheetName) {
        return exchange.respond(200, DemoLecture::styleSheet(), {{"Content-Type", "text/css; charset=utf-8"}});
      } else if (path == std::string(CourseCatalogue::kLecturePath) + DemoLecture::kDiagramName) {
        return exchange.respond(200, DemoLecture::diagramPng(), {{"Content-Type", "image/png"}});
      } else if (const auto name = fileId(path, CourseCatalogue::kLecturePath, ".html")) {
        // A second-page name maps to its unit's id. Any other name is taken as the unit id itself.
        const auto second = DemoLecture::secondPageOf(*name);
        const std::string scoId = second.value_or(*name);
        // Units marked as missing get the stock not-found page before their title is looked up.
        if (courses->catalogue.lectureMissing(scoId)) {
          return exchange.respond(200, kMissingLecturePage, {{"Content-Type", "text/html"}});
        }
        if (const auto title = courses->catalogue.lectureTitle(scoId)) {
          const std::string page =
              second ? DemoLecture::secondPage(scoId, *title) : DemoLecture::firstPage(scoId, *title);
          return exchange.respond(200, page, {{"Content-Type", "text/html; charset=utf-8"}});
        }
      } else if (const auto courseId = fileId(path, CourseCatalogue::kCoverPath, ".png")) {
        // Covers are drawn only for courses the catalogue knows.
        if (courses->catalogue.course(*courseId)) return DemoPicture::answer(exchange, *courseId);
      }
      exchange.respond(404, "no such file\n");
    });
  }

  OpenServer& server_;
  const std::shared_ptr<Courses> courses_;
};

// Seconds since the epoch as a double; installDemoCms uses it when no clock is given.
double systemNow() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

std::shared_ptr<const CourseDemo> readDemoCms(const std::string& dataFolder, std::string* problem) {
  // On failure the catalogue reader fills problem, and the caller gets null.
  std::optional<CourseCatalogue> catalogue = CourseCatalogue::read(dataFolder + "/cms/catalogue.json", problem);
  if (!catalogue) return nullptr;
  auto demo = std::make_shared<CourseDemo>();
  demo->catalogue = std::make_shared<const CourseCatalogue>(std::move(*catalogue));
  // The learning records are seeded from the catalogue that was just built.
  demo->records = CourseRecords::seeded(*demo->catalogue);
  return demo;
}

void installDemoCms(OpenServer& server, const CourseDemo& demo, std::function<double()> clock,
                    std::shared_ptr<DemoReads> reads) {
  // An empty clock falls back to the system clock.
  if (!clock) clock = systemNow;
  // The Installer is a temporary; the registered lambdas keep the Courses bundle alive.
  Installer(server, std::make_shared<Courses>(demo, clock, std::move(reads))).install();
}

bool installDemoCms(OpenServer& server, const std::string& dataFolder, std::string* problem,
                    std::function<double()> clock, std::shared_ptr<DemoReads> reads) {
  const std::shared_ptr<const CourseDemo> demo = readDemoCms(dataFolder, problem);
  // Returns false, with problem filled by readDemoCms, when the catalogue cannot be read.
  if (!demo) return false;
  installDemoCms(server, *demo, std::move(clock), std::move(reads));
  return true;
}

}  // namespace devserver
