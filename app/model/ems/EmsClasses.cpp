/*
 * Holds the registration entry point for the exam module's model classes.
 */
#include "app/model/ems/EmsClasses.h"

#include "app/model/ems/EmsAttachment.h"
#include "app/model/ems/EmsExam.h"
#include "app/model/ems/EmsPaper.h"
#include "app/model/ems/EmsQuestion.h"
#include "app/model/ems/EmsQuestionItem.h"
#include "app/model/ems/EmsUserAnswer.h"
#include "app/model/ems/ExamSubmitResult.h"

namespace app {

// Registers the seven exam classes with the runtime, from the parts (attachments, options,
// questions) up to the paper and exam, then the answer and submission-result types.
void registerEmsClasses() {
  pf::registerClass<EmsAttachment>();
  pf::registerClass<EmsQuestionItem>();
  pf::registerClass<EmsQuestion>();
  pf::registerClass<EmsPaper>();
  pf::registerClass<EmsExam>();
  pf::registerClass<EmsUserAnswer>();
  pf::registerClass<ExamSubmitResult>();
}

}  // namespace app
