/*
 * The three public queries share one loader and differ only in the URI. Each sends the survey, the
 * name, organization and position filters and the page, and decodes the answer as a Page.
 */
#include "app/service/qsm/OpenQuestionnaireUserService.h"

#include "app/model/qsm/QuestionnaireUser.h"
#include "app/service/cmn/OpenText.h"
#include "core/open/OpenExtension.h"
#include "core/open/ServiceManager.h"
#include "core/reflect/ReflectionUtil.h"

namespace app {

std::shared_ptr<Page> OpenQuestionnaireUserService::getAnsweredUsers(
    const std::optional<std::string>& surveyId, const std::optional<std::string>& userName,
    const std::optional<std::string>& organizationId, const std::optional<std::string>& positionId,
    const std::shared_ptr<Page>& page) {
  return loadUsers(kAnsweredUri, surveyId, userName, organizationId, positionId, page);
}

std::shared_ptr<Page> OpenQuestionnaireUserService::getUnAnsweredUsers(
    const std::optional<std::string>& surveyId, const std::optional<std::string>& userName,
    const std::optional<std::string>& organizationId, const std::optional<std::string>& positionId,
    const std::shared_ptr<Page>& page) {
  return loadUsers(kUnAnsweredUri, surveyId, userName, organizationId, positionId, page);
}

std::shared_ptr<Page> OpenQuestionnaireUserService::getSurveyRelUsers(
    const std::optional<std::string>& surveyId, const std::optional<std::string>& userName,
    const std::optional<std::string>& organizationId, const std::optional<std::string>& positionId,
    const std::shared_ptr<Page>& page) {
  return loadUsers(kRelatedUri, surveyId, userName, organizationId, positionId, page);
}

std::shared_ptr<Page> OpenQuestionnaireUserService::loadUsers(
    const char* uri, const std::optional<std::string>& surveyId, const std::optional<std::string>& userName,
    const std::optional<std::string>& organizationId, const std::optional<std::string>& positionId,
    const std::shared_ptr<Page>& page) {
  // The four filters go through openText and the page through openValue as an object. Every key is
  // present in every call, whatever the arguments.
  ServiceManager::ParamDic params{{"surveyId", openText(surveyId)},
                                  {"userName", openText(userName)},
                                  {"organizationId", openText(organizationId)},
                                  {"positionId", openText(positionId)},
                                  {"page", openValue(page)}};
  // Registers QuestionnaireUser as the element type of Page's rows before the call, so the rows in
  // the answer are built as QuestionnaireUser objects.
  ReflectionUtil::setArrayType(QuestionnaireUser::kClassName, "rows", Page::kClassName);
  // A failed call, or an answer that is not a Page, gives null; the delegate is the one told of a
  // failure.
  return ServiceManager::performRemoteMethod(uri, params, Page::kClassName, delegate()).objectAs<Page>();
}

}  // namespace app
