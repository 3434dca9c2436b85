#include "app/service/cms/OpenPhoneCourseStudyRecordService.h"

#include "core/open/OpenExtension.h"
#include "core/open/ServiceManager.h"
#include "core/reflect/ReflectionUtil.h"

namespace app {

pf::ArrayPtr OpenPhoneCourseStudyRecordService::sync(const pf::ArrayPtr& clientRecords) {
  ServiceManager::ParamDic params{{"clientRecords", openValue(pf::Value(clientRecords))}};
  ReflectionUtil::setArrayType(ScoStudyRecord::kClassName, "scoStudyRecordList",
                               CourseStudyRecord::kClassName);
  const pf::Value answer =
      ServiceManager::performRemoteMethod(kSyncPath, params, CourseStudyRecord::kClassName, delegate());
  if (!answer.isNil() && !answer.isArray()) reportUnexpectedAnswer(kSyncPath, "list of study records");
  return answer.array();
}

bool OpenPhoneCourseStudyRecordService::sync(const pf::ArrayPtr& clientRecords, const RecordSink& take) {
  ServiceManager::ParamDic params{{"clientRecords", openValue(pf::Value(clientRecords))}};
  ReflectionUtil::setArrayType(ScoStudyRecord::kClassName, "scoStudyRecordList",
                               CourseStudyRecord::kClassName);
  const JsonUtil::ElementSink eachRecord = [&take](pf::Value record) {
    if (auto courseRecord = record.objectAs<CourseStudyRecord>()) take(std::move(courseRecord));
    return true;
  };
  const pf::Value answer = ServiceManager::performRemoteListMethod(kSyncPath, params, CourseStudyRecord::kClassName,
                                                                   eachRecord, delegate());
  if (!answer.isNil() && !answer.isArray()) reportUnexpectedAnswer(kSyncPath, "list of study records");
  return answer.isArray();
}

}  // namespace app
