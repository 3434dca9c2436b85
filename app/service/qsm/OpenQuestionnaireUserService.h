/*
 * Declares the survey participant queries. Each of the three public methods is a thin wrapper that
 * passes its own URI constant to the private loadUsers, so all three send identical parameters and
 * decode identical Pages.
 */
#pragma once
// The participant lists of one survey under "/v1/qsm/questionnaireuser/": who answered, who has not
// yet, and everyone the survey was published to. Each answers a Page of QuestionnaireUser, or null.
// Every argument may be nil; it is then sent as "null".

#include <memory>
#include <optional>
#include <string>

#include "app/Namespace.h"
#include "app/model/cmn/Page.h"
#include "core/open/OpenService.h"

namespace app {

// Declares no fields of its own; each call blocks its thread until ServiceManager has an answer.
class OpenQuestionnaireUserService : public OpenService {
 public:
  // The three endpoints differ only in their last path segment; loadUsers receives one of them as
  // its uri.
  static constexpr char kAnsweredUri[] = "/v1/qsm/questionnaireuser/getAnsweredUsers";
  static constexpr char kUnAnsweredUri[] = "/v1/qsm/questionnaireuser/getUnAnsweredUsers";
  static constexpr char kRelatedUri[] = "/v1/qsm/questionnaireuser/getSurveyRelUsers";

  using OpenService::OpenService;

  // Users who answered the survey, narrowed by the name, organization and position filters, in the
  // slice the page asks for.
  std::shared_ptr<Page> getAnsweredUsers(const std::optional<std::string>& surveyId,
                                         const std::optional<std::string>& userName,
                                         const std::optional<std::string>& organizationId,
                                         const std::optional<std::string>& positionId,
                                         const std::shared_ptr<Page>& page);
  // Users the survey was published to who have not answered it yet, with the same filters and
  // paging as getAnsweredUsers.
  std::shared_ptr<Page> getUnAnsweredUsers(const std::optional<std::string>& surveyId,
                                           const std::optional<std::string>& userName,
                                           const std::optional<std::string>& organizationId,
                                           const std::optional<std::string>& positionId,
                                           const std::shared_ptr<Page>& page);
  // Everyone the survey was published to, answered or not, with the same filters and paging.
  std::shared_ptr<Page> getSurveyRelUsers(const std::optional<std::string>& surveyId,
                                          const std::optional<std::string>& userName,
                                          const std::optional<std::string>& organizationId,
                                          const std::optional<std::string>& positionId,
                                          const std::shared_ptr<Page>& page);

 private:
  // Shared by the three queries. It builds the parameter dictionary, registers the row type and
  // performs the call at uri, which is one of the three constants above.
  std::shared_ptr<Page> loadUsers(const char* uri, const std::optional<std::string>& surveyId,
                                  const std::optional<std::string>& userName,
                                  const std::optional<std::string>& organizationId,
                                  const std::optional<std::string>& positionId,
                                  const std::shared_ptr<Page>& page);
};

}  // namespace app
