/*
 * Calls the server's paper endpoints through ServiceManager. Both loaders register the element
 * types of questions, items and attachments before each call, so nested arrays decode as typed
 * objects. listOf turns an array answer into a typed list, and batchSubmit sends all papers as one
 * array parameter.
 */
#include "app/service/ems/OpenPaperService.h"

#include "app/service/cmn/OpenText.h"
#include "core/open/OpenExtension.h"
#include "core/open/ServiceManager.h"
#include "core/reflect/ReflectionUtil.h"

namespace app {

namespace {

void registerPaperElementTypes() {
  ReflectionUtil::setArrayType(EmsQuestion::kClassName, "questions", EmsPaper::kClassName);
  ReflectionUtil::setArrayType(EmsQuestionItem::kClassName, "items", EmsQuestion::kClassName);
  ReflectionUtil::setArrayType(EmsAttachment::kClassName, "attachments", EmsQuestion::kClassName);
}

template <typename T>
std::optional<std::vector<std::shared_ptr<T>>> listOf(const pf::Value& answer) {
  // A non-array answer gives nullopt. Elements that do not convert are dropped, so the list can be
  // shorter than the array.
  if (!answer.isArray()) return std::nullopt;
  std::vector<std::shared_ptr<T>> list;
  for (const pf::Value& element : *answer.array()) {
    if (auto typed = element.objectAs<T>()) list.push_back(std::move(typed));
  }
  return list;
}

}  // namespace

std::optional<std::vector<std::shared_ptr<EmsPaper>>> OpenPaperService::loadPapers(
    const std::optional<std::string>& examId) {
  // The server expects the key even without an exam.
  ServiceManager::ParamDic params{{"examIds", openText(examId)}};
  registerPaperElementTypes();
  return listOf<EmsPaper>(ServiceManager::performRemoteMethod("/v1/ems/paper/loadPapers", params,
                                                              EmsPaper::kClassName, delegate()));
}

std::shared_ptr<EmsPaper> OpenPaperService::getLastPaper(const std::optional<std::string>& examId) {
  ServiceManager::ParamDic params;
  // Unlike loadPapers, the examId key is left out when there is no exam.
  if (examId) params["examId"] = openValue(pf::Value(*examId));
  registerPaperElementTypes();
  return ServiceManager::performRemoteMethod("/v1/ems/paper/getLastPaper", params, EmsPaper::kClassName,
                                             delegate())
      .objectAs<EmsPaper>();
}

std::optional<std::vector<std::shared_ptr<ExamSubmitResult>>> OpenPaperService::batchSubmit(
    const std::vector<std::shared_ptr<EmsPaper>>& papers, pf::ErrorPtr* failure) {
  auto list = std::make_shared<pf::Array>();
  for (const auto& paper : papers) list->push_back(pf::Value(pf::ObjectPtr(paper)));
  ServiceManager::ParamDic params{{"papers", openValue(pf::Value(list))}};
  // With failure given, no delegate is passed, so the error reaches only the caller.
  return listOf<ExamSubmitResult>(ServiceManager::performRemoteMethod(
      "/v1/ems/paper/batchSubmit", params, ExamSubmitResult::kClassName, failure ? nullptr : delegate(),
      failure));
}

}  // namespace app
