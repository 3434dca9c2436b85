/*
 * Registers the six runtime classes of the survey module. Each class that holds lists of another
 * is registered after the class it holds: options before questions, and questions, replies and
 * answers before surveys.
 */
#include "app/model/qsm/QsmClasses.h"

#include "app/model/qsm/QsmQuestion.h"
#include "app/model/qsm/QsmQuestionOption.h"
#include "app/model/qsm/QsmSurvey.h"
#include "app/model/qsm/QsmSurveyReply.h"
#include "app/model/qsm/QsmUserAnswer.h"
#include "app/model/qsm/QuestionnaireUser.h"

namespace app {

void registerQsmClasses() {
  pf::registerClass<QsmQuestionOption>();
  pf::registerClass<QsmQuestion>();
  pf::registerClass<QsmSurveyReply>();
  pf::registerClass<QsmUserAnswer>();
  pf::registerClass<QsmSurvey>();
  pf::registerClass<QuestionnaireUser>();
}

}  // namespace app
