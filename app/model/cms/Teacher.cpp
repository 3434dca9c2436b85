/*
 * Registers a lecturer's two members as runtime properties.
 */
#include "app/model/cms/Teacher.h"

namespace app {

void Teacher::declareProperties(pf::ClassBuilder<Teacher>& b) {
  PF_PROPERTY(b, teacherName);
  PF_PROPERTY(b, teacherSource);
}

}  // namespace app
