/*
 * Declares small reflected classes for the mapping-file fixtures. Each class lists its members in
 * declareProperties, so the validator can resolve mapped property names and inherited ones against
 * it. registerMappingTestClasses must run before a fixture is read, because reading builds objects
 * from registered class names.
 */
#pragma once
// Small mapped classes for the mapping-file tests.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/db/EntityMapperContext.h"
#include "platform/runtime/ClassBuilder.h"

namespace core {

// Supplies sid, which MappedCourse and MappedSummary inherit; the summary test expects it in the
// column lookup.
class MappedBase : public pf::Object {
  PF_OBJECT(MappedBase, pf::Object)
  std::optional<std::string> sid;
  static void declareProperties(pf::ClassBuilder<MappedBase>& b) { PF_PROPERTY(b, sid); }
};

class MappedUnit : public pf::Object {
  PF_OBJECT(MappedUnit, pf::Object)
  std::optional<std::string> name;
  int seq = 0;
  static void declareProperties(pf::ClassBuilder<MappedUnit>& b) {
    PF_PROPERTY(b, name);
    PF_PROPERTY(b, seq);
  }
};

class MappedCourse : public MappedBase {
  PF_OBJECT(MappedCourse, MappedBase)
  std::optional<std::string> courseId;
  std::optional<std::string> title;
  int hours = 0;
  bool required = false;
  float rate = 0;
  // A double member that the valid mapping types as a Date column.
  double lastModifyTime = 0;
  pf::Date startDate;
  // units and firstUnit give MappedCourse members whose element type is MappedUnit; the valid
  // mapping declares one relation, to MappedUnit.
  std::vector<std::shared_ptr<MappedUnit>> units;
  std::shared_ptr<MappedUnit> firstUnit;
  static void declareProperties(pf::ClassBuilder<MappedCourse>& b) {
    PF_PROPERTY(b, courseId);
    PF_PROPERTY(b, title);
    PF_PROPERTY(b, hours);
    PF_PROPERTY(b, required);
    PF_PROPERTY(b, rate);
    PF_PROPERTY(b, lastModifyTime);
    PF_PROPERTY(b, startDate);
    PF_PROPERTY(b, units);
    PF_PROPERTY(b, firstUnit);
  }
};

// Receives query results only.
class MappedSummary : public MappedBase {
  PF_OBJECT(MappedSummary, MappedBase)
  int unitCount = 0;
  static void declareProperties(pf::ClassBuilder<MappedSummary>& b) { PF_PROPERTY(b, unitCount); }
};

// The context's own classes are registered first, then the mapped classes; MappedBase is not
// registered by itself here.
inline void registerMappingTestClasses() {
  EntityMapperContext::registerClasses();
  pf::registerClass<MappedUnit>();
  pf::registerClass<MappedCourse>();
  pf::registerClass<MappedSummary>();
}

}  // namespace core
