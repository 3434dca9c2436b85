/*
 * Provides the context's class-name lookup, registers the five model classes with the runtime, and
 * declares the fields read from the file. entityDic is not declared, and EntityMapperValidator
 * fills it.
 */
#include "core/db/EntityMapperContext.h"

namespace core {

std::shared_ptr<DataEntity> EntityMapperContext::entityWithClassName(const std::string& className) const {
  const auto found = entityDic.find(className);
  // Misses until validation has run.
  return found != entityDic.end() ? found->second : nullptr;
}

void EntityMapperContext::registerClasses() {
  pf::registerClass<EntityMapperContext>();
  pf::registerClass<DataEntity>();
  pf::registerClass<DataProperty>();
  pf::registerClass<DataRelation>();
  pf::registerClass<DataIndex>();
}

void EntityMapperContext::declareProperties(pf::ClassBuilder<EntityMapperContext>& b) {
  PF_PROPERTY(b, version);
  PF_PROPERTY(b, dataEntities);
  PF_PROPERTY(b, jsonEntities);
}

}  // namespace core
