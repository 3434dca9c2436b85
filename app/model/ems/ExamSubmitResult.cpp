/*
 * Declares both fields of ExamSubmitResult as runtime properties under their own names.
 */
#include "app/model/ems/ExamSubmitResult.h"

namespace app {

void ExamSubmitResult::declareProperties(pf::ClassBuilder<ExamSubmitResult>& b) {
  PF_PROPERTY(b, examResultId);
  PF_PROPERTY(b, resultCode);
}

}  // namespace app
