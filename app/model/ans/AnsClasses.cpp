/*
 * Registers the four classes of the questions-and-answers module, starting with QuestionUser and
 * QuestionTopic, the types that QaQuestion holds links to, and then QaQuestion and Answer.
 */
#include "app/model/ans/AnsClasses.h"

#include "app/model/ans/Answer.h"
#include "app/model/ans/QaQuestion.h"
#include "app/model/ans/QuestionTopic.h"
#include "app/model/ans/QuestionUser.h"

namespace app {

void registerAnsClasses() {
  pf::registerClass<QuestionUser>();
  pf::registerClass<QuestionTopic>();
  pf::registerClass<QaQuestion>();
  pf::registerClass<Answer>();
}

}  // namespace app
