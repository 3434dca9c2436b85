/*
 * Declares the profile as a runtime class with eight properties: four counts that start at zero,
 * and optional strings for the identifier, the face image's address and the two names.
 */
#pragma once
// A learner's profile in the questions-and-answers module, with their counts.

#include <optional>
#include <string>

#include "app/Namespace.h"
#include "app/model/cmn/BaseDomain.h"

namespace app {

class QuestionUser : public BaseDomain {
  PF_OBJECT(QuestionUser, BaseDomain)

  std::optional<std::string> userId;
  int questionCount = 0;
  int answerCount = 0;
  int favoriteCount = 0;
  int topicCount = 0;
  std::optional<std::string> userFaceUrl;
  std::optional<std::string> userName;
  std::optional<std::string> nickName;

  // Lists every field above in the same order; a new field needs its own line here to become a
  // property.
  static void declareProperties(pf::ClassBuilder<QuestionUser>& b) {
    PF_PROPERTY(b, userId);
    PF_PROPERTY(b, questionCount);
    PF_PROPERTY(b, answerCount);
    PF_PROPERTY(b, favoriteCount);
    PF_PROPERTY(b, topicCount);
    PF_PROPERTY(b, userFaceUrl);
    PF_PROPERTY(b, userName);
    PF_PROPERTY(b, nickName);
  }
};

}  // namespace app
