/*
 * Declares a relation's three fields to the runtime class builder.
 */
#include "core/db/DataRelation.h"

namespace core {

void DataRelation::declareProperties(pf::ClassBuilder<DataRelation>& b) {
  PF_PROPERTY(b, prop);
  PF_PROPERTY(b, refClass);
  PF_PROPERTY(b, refProp);
}

}  // namespace core
