/*
 * Each of the server's course operations becomes one blocking remote call. The arguments go into a
 * parameter dictionary, the element types of any lists in the answer are registered, and the
 * answer is read as the method's class or type code and narrowed to the return type. Registration
 * must come before performRemoteMethod, because the answer is read inside that call. Every call
 * whose answer may hold CourseInfo first registers teacherList.
 */
#include "app/service/cms/OpenCourseInfoService.h"

#include "app/model/cms/CourseSco.h"
#include "app/model/cms/PopularizeResource.h"
#include "app/service/cmn/OpenText.h"
#include "app/service/cms/OpenArgument.h"
#include "core/open/OpenExtension.h"
#include "core/open/ServiceManager.h"
#include "core/reflect/ReflectionUtil.h"

namespace app {

namespace {

// Every answer that may carry courses carries their teachers.
void registerCourseTeachers() {
  // CourseInfo's teacherList holds Teacher objects. It is registered before each such call, so
  // every method is ready whichever of them runs first.
  ReflectionUtil::setArrayType(Teacher::kClassName, "teacherList", CourseInfo::kClassName);
}

}  // namespace

std::shared_ptr<CourseInfo> OpenCourseInfoService::getCourseById(const std::optional<std::string>& courseId) {
  ServiceManager::ParamDic params{{"courseId", openText(courseId)}};
  registerCourseTeachers();
  return ServiceManager::performRemoteMethod(kGetCourseByIdPath, params, CourseInfo::kClassName, delegate())
      .objectAs<CourseInfo>();
}

std::shared_ptr<CourseInfo> OpenCourseInfoService::getByCode(const std::optional<std::string>& courseCode) {
  ServiceManager::ParamDic params{{"courseCode", openText(courseCode)}};
  registerCourseTeachers();
  return ServiceManager::performRemoteMethod(kGetByCodePath, params, CourseInfo::kClassName, delegate())
      .objectAs<CourseInfo>();
}

// Each of the answer's three lists holds CourseInfo, and those courses carry teachers, so four
// registrations precede the call.
std::shared_ptr<SyncDetail> OpenCourseInfoService::syncCourse(const pf::ArrayPtr& clientCourses) {
  ServiceManager::ParamDic params{{"clientCourses", openValue(pf::Value(clientCourses))}};
  ReflectionUtil::setArrayType(CourseInfo::kClassName, "deleteList", SyncDetail::kClassName);
  ReflectionUtil::setArrayType(CourseInfo::kClassName, "updateList", SyncDetail::kClassName);
  ReflectionUtil::setArrayType(CourseInfo::kClassName, "addList", SyncDetail::kClassName);
  registerCourseTeachers();
  const pf::Value answer =
      ServiceManager::performRemoteMethod(kSyncCoursePath, params, SyncDetail::kClassName, delegate());
  auto detail = answer.objectAs<SyncDetail>();
  // A nil answer is the failed call, which is left to the reporting done with the delegate. Only a
  // non-nil answer of another shape is reported here, and both cases answer null.
  if (!detail && !answer.isNil()) reportUnexpectedAnswer(kSyncCoursePath, SyncDetail::kClassName);
  return detail;
}

pf::ArrayPtr OpenCourseInfoService::getCourseScoList(const std::optional<std::string>& courseId,
                                                     pf::ErrorPtr* failure) {
  ServiceManager::ParamDic params{{"courseId", openText(courseId)}};
  // With failure given, the delegate argument is nullptr, so the error lands only in *failure;
  // without it the delegate hears of it.
  return ServiceManager::performRemoteMethod(kGetCourseScoListPath, params, CourseSco::kClassName,
                                             failure ? nullptr : delegate(), failure)
      .array();
}

pf::DictionaryPtr OpenCourseInfoService::getCourseInfoByCourseIds(const pf::ArrayPtr& courseIds) {
  ServiceManager::ParamDic params{{"courseIds", openValue(pf::Value(courseIds))}};
  // Nothing is registered for this answer; it is taken as the dictionary the server sent.
  return ServiceManager::performRemoteMethod(kGetCourseInfoByCourseIdsPath, params, "NSDictionary",
                                             delegate())
      .dictionary();
}

float OpenCourseInfoService::getCourseRate() {
  ServiceManager::ParamDic params;
  // Read with type code "f" and narrowed by floatValue; a failed call gives 0, the same as a rate
  // of 0.
  return ServiceManager::performRemoteMethod(kGetCourseRatePath, params, "f", delegate()).floatValue();
}

pf::ArrayPtr OpenCourseInfoService::loadPopularizeCourse() {
  ServiceManager::ParamDic params;
  return ServiceManager::performRemoteMethod(kLoadPopularizeCoursePath, params,
                                             PopularizeResource::kClassName, delegate())
      .array();
}

std::shared_ptr<Page> OpenCourseInfoService::loadCourseInfoList(const std::shared_ptr<Page>& page,
                                                                const std::optional<std::string>& categoryId,
                                                                const std::optional<std::string>& keywords,
                                                                bool supportMobile) {
  ServiceManager::ParamDic params{{"page", openValue(pf::Value(page))},
                                  {"keywords", openText(keywords)},
                                  {"categoryId", openText(categoryId)},
                                  {"supportMobile", openValue(pf::Value(pf::Number(supportMobile)))}};
  // The returned Page's rows are registered as CourseInfo, and with them their teachers.
  ReflectionUtil::setArrayType(CourseInfo::kClassName, "rows", Page::kClassName);
  registerCourseTeachers();
  return ServiceManager::performRemoteMethod(kLoadCourseInfoListPath, params, Page::kClassName, delegate())
      .objectAs<Page>();
}

int OpenCourseInfoService::myCourseReminder() {
  ServiceManager::ParamDic params;
  // Read with type code "i" through intValue; a failed call gives 0.
  return ServiceManager::performRemoteMethod(kMyCourseReminderPath, params, "i", delegate()).intValue();
}

std::shared_ptr<CourseStudyRecord> OpenCourseInfoService::selectCourse(
    const std::optional<std::string>& courseId, const std::optional<pf::Date>& startTime,
    const std::optional<pf::Date>& endTime) {
  // The dates go through openArgument, so an absent start or end becomes nil and is sent as null.
  ServiceManager::ParamDic params{{"courseId", openText(courseId)},
                                  {"startTime", openValue(openArgument(startTime))},
                                  {"endTime", openValue(openArgument(endTime))}};
  ReflectionUtil::setArrayType(ScoStudyRecord::kClassName, "scoStudyRecordList",
                               CourseStudyRecord::kClassName);
  return ServiceManager::performRemoteMethod(kSelectCoursePath, params, CourseStudyRecord::kClassName,
                                             delegate())
      .objectAs<CourseStudyRecord>();
}

bool OpenCourseInfoService::removeSelectedCourse(const std::optional<std::string>& courseId) {
  ServiceManager::ParamDic params{{"courseId", openText(courseId)}};
  // Read with type code "c" as boolValue; false covers both a refusal and a failed call.
  return ServiceManager::performRemoteMethod(kRemoveSelectedCoursePath, params, "c", delegate()).boolValue();
}

bool OpenCourseInfoService::hasPurview(const std::optional<std::string>& courseId, pf::ErrorPtr* failure) {
  ServiceManager::ParamDic params{{"courseId", openText(courseId)}};
  // Same failure routing as getCourseScoList: a given failure pointer takes the error while the
  // delegate argument is nullptr.
  return ServiceManager::performRemoteMethod(kHasPurviewPath, params, "c", failure ? nullptr : delegate(),
                                             failure)
      .boolValue();
}

}  // namespace app
