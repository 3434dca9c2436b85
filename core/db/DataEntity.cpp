/*
 * Implements DataEntity's lookup from column name to property and declares its file-read fields to
 * the runtime class builder.
 */
#include "core/db/DataEntity.h"

namespace core {

std::shared_ptr<DataProperty> DataEntity::propertyWithColumnName(const std::string& columnName) const {
  const auto found = propDic.find(columnName);
  return found != propDic.end() ? found->second : nullptr;
}

// propDic is not declared here; EntityMapperValidator rebuilds it on each validation run.
void DataEntity::declareProperties(pf::ClassBuilder<DataEntity>& b) {
  PF_PROPERTY(b, className);
  PF_PROPERTY(b, tableName);
  PF_PROPERTY(b, tableComment);
  PF_PROPERTY(b, resultMapOnly);
  PF_PROPERTY(b, props);
  PF_PROPERTY(b, relations);
  PF_PROPERTY(b, indexes);
  PF_PROPERTY(b, pkProp);
}

}  // namespace core
