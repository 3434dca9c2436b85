/*
 * Declares all five fields of EmsUserAnswer as runtime properties under their own names.
 */
#include "app/model/ems/EmsUserAnswer.h"

namespace app {

void EmsUserAnswer::declareProperties(pf::ClassBuilder<EmsUserAnswer>& b) {
  PF_PROPERTY(b, userId);
  PF_PROPERTY(b, examId);
  PF_PROPERTY(b, paperId);
  PF_PROPERTY(b, questionId);
  PF_PROPERTY(b, userAnswer);
}

}  // namespace app
