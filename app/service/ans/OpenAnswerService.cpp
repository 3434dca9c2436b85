/*
 * Wraps four answer calls to the server. Each builds a parameter dictionary from its arguments,
 * makes one remote call through ServiceManager with this service's delegate, and decodes the
 * reply. Calls given a result class decode it through objectAs, which yields null when the reply
 * is not that type.
 */
#include "app/service/ans/OpenAnswerService.h"

#include "app/service/cmn/OpenText.h"
#include "core/open/ServiceManager.h"
#include "core/reflect/ReflectionUtil.h"

namespace app {

std::shared_ptr<Answer> OpenAnswerService::add(const std::shared_ptr<Answer>& answer) {
  ServiceManager::ParamDic params{{"answer", openValue(answer)}};
  return ServiceManager::performRemoteMethod("/v1/qa/answer/add", params, Answer::kClassName, delegate())
      .objectAs<Answer>();
}

std::shared_ptr<Page> OpenAnswerService::loadAnswers(const std::optional<std::string>& questionId,
                                                     const std::shared_ptr<Page>& page) {
  ServiceManager::ParamDic params{{"questionId", openText(questionId)}, {"page", openValue(page)}};
  // Answer is registered as Page's row type before every page call. Other services register their
  // own row classes under the same Page field, so a registration left over from them would decode
  // these rows as the wrong type.
  ReflectionUtil::setArrayType(Answer::kClassName, "rows", Page::kClassName);
  return ServiceManager::performRemoteMethod("/v1/qa/answer/loadAnswers", params, Page::kClassName,
                                             delegate())
      .objectAs<Page>();
}

bool OpenAnswerService::agree(const std::optional<std::string>& answerId) {
  ServiceManager::ParamDic params{{"answerId", openText(answerId)}};
  return ServiceManager::performRemoteMethod("/v1/qa/answer/agree", params, delegate());
}

std::shared_ptr<Answer> OpenAnswerService::update(const std::shared_ptr<Answer>& answer) {
  ServiceManager::ParamDic params{{"answer", openValue(answer)}};
  return ServiceManager::performRemoteMethod("/v1/qa/answer/update", params, Answer::kClassName, delegate())
      .objectAs<Answer>();
}

}  // namespace app
