/*
 * Connects the course screens to the course server services and to the local database. Catalogue
 * calls go to the course info service and come back as CourseViewInfo rows. The learner's own
 * courses and units are read from SQL joins of the shared course_info and course_sco tables with
 * the per-learner study record tables. A held course's units are stored on first use, renumbered
 * by updateScoNameWithScoInfos, ordered by the numeric show order and marked with the learner's
 * downloads. Selecting a course stores the course, its units and the server's study record. Giving
 * it up deletes the learner's records, then the shared rows once no learner's record is left, then
 * the learner's downloads.
 */
#include "app/service/cms/CourseService.h"

#include <algorithm>

#include "app/model/cmn/SelectedObject.h"
#include "app/model/cms/CourseStandard.h"
#include "app/service/cmn/ValueLists.h"
#include "app/service/cms/DownloadService.h"
#include "app/service/cms/ScoNameNumbering.h"
#include "core/reflect/TypeCode.h"
#include "core/util/CommonUtil.h"
#include "core/util/StringUtil.h"
#include "core/xml/HtmlFormattingFilter.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/TextHelpers.h"
#include "platform/ui/application/Screen.h"

namespace app {

namespace {

// One select for the learner's course with his record: the list of his courses and the detail read it.
constexpr char kOwnCourseColumns[] =
    "select ci.id, ci.category_name, ci.course_title, ci.course_period, ci.score, ci.step_to_get_score, "
    "ci.teacher, ci.avg_point, ci.cover_path, ci.open_dsc, ci.course_standard, ci.objectives, ci.tag_name, "
    "ci.video_url, ci.outline, ci.orient_obj, ci.meaning, ci.teacher_introduction, ci.min_study_time, "
    "csr.study_rate, csr.last_study_time, csr.user_id, csr.study_time, csr.last_modify_time, "
    "csr.course_study_type, csr.obtained_way "
    "FROM course_info ci INNER JOIN course_study_record csr ON csr.course_id = ci.id ";

// Has no FROM clause: each caller appends one that names the unit table `si` and the record table
// `ssr`, because these columns are qualified with those aliases.
constexpr char kUnitColumns[] =
    "select si.course_id, si.sco_id, si.sco_name, si.is_chapter, si.show_order, si.video_url, "
    "si.lecture_url, si.min_study_time, ssr.user_id, ssr.current_position, ssr.study_complete, "
    "ssr.last_study_time, ssr.total_time, ssr.study_rate ";

// Copies only catalogue fields. The record fields (study rate, times), `selected` and
// `scoInfoList` keep their defaults, so a view made here reads as a course the learner does not
// hold.
std::shared_ptr<CourseViewInfo> courseViewOf(const CourseInfo& course) {
  auto view = std::make_shared<CourseViewInfo>();
  view->id = course.id;
  view->categoryName = course.categoryName;
  view->courseTitle = course.courseTitle;
  view->coursePeriod = course.coursePeriod;
  view->score = course.score;
  view->videoUrl = course.videoUrl;
  view->stepToGetScore = course.stepToGetScore;
  view->teacher = course.teacher;
  view->avgPoint = course.avgPoint;
  view->coverPath = course.coverPath;
  view->openDsc = course.openDsc;
  view->courseStandard = course.courseStandard;
  view->tagName = course.tagName;
  // The view holds the minimum study time as a float.
  view->minStudyTime = static_cast<float>(course.minStudyTime);
  view->objectives = course.objectives;
  view->outline = course.outline;
  view->orientObj = course.orientObj;
  view->meaning = course.meaning;
  view->teacherIntroduction = course.teacherIntroduction;
  return view;
}

// Reverse of courseViewOf over the same catalogue fields; whatever record data the view carries is
// dropped.
std::shared_ptr<CourseInfo> courseInfoOf(const CourseViewInfo& view) {
  auto course = std::make_shared<CourseInfo>();
  course->id = view.id;
  course->categoryName = view.categoryName;
  course->courseTitle = view.courseTitle;
  course->coursePeriod = view.coursePeriod;
  course->score = view.score;
  course->videoUrl = view.videoUrl;
  course->stepToGetScore = view.stepToGetScore;
  course->teacher = view.teacher;
  course->avgPoint = view.avgPoint;
  course->coverPath = view.coverPath;
  course->openDsc = view.openDsc;
  course->courseStandard = view.courseStandard;
  course->tagName = view.tagName;
  course->minStudyTime = view.minStudyTime;
  course->objectives = view.objectives;
  course->outline = view.outline;
  course->orientObj = view.orientObj;
  course->meaning = view.meaning;
  course->teacherIntroduction = view.teacherIntroduction;
  return course;
}

// Carries only the unit's own fields; the learner's record columns and `hasDownload` from the view
// are not copied.
std::shared_ptr<CourseSco> scoOf(const ScoViewInfo& view) {
  auto sco = std::make_shared<CourseSco>();
  sco->courseId = view.courseId;
  sco->scoId = view.scoId;
  sco->scoName = view.scoName;
  sco->isChapter = view.isChapter;
  sco->showOrder = view.showOrder;
  sco->videoUrl = view.videoUrl;
  sco->lectureUrl = view.lectureUrl;
  sco->minStudyTime = view.minStudyTime;
  return sco;
}

// The new view has no record columns and `hasDownload` left at its default until
// getScoViewInfosForIsDownloadWithScoInfos sets it.
std::shared_ptr<ScoViewInfo> scoViewOf(const CourseSco& sco) {
  auto view = std::make_shared<ScoViewInfo>();
  view->courseId = sco.courseId;
  view->scoId = sco.scoId;
  view->scoName = sco.scoName;
  view->isChapter = sco.isChapter;
  view->showOrder = sco.showOrder;
  view->videoUrl = sco.videoUrl;
  view->lectureUrl = sco.lectureUrl;
  view->minStudyTime = sco.minStudyTime;
  return view;
}

// Stable, so units whose show orders compare equal (or are both missing, which counts as 0) keep
// the order the server sent them in.
void sortByShowOrder(CourseService::Scos& scos) {
  std::stable_sort(scos.begin(), scos.end(), [](const auto& a, const auto& b) {
    return CourseService::scoSort(a->showOrder, b->showOrder);
  });
}

// The text as LIKE matches it literally: "%", "_" and the escape character itself are escaped.
std::string likeLiteral(const std::string& text) {
  // Example: "a_b%" becomes "a\_b\%", which matches only those four characters under `escape '\'`.
  std::string escaped;
  for (char c : text) {
    if (c == '\\' || c == '%' || c == '_') escaped += '\\';
    escaped += c;
  }
  return escaped;
}


}  // namespace

// Each sub-service is given the same delegate, so failures they report reach the same screen. The
// download service is the shared instance rather than one owned here.
CourseService::CourseService(std::weak_ptr<ServiceDelegate> delegate)
    : BaseService(delegate),
      commonService_(std::make_unique<CommonService>(delegate)),
      courseInfoService_(std::make_unique<OpenCourseInfoService>(delegate)),
      courseStudyService_(std::make_unique<OpenPhoneCourseStudyRecordService>(delegate)),
      courseStudyRecordService_(std::make_unique<OpenCourseStudyRecordService>(delegate)),
      commentService_(std::make_unique<OpenDiscussService>(delegate)),
      reminderService_(std::make_unique<ReminderService>(delegate)),
      downloadService_(DownloadService::instance()) {}

CourseService::~CourseService() = default;

// Read anew on each call, so a change of signed-in learner applies to the next query without
// rebuilding the service.
std::optional<std::string> CourseService::userId() {
  return commonService_->getCurrentUserId();
}

// The bound form of the learner id that every per-learner query below uses.
pf::Value CourseService::userIdValue() {
  return textValue(userId());
}

// ---- catalogue ----

std::shared_ptr<Page> CourseService::getAllCourseWithPage(const std::shared_ptr<Page>& page) {
  // Whole catalogue: no category and no search text.
  auto answer = courseInfoService_->loadCourseInfoList(page, std::nullopt, std::nullopt, true);
  // The server rows are CourseInfo objects; they are replaced by view records so that callers
  // always get CourseViewInfo rows.
  if (answer && answer->rows) answer->rows = arrayOf(getCourseViewInfosWithCourseInfos(answer->rows));
  return answer;
}

std::shared_ptr<Page> CourseService::getCourseWithPage(const std::shared_ptr<Page>& page,
                                                       const std::optional<std::string>& categoryId) {
  // The same server call as the whole catalogue, narrowed to one category.
  auto answer = courseInfoService_->loadCourseInfoList(page, categoryId, std::nullopt, true);
  if (answer && answer->rows && !answer->rows->empty())
    answer->rows = arrayOf(getCourseViewInfosWithCourseInfos(answer->rows));
  return answer;
}

std::shared_ptr<Page> CourseService::searchCourseWithSearchStr(const std::optional<std::string>& searchStr,
                                                               const std::shared_ptr<Page>& page) {
  // Server-side search; the text is passed unescaped, unlike the local search.
  auto answer = courseInfoService_->loadCourseInfoList(page, std::nullopt, searchStr, true);
  if (answer && answer->rows && !answer->rows->empty())
    answer->rows = arrayOf(getCourseViewInfosWithCourseInfos(answer->rows));
  return answer;
}

// Passed straight through, with no conversion to view records.
pf::ArrayPtr CourseService::getRecommendResource() {
  return courseInfoService_->loadPopularizeCourse();
}

CourseService::CourseViews CourseService::getCourseViewInfosWithCourseInfos(const pf::ArrayPtr& courseInfos) {
  CourseViews views;
  // A null array gives an empty list rather than an error.
  if (!courseInfos) return views;
  // Keeps the server's order, one view per course.
  for (const auto& course : objectsOf<CourseInfo>(*courseInfos)) views.push_back(courseViewOf(*course));
  return views;
}

// ---- the learner's courses ----

CourseService::CourseViews CourseService::getMyCourse() {
  // Written inside the queued block through the reference capture. It is read right after, so this
  // relies on queueInDatabase running the block before it returns.
  CourseViews courses;
  const pf::Value user = userIdValue();
  dbHelper->queueInDatabase([&](VelkDBHelper& db) {
    courses = objectsOf<CourseViewInfo>(db.queryForList(
        CourseViewInfo::kClassName,
        std::string(kOwnCourseColumns) + "WHERE csr.user_id = ? ORDER BY csr.last_modify_time DESC", {user}));
  });
  // Every row comes from the inner join with this learner's study record, so each course is held.
  for (const auto& course : courses) course->selected = true;
  return courses;
}

std::shared_ptr<Page> CourseService::searchLocalCourseWithSearchStr(
    const std::optional<std::string>& searchStr, const std::shared_ptr<Page>& page) {
  // Without a page there is nowhere to put the rows or the paging state.
  if (!page) return nullptr;
  // The search text is wrapped as a substring match. Example: "50%" becomes "%50\%%", which finds
  // titles that contain "50%". An absent text gives "%%", which matches every held course.
  const std::string pattern = "%" + likeLiteral(searchStr.value_or("")) + "%";
  // Page numbers count from 1, and 0 is treated as 1. Example: pageNo 3 with pageSize 20 gives
  // offset 40; pageNo 0 or 1 gives offset 0.
  const long long offset =
      static_cast<long long>(std::max<std::uint32_t>(page->pageNo, 1) - 1) * page->pageSize;
  const pf::Array found = dbHelper->queryForList(
      CourseInfo::kClassName,
      "select ci.* from course_info ci inner join course_study_record csr on csr.course_id = ci.id "
      "where (ci.course_title like ? escape '\\' OR ci.teacher like ? escape '\\' OR ci.tag_name like ? "
      "escape '\\') and csr.user_id = ? limit ?,?",
      {pattern, pattern, pattern, userIdValue(), pf::Value(offset),
       pf::Value(static_cast<long long>(page->pageSize))});
  // Rows are first set to the raw CourseInfo results, so an empty result still leaves an empty,
  // non-null row array.
  page->rows = std::make_shared<pf::Array>(found);
  // The page moves forward even when nothing was found; callers detect the end from the empty
  // rows.
  page->pageNo = page->pageNo + 1;
  // Only a non-empty result is converted, since converting an empty one would give the same empty
  // array.
  if (!found.empty()) page->rows = arrayOf(getCourseViewInfosWithCourseInfos(page->rows));
  return page;
}

std::shared_ptr<CourseViewInfo> CourseService::ownCourseView(const std::string& courseId) {
  // Null when the learner has no study record for the course, because the inner join then yields
  // no row.
  return dbHelper
      ->queryForObject(CourseViewInfo::kClassName,
                       std::string(kOwnCourseColumns) + "WHERE csr.course_id = ? AND csr.user_id = ?",
                       {courseId, userIdValue()})
      .objectAs<CourseViewInfo>();
}

std::shared_ptr<CourseViewInfo> CourseService::getCourseViewInfoWithCourseID(
    const std::optional<std::string>& courseId, pf::ErrorPtr* unitsFailure) {
  if (!courseId) return nullptr;
  // A held course is read from the local database first, so the server is asked only about courses
  // the learner does not hold.
  if (auto own = ownCourseView(*courseId)) {
    own->selected = true;
    // A failed unit load still returns the course, with an empty unit list; the failure, if any,
    // is left in `unitsFailure`.
    own->scoInfoList = getScoViewInfosWithCourseViewInfo(own, true, unitsFailure).value_or(ScoViews{});
    return own;
  }
  // Not held: the server's course is used instead, and its view stays unselected.
  const auto course = courseInfoService_->getCourseById(courseId);
  if (!course) return nullptr;
  auto view = courseViewOf(*course);
  view->scoInfoList = getScoViewInfosWithCourseViewInfo(view, false, unitsFailure).value_or(ScoViews{});
  return view;
}

// ---- units ----

std::optional<CourseService::ScoViews> CourseService::getScoViewInfosWithCourseViewInfo(
    const std::shared_ptr<CourseViewInfo>& course, bool selected, pf::ErrorPtr* unitsFailure) {
  // Units are keyed by course id, so a course without one has none.
  if (!course || !course->id) return std::nullopt;
  if (selected) {
    // Makes sure the units are stored before they are read, fetching them from the server the
    // first time.
    if (!judgeHasScoInfoAndDownloadScoInfoWithCourseViewInfo(course, unitsFailure)) return std::nullopt;
    // The stored rows, joined with this learner's unit records.
    const std::optional<ScoViews> stored = storedUnitViews(*course->id);
    if (!stored) return std::nullopt;
    // Then each unit is marked downloaded or not.
    return getScoViewInfosForIsDownloadWithScoInfos(*stored, course->id);
  }
  // Unheld courses are never written locally; their units come from the server on each call.
  ScoViews views = unitViewsFromServer(*course, unitsFailure);
  // An empty list also covers a failed fetch, so callers see nullopt in both cases.
  if (views.empty()) return std::nullopt;
  return views;
}

std::optional<CourseService::ScoViews> CourseService::getScoViewInfosWithCourseViewInfo(
    const std::shared_ptr<CourseViewInfo>& course) {
  if (!course) return std::nullopt;
  // Decides held or not from this learner's study record count rather than the view's `selected`
  // flag.
  const int records =
      dbHelper
          ->queryForSingleResult(TypeCode::Int,
                                 "select count(*) from course_study_record where course_id = ? "
                                 "and user_id = ?",
                                 {textValue(course->id), userIdValue()})
          .intValue();
  // Any record at all (a count of 1 or more) counts as held.
  return getScoViewInfosWithCourseViewInfo(course, records > 0);
}

// Builds unit views for a course the learner does not hold, without storing anything.
CourseService::ScoViews CourseService::unitViewsFromServer(const CourseViewInfo& course, pf::ErrorPtr* failure) {
  Scos scos;
  // A single-video course has no unit list on the server. Its one unit is made here with a fresh
  // id, so that id differs on each call.
  if (CourseStandard::isSingleVideo(course.courseStandard)) {
    scos.push_back(addOneScreenScoWithCourseViewInfo(course));
  } else {
    const pf::ArrayPtr fetched = courseInfoService_->getCourseScoList(course.id, failure);
    // Fetch failed: no units, and the error has already gone to `failure` or to the delegate.
    if (!fetched) return {};
    scos = objectsOf<CourseSco>(*fetched);
    // Sorted here because, unlike the stored path, no SQL ORDER BY applies.
    sortByShowOrder(scos);
  }
  ScoViews views;
  for (const auto& sco : scos) views.push_back(scoViewOf(*sco));
  return views;
}

std::optional<CourseService::ScoViews> CourseService::storedUnitViews(const std::string& courseId) {
  // The LEFT JOIN keeps units the learner has not studied yet; their record columns stay empty.
  // Casting show order to FLOAT sorts "10" after "2.5", as scoSort does.
  const pf::Array rows =
      dbHelper->queryForList(ScoViewInfo::kClassName,
                             std::string(kUnitColumns) +
                                 "FROM ( SELECT * FROM course_sco WHERE course_id = ? ) si LEFT JOIN ( "
                                 "SELECT * FROM sco_study_record "
                                 "WHERE user_id = ? AND course_id = ? ) ssr ON si.sco_id = ssr.sco_id "
                                 "ORDER BY CAST(si.show_order as FLOAT) ASC",
                             {courseId, userIdValue(), courseId});
  // An empty result is returned as an empty list, not nullopt.
  return objectsOf<ScoViewInfo>(rows);
}

// Unsorted, in whatever order the table returns.
CourseService::Scos CourseService::storedScos(const std::string& courseId) {
  return objectsOf<CourseSco>(dbHelper->queryForList(
      CourseSco::kClassName, "select * from course_sco where course_id = ?", {courseId}));
}

bool CourseService::judgeHasScoInfoAndDownloadScoInfoWithCourseViewInfo(
    const std::shared_ptr<CourseViewInfo>& course, pf::ErrorPtr* unitsFailure) {
  if (!course || !course->id) return false;
  // Counts shared unit rows of the course, whichever learner stored them.
  const int stored =
      dbHelper
          ->queryForSingleResult(TypeCode::Int, "select count(*) from course_sco where course_id = ?",
                                 {*course->id})
          .intValue();
  // Only when nothing is stored are units fetched. Units that are already stored are kept as they
  // are here; synScoInfoWithCourseViewInfo is the call that refreshes them.
  if (stored < 1) {
    Scos scos;
    if (CourseStandard::isSingleVideo(course->courseStandard)) {
      scos.push_back(addOneScreenScoWithCourseViewInfo(*course));
    } else {
      const pf::ArrayPtr fetched = courseInfoService_->getCourseScoList(course->id, unitsFailure);
      // A failed or empty fetch stores nothing and reports false.
      if (!fetched || fetched->empty()) return false;
      scos = objectsOf<CourseSco>(*fetched);
    }
    // Units are renumbered before they are stored. A refused batch insert gives false, so callers
    // do not read a partial list as complete.
    if (!dbHelper->insertObjectsUseBatch(arrayOf(updateScoNameWithScoInfos(scos)))) return false;
  }
  // Reached both after storing and when units were already stored.
  downloadService_->getDownloadInfos();
  return true;
}

std::optional<CourseService::ScoViews> CourseService::getScoViewInfosForIsDownloadWithScoInfos(
    const ScoViews& scoInfos, const std::optional<std::string>& courseId) {
  // Nothing to mark gives nullopt rather than an empty list.
  if (scoInfos.empty()) return std::nullopt;
  // The ids of units the learner has downloaded for this course.
  const std::vector<std::string> downloaded = downloadService_->scoDownloadedWithCourseID(courseId);
  for (const auto& unit : scoInfos) {
    // A unit without an id is never marked downloaded. The lookup is linear in the downloaded list
    // for each unit.
    unit->hasDownload =
        unit->scoId && std::find(downloaded.begin(), downloaded.end(), *unit->scoId) != downloaded.end();
  }
  return scoInfos;
}

std::shared_ptr<CourseSco> CourseService::addOneScreenScoWithCourseViewInfo(const CourseViewInfo& course) {
  auto sco = std::make_shared<CourseSco>();
  sco->courseId = course.id;
  sco->scoId = CommonUtil::createNewUUID();
  sco->scoName = course.courseTitle;
  // Show order "1.0" parses to 1, so scoSort and the SQL cast both place this only unit first.
  sco->showOrder = "1.0";
  sco->videoUrl = course.videoUrl;
  return sco;
}

CourseService::Scos CourseService::updateScoNameWithScoInfos(Scos scoInfos) {
  // Stable sort by CourseSco::compare; units that compare equal keep their input order.
  std::stable_sort(scoInfos.begin(), scoInfos.end(),
                   [](const auto& a, const auto& b) { return a->compare(*b) < 0; });
  Scos named;
  // The position comes from the sorted index. Example: three units where the second has no name
  // become "1.<first>" and "3.<third>".
  for (std::size_t i = 0; i < scoInfos.size(); ++i) {
    auto& sco = scoInfos[i];
    if (!sco->scoName) continue;  // left out, but its position number stays used
    // Any leading numbering is stripped before the new number is added, so renaming twice does not
    // stack numbers. Example: "2.Intro" at position 1 becomes "1.Intro".
    sco->scoName = pf::format("%d.%@", static_cast<int>(i + 1), ScoNameNumbering::withoutNumbering(*sco->scoName));
    named.push_back(sco);
  }
  return named;
}

bool CourseService::scoSort(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  // A missing show order counts as 0 and sorts first. Example: "2.5" against "10" compares 2.5 <
  // 10, whereas text order would put "10" first.
  const double left = a ? pf::Value(*a).doubleValue() : 0;
  const double right = b ? pf::Value(*b).doubleValue() : 0;
  return left < right;
}

std::optional<CourseService::ScoViews> CourseService::synScoInfoWithCourseViewInfo(
    const std::shared_ptr<CourseViewInfo>& course, bool selected) {
  if (!course) return std::nullopt;
  // A single-video course's one unit is made locally, so there is nothing on the server to
  // refresh.
  if (CourseStandard::isSingleVideo(course->courseStandard)) return course->scoInfoList;
  const pf::ArrayPtr fetched = courseInfoService_->getCourseScoList(course->id);
  // A failed or empty fetch keeps the list the caller already has instead of clearing it.
  if (!fetched || fetched->empty()) return course->scoInfoList;
  if (selected)
    dbHelper->updateObjectsUseBatch(arrayOf(updateScoNameWithScoInfos(objectsOf<CourseSco>(*fetched))));
  // Reads the result again through the usual path. A held course is read from the store; an unheld
  // one is fetched from the server a second time.
  return getScoViewInfosWithCourseViewInfo(course, selected);
}

std::shared_ptr<ScoViewInfo> CourseService::getScoViewInfoWithScoID(const std::optional<std::string>& scoId) {
  // No id means no query.
  if (!scoId) return nullptr;
  auto unit =
      dbHelper
          ->queryForObject(ScoViewInfo::kClassName,
                           std::string(kUnitColumns) +
                               "FROM (SELECT * FROM course_sco WHERE sco_id = ?) si LEFT JOIN (SELECT * "
                               "FROM sco_study_record WHERE user_id = ? and sco_id = ?) ssr ON si.sco_id = "
                               "ssr.sco_id",
                           {*scoId, userIdValue(), *scoId})
          .objectAs<ScoViewInfo>();
  // Marked downloaded when the download service has an entry for the unit.
  if (unit) unit->hasDownload = downloadService_->sdiWithScoId(scoId) != nullptr;
  return unit;
}

pf::ObjectPtr CourseService::scoInfoWithScoId(const std::optional<std::string>& scoId) {
  if (!scoId) return nullptr;
  // The stored shared unit row is preferred when there is one.
  if (auto stored =
          dbHelper
              ->queryForObject(CourseSco::kClassName, "select * from course_sco where sco_id = ?", {*scoId})
              .objectAs<CourseSco>())
    return stored;
  // Other learners may hold download rows of the unit too: only this learner's course counts.
  const pf::Value courseId = dbHelper->queryForSingleResult(
      TypeCode::String, "select course_id from sco_download_info where sco_id = ? and user_id = ? limit 1",
      {*scoId, userIdValue()});
  // No download row of this learner for the unit: the unit cannot be traced to a course.
  if (!courseId.isString()) return nullptr;
  // Only a course the learner still holds is used.
  const auto course = ownCourseView(*courseId.string());
  if (!course) return nullptr;
  // Refreshes and stores the units as held, so the stored rows are in place for later lookups.
  const std::optional<ScoViews> refreshed = synScoInfoWithCourseViewInfo(course, true);
  if (!refreshed) return nullptr;
  // Compares the optional ids; a match needs both to hold the same string.
  for (const auto& unit : *refreshed)
    if (unit->scoId == scoId) return unit;
  return nullptr;
}

std::shared_ptr<CourseInfo> CourseService::courseInfoWithCourseId(
    const std::optional<std::string>& courseId) {
  // No id means no query.
  if (!courseId) return nullptr;
  return dbHelper
      ->queryForObject(CourseInfo::kClassName, "select * from course_info where id = ?", {*courseId})
      .objectAs<CourseInfo>();
}

std::shared_ptr<CourseInfo> CourseService::courseInfoOfSco(const std::shared_ptr<CourseSco>& sco) {
  // A null unit gives null, without querying.
  return sco ? courseInfoWithCourseId(sco->courseId) : nullptr;
}

std::shared_ptr<ScoStudyRecord> CourseService::scoStudyInfoOfScoInfo(const std::shared_ptr<CourseSco>& sco) {
  // A unit without an id cannot have a record.
  if (!sco || !sco->scoId) return nullptr;
  return dbHelper
      ->queryForObject(ScoStudyRecord::kClassName,
                       "select * from sco_study_record where sco_id = ? and user_id = ?",
                       {*sco->scoId, userIdValue()})
      .objectAs<ScoStudyRecord>();
}

std::shared_ptr<CourseStudyRecord> CourseService::courseStudyRecordOfCourse(
    const std::optional<std::string>& courseId) {
  if (!courseId) return nullptr;
  // The record of the signed-in learner only; other learners' records of the same course are not
  // returned.
  return dbHelper
      ->queryForObject(CourseStudyRecord::kClassName,
                       "select * from course_study_record where course_id = ? and user_id = ?",
                       {*courseId, userIdValue()})
      .objectAs<CourseStudyRecord>();
}

bool CourseService::hasSelectedCourse(const std::optional<std::string>& courseId) {
  // Held means this learner has a study record.
  return courseStudyRecordOfCourse(courseId) != nullptr;
}

CourseService::Scos CourseService::scoInfosOfCourse(const std::optional<std::string>& courseId) {
  if (!courseId) return {};
  Scos scos = storedScos(*courseId);
  // Only an empty store triggers the server fetch.
  if (scos.empty()) {
    const pf::ArrayPtr fetched = courseInfoService_->getCourseScoList(courseId);
    if (fetched && !fetched->empty()) {
      scos = objectsOf<CourseSco>(*fetched);
      // Stored as fetched, without the renumbering that updateScoNameWithScoInfos applies in other
      // paths. The insert's result is ignored, so the list is returned either way.
      dbHelper->insertObjectsUseBatch(fetched);
    }
  }
  // Sorted whether it came from the store or the server.
  sortByShowOrder(scos);
  return scos;
}

// Concatenated course by course, in the given order, with no sorting across courses. Courses
// without an id are skipped.
CourseService::Scos CourseService::scosOfCourses(const Courses& courses) {
  Scos scos;
  for (const auto& course : courses) {
    if (!course || !course->id) continue;
    const Scos ofCourse = storedScos(*course->id);
    scos.insert(scos.end(), ofCourse.begin(), ofCourse.end());
  }
  return scos;
}

bool CourseService::updateCourseLastModifyTimeWithCourseID(const std::optional<std::string>& courseId) {
  // getMyCourse orders by last_modify_time descending, and that ordering is what moves the course.
  return dbHelper->executeUpdate(
      "update course_study_record set last_modify_time = ? where course_id = ? and user_id = ?",
      {pf::Date::now(), textValue(courseId), userIdValue()});
}

// ---- selection and removal ----

std::shared_ptr<CourseViewInfo> CourseService::addSelectCourse(const std::shared_ptr<CourseViewInfo>& course,
                                                               const std::optional<pf::Date>& startStudyTime,
                                                               const std::optional<pf::Date>& endStudyTime) {
  if (!course || !course->id) return nullptr;
  // The server decides; a null record means the selection was refused.
  const auto record = courseInfoService_->selectCourse(course->id, startStudyTime, endStudyTime);
  // Refusal leaves the local store untouched and returns the caller's own view.
  if (!record) return course;
  auto stored = saveCourseInfoAndCourseStudyRecordWithCourseViewInfo(course, record);
  // Reloads the download lists once the course is stored.
  downloadService_->getDownloadInfos();
  return stored;
}

std::shared_ptr<CourseViewInfo> CourseService::saveCourseInfoAndCourseStudyRecordWithCourseViewInfo(
    const std::shared_ptr<CourseViewInfo>& course, const std::shared_ptr<CourseStudyRecord>& record) {
  if (!course || !course->id) return nullptr;
  const std::string courseId = *course->id;
  Scos units;
  // The units the view already carries; null entries are dropped.
  for (const auto& unit : course->scoInfoList)
    if (unit) units.push_back(scoOf(*unit));
  // Looks the course up by its key to see whether any learner already stored it.
  if (dbHelper->queryForObject(CourseInfo::kClassName, pf::Value(courseId))) {
    // Another learner holds the course: its shared rows stay as they are.
    if (storedScos(courseId).empty() && !units.empty()) dbHelper->insertObjectsUseBatch(arrayOf(units));
  } else {
    // First holder on this device: the course row and its renumbered units are written.
    dbHelper->insertObject(courseInfoOf(*course));
    if (!units.empty()) dbHelper->insertObjectsUseBatch(arrayOf(updateScoNameWithScoInfos(units)));
  }
  // A missing record still leaves the shared rows stored, but nothing is returned.
  if (!record) return nullptr;

  // The record's own course id is preferred, and the view's is used when the record has none.
  const pf::Value recordCourse = textValue(record->courseId ? record->courseId : course->id);
  // The old records are deleted first, so selecting the course again replaces them instead of
  // duplicating them.
  dbHelper->executeUpdate("delete from course_study_record where course_id = ? and user_id = ?",
                          {recordCourse, userIdValue()});
  dbHelper->executeUpdate("delete from sco_study_record where course_id = ? and user_id = ?",
                          {recordCourse, userIdValue()});
  // Fresh local ids for the new record and each unit record, so they never collide with rows
  // deleted just above.
  record->sid = CommonUtil::createNewUUID();
  dbHelper->insertObject(record);
  if (!record->scoStudyRecordList.empty()) {
    for (const auto& unitRecord : record->scoStudyRecordList) unitRecord->sid = CommonUtil::createNewUUID();
    dbHelper->insertObjectsUseBatch(arrayOf(record->scoStudyRecordList));
  }
  // Re-read from the store, so the view returned carries the stored record and units as the
  // learner's own.
  return getCourseViewInfoWithCourseID(courseId);
}

bool CourseService::removeSelectCourse(const std::optional<std::string>& courseId) {
  if (!courseId) return false;
  // The server is asked first; local rows are removed only when it agrees.
  const bool removed = courseInfoService_->removeSelectedCourse(courseId);
  if (removed) {
    auto course = std::make_shared<CourseInfo>();
    course->id = courseId;
    // A failure while deleting locally is logged and does not stop the download cleanup below.
    try {
      deleteCourseAndScoWithCourseID({course});
    } catch (const std::exception& e) {
      pf::logf("giving up course %@: %@", *courseId, e.what());
    }
    removeDownloadInfosOfCourses({course});
  }
  // Runs whether or not the server removed the selection.
  downloadService_->getDownloadInfos();
  return removed;
}

void CourseService::deleteCourseAndScoWithCourseID(const Courses& courses) {
  if (courses.empty()) return;
  const pf::Value user = userIdValue();
  for (const auto& course : courses) {
    if (!course || !course->id) continue;
    // The id is bound once and used in each statement for this course.
    const pf::Value id(*course->id);
    dbHelper->executeUpdate("delete from course_study_record where course_id = ? and user_id = ?",
                            {id, user});
    dbHelper->executeUpdate("delete from sco_study_record where course_id = ? and user_id = ?", {id, user});
    // Counted after this learner's record is gone, so what remains are other learners' records.
    const int holders =
        dbHelper
            ->queryForSingleResult(TypeCode::Int,
                                   "select count(*) from course_study_record where course_id = ?", {id})
            .intValue();
    // The shared course and unit rows go only once no learner holds the course.
    if (holders < 1) {
      dbHelper->executeUpdate("delete from course_info where id = ?", {id});
      dbHelper->executeUpdate("delete from course_sco where course_id = ?", {id});
    }
  }
  removeDownloadInfosOfCourses(courses);
}

void CourseService::removeDownloadInfosOfCourses(const Courses& courses) {
  if (courses.empty()) return;
  // The lists may not have been loaded yet: the learner's downloads are found in the table then.
  downloadService_->getDownloadInfos();
  for (const auto& course : courses) {
    if (!course || !course->id) continue;
    // Each of the course's download records is wrapped as a marked item, which is the form the
    // removal call takes.
    std::vector<std::shared_ptr<SelectedObject>> marked;
    for (const auto& record : downloadService_->downloadInfos()) {
      if (record->courseId != course->id) continue;
      auto item = std::make_shared<SelectedObject>(pf::Value(pf::ObjectPtr(record)));
      item->selected = true;
      marked.push_back(std::move(item));
    }
    downloadService_->removeDownloadScosInMarkableDownloadScos(marked);
    // Reloaded after each course, so the next course is matched against the lists as they stand
    // after this removal.
    downloadService_->getDownloadInfos();
  }
}

// ---- brief, comments, rights ----

std::optional<std::string> CourseService::courseBriefOfCourse(const std::optional<std::string>& courseId) {
  if (!courseId) return std::nullopt;
  // Only the five brief columns are read from the store.
  auto course = dbHelper
                    ->queryForObject(CourseInfo::kClassName,
                                     "select objectives,outline,orient_obj,teacher_introduction,meaning from "
                                     "course_info where id = ?",
                                     {*courseId})
                    .objectAs<CourseInfo>();
  // Offline, the stored brief is used without asking the server.
  if (CommonUtil::isOnline()) {
    // A failed call keeps the stored brief rather than showing none.
    if (auto fresh = courseInfoService_->getCourseById(courseId)) {
      // The full server course replaces the stored row, so the next offline read shows the fresh
      // brief.
      dbHelper->updateObject(fresh);
      course = fresh;
    }
  }
  // Neither stored nor fetched: no brief.
  if (!course) return std::nullopt;
  return courseBriefWithCourse(*course);
}

std::optional<std::string> CourseService::courseBriefWithCourse(const CourseInfo& course) {
  // Nullopt only when all five fields are absent. If any one is present, every section is shown,
  // and the absent ones read kEmptyBriefSection.
  if (!course.objectives && !course.meaning && !course.teacherIntroduction && !course.orientObj &&
      !course.outline)
    return std::nullopt;
  return constructBranchedBrief(course.objectives, "课程目标") +
         constructBranchedBrief(course.outline, "课程提纲") +
         constructBranchedBrief(course.orientObj, "课程对象") +
         constructBranchedBrief(course.teacherIntroduction, "讲师介绍") +
         constructBranchedBrief(course.meaning, "课程意义");
}

std::string CourseService::constructBranchedBrief(const std::optional<std::string>& content,
                                                  const std::string& title) {
  // Widths scale from a 320-point reference. Example: a screen width of 375 gives width
  // 375/320*310 = 363 and font size 375/320*14 = 16, both truncated.
  const double screenWidth = pf::Screen::mainScreen().bounds().size.width;
  const int width = static_cast<int>(screenWidth / 320 * 310);
  const int fontSize = static_cast<int>(screenWidth / 320 * 14);
  // The title is HTML-escaped; the content is filtered to plain formatting instead of escaped.
  return pf::format(kBriefFormat, width, fontSize, StringUtil::htmlEscaped(title),
                    content ? HtmlFormattingFilter::filtered(*content) : std::string(kEmptyBriefSection));
}

std::optional<std::vector<std::shared_ptr<Discuss>>> CourseService::courseCommentsOfCourse(
    const std::optional<std::string>& courseId, const std::shared_ptr<Page>& page) {
  // The server's paged comment list; its rows become Discuss objects.
  const auto answer = commentService_->loadDiscuss(page, courseId);
  // A failed call or a page without rows gives nullopt, unlike an empty list.
  if (!answer || !answer->rows) return std::nullopt;
  return objectsOf<Discuss>(*answer->rows);
}

bool CourseService::addCommentForCourse(const std::optional<std::string>& courseId,
                                        const std::optional<std::string>& content) {
  // A missing course, or missing or empty text, is refused before any server call.
  if (!courseId || !content || content->empty()) return false;
  return commentService_->commentCourse(content, courseId) != nullptr;
}

bool CourseService::addReplyForCourseComment(const std::shared_ptr<Discuss>& comment,
                                             const std::optional<std::string>& content,
                                             const std::optional<std::string>& courseId) {
  if (!comment || !content || content->empty() || !courseId) return false;
  // The reply is tied to the comment through its idPath.
  return commentService_->replyCourse(content, comment->idPath, courseId) != nullptr;
}

bool CourseService::hasPurview(const std::optional<std::string>& courseId, pf::ErrorPtr* failure) {
  // Passed through; with `failure` given, the error stays there for the caller.
  return courseInfoService_->hasPurview(courseId, failure);
}

// ---- pass rate and badge ----

std::string CourseService::corpStudyRateKey(const std::string& corpCode) {
  // Example: corporation code "A1" gives the settings key "corp_study_rate_A1".
  return pf::format(kCorpStudyRateKeyFormat, corpCode);
}

void CourseService::syncCorpStudyRateWithCorpCode(const std::optional<std::string>& corpCode) {
  if (!corpCode) return;
  // A server answer of 0 or less counts as no rate.
  const float rate = courseInfoService_->getCourseRate();
  const std::string key = corpStudyRateKey(*corpCode);
  const std::optional<std::string> stored = dbHelper->valueForSettingKey(key);
  // Nothing stored yet: the server rate is stored, or 100 when it gave none.
  if (!stored) {
    dbHelper->setValue(pf::format("%f", rate > 0 ? static_cast<double>(rate) : 100.0), key);
  } else if (rate > 0 && pf::Value(*stored).floatValue() != rate) {
    dbHelper->setValue(pf::format("%f", static_cast<double>(rate)), key);
  }
}

float CourseService::getCorpStudyRate() {
  const std::optional<std::string> corpCode = commonService_->getCurrentCorpcode();
  // No signed-in corporation: 0, the same value as when no rate is stored.
  if (!corpCode) return 0;
  const std::optional<std::string> stored = dbHelper->valueForSettingKey(corpStudyRateKey(*corpCode));
  return stored ? pf::Value(*stored).floatValue() : 0;
}

void CourseService::updateCourseReminder() {
  // A course counts as unfinished while its study rate is below 100, for this learner only.
  const int unfinished =
      dbHelper
          ->queryForSingleResult(
              TypeCode::Int,
              "select count(*) from course_study_record where study_rate < 100.0 and user_id = ?",
              {userIdValue()})
          .intValue();
  // The count is sent as the badge of the course module.
  reminderService_->updateMobileAppReminderWithAppCode(kCourseAppCode, unfinished);
}

}  // namespace app
