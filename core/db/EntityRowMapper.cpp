/*
 * Prepares, for each entity, the property accessors and statement texts the store uses to bind
 * objects and to read rows. The constructor resolves the class and then the column index used for
 * reading. Result-map-only entities stop there and get no key, argument columns or statements, so
 * sql and keyValue throw for them. Writing goes through arguments or updateArguments, whose order
 * matches the "?" marks SqlBuilder wrote. Reading goes through readObjects, which maps columns to
 * properties once per result set.
 */
#include "core/db/EntityRowMapper.h"

#include <algorithm>

#include "core/db/SqlBuilder.h"
#include "core/reflect/TypeCode.h"
#include "core/sqlite/SqlResultSet.h"
#include "core/util/CommonUtil.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Format.h"

namespace core {

namespace {

// Compared with the key's dbType as an exact string, so "varchar(32)" or "VARCHAR(32) " does not
// match.
constexpr char kGeneratedKeyType[] = "VARCHAR(32)";

// "csr.last_modify_time" names the column last_modify_time.
std::string_view columnKey(std::string_view name) {
  // Only the first dot counts: "a.b.c" gives "b.c".
  const size_t dot = name.find('.');
  return dot == std::string_view::npos ? name : name.substr(dot + 1);
}

}  // namespace

EntityRowMapper::EntityRowMapper(std::shared_ptr<const DataEntity> entity)
    : entity_(std::move(entity)), class_(pf::ClassRegistry::find(entity_->className.value_or(""))) {
  if (!class_) {
    throw pf::ContractViolation(
        pf::format("Entity with className: %@ is not a valid class name!", entity_->className.value_or("")));
  }
  for (const auto& [column, prop] : entity_->propDic) {
    // Every mapped column must name a property of the class, or the constructor throws.
    columnIndex_.emplace(column, Column{&propertyNamed(prop->name), prop->TypeCode});
  }
  if (entity_->resultMapOnly) return;
  // columns_ follows the order of entity_->props, the same order in which SqlBuilder writes the
  // INSERT marks.
  for (const auto& prop : entity_->props) columns_.push_back(&propertyNamed(prop->name));
  key_ = &propertyNamed(entity_->pkProp->name);
  generatesKey_ = entity_->pkProp->dbType == kGeneratedKeyType;
  // Statements are built last, so a property lookup failure throws before any SQL text exists.
  buildStatements();
}

const pf::Property& EntityRowMapper::propertyNamed(const std::optional<std::string>& name) const {
  // A missing name is looked up as the empty string and so throws like an unknown name.
  const pf::Property* property = class_->findProperty(name.value_or(""));
  if (!property) {
    throw pf::ContractViolation(
        pf::format("Property named: %@ not found in class: %@ !", name.value_or(""), class_->name()));
  }
  return *property;
}

std::vector<const pf::Property*> EntityRowMapper::propertiesNamed(
    const std::vector<std::string>& names) const {
  std::vector<const pf::Property*> properties;
  for (const std::string& name : names) properties.push_back(&propertyNamed(name));
  return properties;
}

void EntityRowMapper::buildStatements() {
  // Seven statements carry no argument list. UpdateByKey is built separately so that it can report
  // the names behind its marks.
  for (unsigned code :
       {SqlBuilder::CreateTable, SqlBuilder::Insert, SqlBuilder::InsertOrReplace, SqlBuilder::DeleteByKey,
        SqlBuilder::DeleteAll, SqlBuilder::QueryAll, SqlBuilder::QueryByKey}) {
    statements_.emplace(code, *SqlBuilder(*entity_, code).content());
  }
  std::vector<std::string> updateNames;
  statements_.emplace(SqlBuilder::UpdateByKey,
                      *SqlBuilder(*entity_, SqlBuilder::UpdateByKey, &updateNames).content());
  updateColumns_ = propertiesNamed(updateNames);
}

const std::string& EntityRowMapper::sql(unsigned sqlCode) const {
  const auto found = statements_.find(sqlCode);
  // Result-map-only entities have no statements, so every code throws for them.
  if (found == statements_.end()) throw pf::ContractViolation("Entity must have table name");
  return found->second;
}

pf::Array EntityRowMapper::valuesOf(const std::vector<const pf::Property*>& properties,
                                    const pf::Object& object) {
  pf::Array values;
  values.reserve(properties.size());
  for (const pf::Property* property : properties) values.push_back(property->get(object));
  return values;
}

pf::Array EntityRowMapper::arguments(const pf::Object& object) const {
  return valuesOf(columns_, object);
}

pf::Array EntityRowMapper::updateArguments(const pf::Object& object) const {
  return valuesOf(updateColumns_, object);
}

pf::Value EntityRowMapper::keyValue(const pf::Object& object) const {
  if (!key_) throw pf::ContractViolation("Entity must have table name");
  return key_->get(object);
}

void EntityRowMapper::fillGeneratedKey(pf::Object& object) const {
  // Acts only when the key is generated, writable and still nil. An existing key is never
  // replaced.
  if (!generatesKey_ || !key_->set || !key_->get(object).isNil()) return;
  key_->set(object, pf::Value(CommonUtil::createNewUUID()));
}

pf::Value EntityRowMapper::readColumn(const SqlResultSet& rs, int index, unsigned typeCode) {
  // Dates are read through dateForColumnIndex. A missing date becomes the null marker, which
  // readObjects skips.
  if (typeCode != TypeCode::Date) return rs.objectForColumnIndex(index);
  const std::optional<pf::Date> date = rs.dateForColumnIndex(index);
  return date ? pf::Value(*date) : pf::Value(pf::Null{});
}

pf::Array EntityRowMapper::readObjects(SqlResultSet& rs) const {
  // Resolved once per result set; when two columns name one property the later column wins.
  std::vector<std::pair<int, const Column*>> plan;
  for (const auto& [name, index] : rs.columnNameToIndexMap()) {
    const auto found = columnIndex_.find(std::string(columnKey(name)));
    // Columns with no mapped property, or whose property has no setter, are left out of the plan.
    if (found != columnIndex_.end() && found->second.property->set) plan.emplace_back(index, &found->second);
  }
  // The plan is sorted by column index, so properties are set in column order.
  std::sort(plan.begin(), plan.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  pf::Array rows;
  while (rs.next()) {
    pf::ObjectPtr object = class_->make();
    // A class that cannot make an instance is a contract fault at the first row. An empty result
    // set never reaches this check.
    if (!object) throw pf::ContractViolation(pf::format("Can not found class named %@ !", class_->name()));
    for (const auto& [index, column] : plan) {
      pf::Value value = readColumn(rs, index, column->typeCode);
      if (!value.isNull()) column->property->set(*object, std::move(value));
    }
    rows.emplace_back(std::move(object));
  }
  return rows;
}

pf::Array EntityRowMapper::readValues(SqlResultSet& rs, unsigned typeCode) {
  pf::Array values;
  while (rs.next()) values.push_back(readColumn(rs, 0, typeCode));
  return values;
}

}  // namespace core
