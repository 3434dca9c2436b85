/*
 * Three forms of the study-record sync share one server path: unit lists are registered as
 * ScoStudyRecord and the answer must be a list. The first holds request and answer in memory. The
 * second hands each answered record to a sink as it is read. The third also draws the request's
 * records from a source.
 */
#include "app/service/cms/OpenPhoneCourseStudyRecordService.h"

#include "core/open/OpenExtension.h"
#include "core/open/ServiceManager.h"
#include "core/reflect/ReflectionUtil.h"

namespace app {

namespace {

// Each of the server's records of the answer handed on as it is read.
JsonUtil::ElementSink studyRecordElements(const OpenPhoneCourseStudyRecordService::RecordSink& take) {
  // The sink holds take by reference, so it must not outlive the sync call that built it. Elements
  // not readable as CourseStudyRecord are dropped, and every element, dropped or not, answers
  // true.
  return [&take](pf::Value record) {
    if (auto courseRecord = record.objectAs<CourseStudyRecord>()) take(std::move(courseRecord));
    return true;
  };
}

}  // namespace

pf::ArrayPtr OpenPhoneCourseStudyRecordService::sync(const pf::ArrayPtr& clientRecords) {
  ServiceManager::ParamDic params{{"clientRecords", openValue(pf::Value(clientRecords))}};
  ReflectionUtil::setArrayType(ScoStudyRecord::kClassName, "scoStudyRecordList",
                               CourseStudyRecord::kClassName);
  const pf::Value answer =
      ServiceManager::performRemoteMethod(kSyncPath, params, CourseStudyRecord::kClassName, delegate());
  // A nil answer is the failed call; only another non-list shape is reported here, and array()
  // then gives null.
  if (!answer.isNil() && !answer.isArray()) reportUnexpectedAnswer(kSyncPath, "list of study records");
  return answer.array();
}

bool OpenPhoneCourseStudyRecordService::sync(const pf::ArrayPtr& clientRecords, const RecordSink& take) {
  ServiceManager::ParamDic params{{"clientRecords", openValue(pf::Value(clientRecords))}};
  ReflectionUtil::setArrayType(ScoStudyRecord::kClassName, "scoStudyRecordList",
                               CourseStudyRecord::kClassName);
  const pf::Value answer = ServiceManager::performRemoteListMethod(kSyncPath, params, CourseStudyRecord::kClassName,
                                                                   studyRecordElements(take), delegate());
  return answeredList(answer);
}

bool OpenPhoneCourseStudyRecordService::sync(const RecordSource& next, const RecordSink& take) {
  ServiceManager::ParamDic params;
  const ServiceManager::StreamedParameter clientRecords{
      "clientRecords", [&next](const ServiceManager::StreamedParameter::Put& put) {
        // Each element comes from next; a null record yields nullopt, which ends the written list.
        const JsonUtil::ElementSource element = [&next]() -> std::optional<pf::Value> {
          std::shared_ptr<CourseStudyRecord> record = next();
          if (!record) return std::nullopt;
          return pf::Value(pf::ObjectPtr(std::move(record)));
        };
        // The list goes out through put in pieces of about kRequestPieceBytes instead of as one
        // text.
        return JsonUtil::writeJsonList(element, put, kRequestPieceBytes);
      }};
  ReflectionUtil::setArrayType(ScoStudyRecord::kClassName, "scoStudyRecordList",
                               CourseStudyRecord::kClassName);
  const pf::Value answer = ServiceManager::performRemoteListMethod(
      kSyncPath, params, clientRecords, CourseStudyRecord::kClassName, studyRecordElements(take), delegate());
  return answeredList(answer);
}

bool OpenPhoneCourseStudyRecordService::answeredList(const pf::Value& answer) {
  if (!answer.isNil() && !answer.isArray()) reportUnexpectedAnswer(kSyncPath, "list of study records");
  // An empty list still counts as answered: true, with take never called.
  return answer.isArray();
}

}  // namespace app
