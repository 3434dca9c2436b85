/*
 * Validates the mapping model and builds the lookups the store reads from it.
 * checkAndInitEntityDicWithContext resolves each entity's class through the runtime registry and
 * reflection. A result-map-only entity then gets every class property mapped to its snake-case
 * column. A table entity has its declared properties, single primary key and indexes checked. Each
 * check throws pf::ContractViolation on the first problem, so entities processed before it stay in
 * entityDic.
 */
#include "core/db/EntityMapperValidator.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "core/reflect/ReflectionUtil.h"
#include "core/util/StringUtil.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Format.h"
#include "platform/runtime/Class.h"

namespace core {

namespace {

// An unset optional becomes an empty Value, so messages can still be formatted.
pf::Value valueOf(const std::optional<std::string>& text) {
  return text ? pf::Value(*text) : pf::Value();
}

template <typename... Args>
[[noreturn]] void fault(std::string_view format, const Args&... args) {
  throw pf::ContractViolation(pf::format(format, args...));
}

// Goes through unsigned char, because passing a negative char to the ctype functions is undefined.
std::string asciiCase(std::string text, int (*convert)(int)) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [convert](unsigned char c) { return static_cast<char>(convert(c)); });
  return text;
}

// props is left untouched and pkProp stays null, so propDic holds the only record of these
// columns; dbType stays unset and the type code comes from reflection.
void mapEveryProperty(DataEntity& entity, const PropertyDictionary& classProps) {
  for (const auto& [name, info] : classProps) {
    auto prop = std::make_shared<DataProperty>();
    prop->name = name;
    prop->columnName = StringUtil::dbColumnNameWithString(name);
    prop->TypeCode = info.typeCode;
    entity.propDic[*prop->columnName] = prop;
  }
}

void checkProperty(DataEntity& entity, const std::shared_ptr<DataProperty>& property,
                   const PropertyDictionary& classProps) {
  DataProperty& prop = *property;
  const pf::Value className = valueOf(entity.className);
  // Reflection decides which names exist, so a property must name a real member of the class.
  if (!prop.name || classProps.count(*prop.name) == 0) {
    fault("Property named: %@ not found in class: %@ !", valueOf(prop.name), className);
  }
  if (prop.primaryKey) {
    // A second key property throws instead of replacing the first.
    if (entity.pkProp) fault("Entity with className: %@ only support one primary key.", className);
    entity.pkProp = property;
  }
  if (!prop.columnName || prop.columnName->empty()) {
    prop.columnName = StringUtil::dbColumnNameWithString(*prop.name);
  } else if (*prop.columnName != asciiCase(*prop.columnName, ::tolower)) {
    fault("The columnName in Property named: %@ of class: %@ must be lowercase string!", *prop.name,
          className);
  }
  // An unset or unknown dbType yields None and aborts.
  prop.TypeCode = EntityMapperValidator::typeCodeFromDBTypeText(prop.dbType);
  if (prop.TypeCode == TypeCode::None) fault("The dbType: %@ is not support!", valueOf(prop.dbType));
  // Two properties on one column leave only the later in propDic, while both stay in props.
  entity.propDic[*prop.columnName] = property;
}

// The name and the columns enter CREATE INDEX as written, so they must be plain names: the index's of
// lower-case letters, digits and underscores, the columns the entity's own.
void checkIndex(DataEntity& entity, DataIndex& index) {
  const pf::Value className = valueOf(entity.className);
  const bool plainName =
      index.name && !index.name->empty() && std::all_of(index.name->begin(), index.name->end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
      });
  if (!plainName) {
    fault("Index named: %@ of class: %@ must have a name of lowercase letters, digits and underscores!",
          valueOf(index.name), className);
  }
  // Cleared so that a repeated validation does not append to earlier results.
  index.columnNames.clear();
  std::string column;
  // Splits on commas and trims spaces: " id, name " gives id and name. An empty piece, as in a,,b,
  // matches no property and throws.
  std::istringstream columns(index.columns.value_or(""));
  while (std::getline(columns, column, ',')) {
    column.erase(0, column.find_first_not_of(' '));
    column.erase(column.find_last_not_of(' ') + 1);
    // Reads propDic, so every property must have been checked before any index.
    if (!entity.propertyWithColumnName(column))
      fault("Index named: %@ of class: %@ names no column of its table: %@ !", *index.name, className,
            column);
    index.columnNames.push_back(column);
  }
  // An absent or empty columns string yields no pieces and ends here.
  if (index.columnNames.empty())
    fault("Index named: %@ of class: %@ must name a column!", *index.name, className);
}

void checkTableEntity(DataEntity& entity, const PropertyDictionary& classProps) {
  const pf::Value className = valueOf(entity.className);
  if (!entity.tableName || entity.tableName->empty()) fault("Entity must have table name");
  if (entity.props.empty())
    fault("Entity with className: %@ must have at least one data property!", className);
  // Must come before the key test and the index checks, which read pkProp and propDic as this loop
  // fills them.
  for (const std::shared_ptr<DataProperty>& prop : entity.props) checkProperty(entity, prop, classProps);
  if (!entity.pkProp) fault("Entity with className: %@ must have one unique primary key prop!", className);
  for (const std::shared_ptr<DataIndex>& index : entity.indexes) checkIndex(entity, *index);
}

}  // namespace

void EntityMapperValidator::checkAndInitEntityDicWithContext(EntityMapperContext& context) {
  // Cleared so that a rerun rebuilds entityDic from scratch.
  context.entityDic.clear();
  if (context.dataEntities.empty()) fault("Context must have at least one data entity!");
  for (const std::shared_ptr<DataEntity>& entity : context.dataEntities) {
    if (!entity->className || entity->className->empty()) fault("Entity must have class name");
    // The class must be registered with the runtime before validation.
    const pf::Class* cls = pf::ClassRegistry::find(*entity->className);
    if (cls == nullptr) fault("Entity with className: %@ is not a valid class name!", *entity->className);
    const PropertyDictionaryPtr classProps = ReflectionUtil::propertyDictionaryForClass(*cls);
    // Reset per entity so that a rerun keeps no stale columns and does not see an old key as a
    // second one.
    entity->propDic.clear();
    entity->pkProp.reset();
    if (entity->resultMapOnly) {
      mapEveryProperty(*entity, *classProps);
    } else {
      checkTableEntity(*entity, *classProps);
    }
    // A duplicate className replaces the earlier entity here, while both stay in dataEntities.
    context.entityDic[*entity->className] = entity;
  }
}

// Upper-cases first, so varchar(32) becomes VARCHAR(32) and matches the VARCHAR prefix as String;
// INTEGER matches the INT prefix. Other text gives None.
unsigned EntityMapperValidator::typeCodeFromDBTypeText(const std::optional<std::string>& dbType) {
  if (!dbType) return TypeCode::None;
  const std::string type = asciiCase(*dbType, ::toupper);
  if (type.starts_with("VARCHAR") || type == "TEXT") return TypeCode::String;
  if (type == "BOOLEAN") return TypeCode::Bool;
  if (type.starts_with("INT")) return TypeCode::Int;
  if (type == "DATETIME") return TypeCode::Date;
  if (type == "FLOAT") return TypeCode::Float;
  if (type == "DOUBLE") return TypeCode::Double;
  return TypeCode::None;
}

}  // namespace core
