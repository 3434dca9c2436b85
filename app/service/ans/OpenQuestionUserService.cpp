/*
 * Fetches one learner's profile with a single remote call, decoding the reply as QuestionUser
 * through objectAs, which gives null when the reply is not one.
 */
#include "app/service/ans/OpenQuestionUserService.h"

#include "app/service/cmn/OpenText.h"
#include "core/open/ServiceManager.h"

namespace app {

std::shared_ptr<QuestionUser> OpenQuestionUserService::getUserInfo(const std::optional<std::string>& userId) {
  ServiceManager::ParamDic params{{"userId", openText(userId)}};
  return ServiceManager::performRemoteMethod("/v1/qa/questionuser/getUserInfo", params,
                                             QuestionUser::kClassName, delegate())
      .objectAs<QuestionUser>();
}

}  // namespace app
