/*
 * Maps the three survey operations to blocking remote calls. Before the sync it registers the
 * element types of the nested lists, so the answer decodes into surveys with their questions,
 * replies, answers and options.
 */
#include "app/service/qsm/OpenSurveyService.h"

#include "core/open/OpenExtension.h"
#include "core/open/ServiceManager.h"
#include "core/reflect/ReflectionUtil.h"

namespace app {

std::shared_ptr<SyncResult> OpenSurveyService::sync(const std::optional<pf::Date>& lastUpdateTime) {
  ServiceManager::ParamDic params;
  // Without a time the key is left out entirely rather than sent as null.
  if (lastUpdateTime) params["lastUpdateTime"] = openValue(*lastUpdateTime);
  ReflectionUtil::setArrayType(QsmSurvey::kClassName, "results", SyncResult::kClassName);
  ReflectionUtil::setArrayType(QsmQuestion::kClassName, "questions", QsmSurvey::kClassName);
  ReflectionUtil::setArrayType(QsmSurveyReply::kClassName, "replyList", QsmSurvey::kClassName);
  ReflectionUtil::setArrayType(QsmUserAnswer::kClassName, "userAnswers", QsmSurvey::kClassName);
  ReflectionUtil::setArrayType(QsmQuestionOption::kClassName, "items", QsmQuestion::kClassName);
  return ServiceManager::performRemoteMethod(kSyncUri, params, SyncResult::kClassName, delegate())
      .objectAs<SyncResult>();
}

bool OpenSurveyService::batchSubmit(const std::vector<std::shared_ptr<QsmSurvey>>& surveys,
                                    pf::ErrorPtr* failure) {
  ServiceManager::ParamDic params{
      {"surveys", openValue(pf::Value(pf::Array(surveys.begin(), surveys.end())))}};
  // A given failure pointer keeps the delegate out, so a failed submission is reported once, to
  // exactly one of the two.
  return ServiceManager::performRemoteMethod(kBatchSubmitUri, params, failure ? nullptr : delegate(), failure);
}

int OpenSurveyService::reminder() {
  ServiceManager::ParamDic params;
  return ServiceManager::performRemoteMethod(kReminderUri, params, "i", delegate()).intValue();
}

}  // namespace app
