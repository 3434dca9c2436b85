/*
 * Declares an index's name and columns; validation derives columnNames.
 */
#include "core/db/DataIndex.h"

namespace core {

void DataIndex::declareProperties(pf::ClassBuilder<DataIndex>& b) {
  PF_PROPERTY(b, name);
  PF_PROPERTY(b, columns);
}

}  // namespace core
