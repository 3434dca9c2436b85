/*
 * Walks an object graph along its entity's relations and writes each object with the store's
 * single-row insert, update and delete. insert and update first record the object's address in
 * written_, so an object reached again through a cycle returns true at once. remove records the
 * class name and key text in removed_ instead, because the rows storedFor returns are new objects
 * on each query. linksOf turns each relation into a Link after checking it against the mapping
 * context, heldBy reads the children an object holds, and adopt writes the parent's key into each
 * child before that child is written.
 */
#include "core/db/EntityRelationWriter.h"

#include <algorithm>

#include "core/db/DataEntity.h"
#include "core/db/EntityMapperContext.h"
#include "core/db/SqlBuilder.h"
#include "core/db/VelkDBHelper.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Format.h"

namespace core {

namespace {

// Gives removed_ a text form of any key: the string itself, or the key formatted with %@, so keys
// of every type fit one set of string pairs.
std::string keyText(const pf::Value& key) {
  return key.string() ? *key.string() : pf::format("%@", key);
}

}  // namespace

bool EntityRelationWriter::insert(const pf::ObjectPtr& object) {
  // An object already in written_ counts as written, which is what ends a cycle.
  if (!written_.insert(object.get()).second) return true;
  // Links are resolved before the row is written, so a faulty relation throws before this object
  // reaches the database.
  const std::vector<Link> links = linksOf(*object);
  if (!store_.insertObject(object)) return false;
  // insertObject does not fill a generated key, so the key read here is the one the object already
  // held.
  const pf::Value key = keyOf(*object);
  for (const Link& link : links) {
    for (const pf::ObjectPtr& child : heldBy(*object, link)) {
      // Each child gets the parent's key in its reference property before its own insert. The
      // first failure returns false at once and leaves the rest of the graph unwritten.
      if (!adopt(child, link, key) || !insert(child)) return false;
    }
  }
  return true;
}

bool EntityRelationWriter::update(const pf::ObjectPtr& object) {
  if (!written_.insert(object.get()).second) return true;
  const std::vector<Link> links = linksOf(*object);
  if (!store_.updateObject(object)) return false;
  const pf::Value key = keyOf(*object);
  for (const Link& link : links) {
    // The held children's keys are taken once per link, so each stored row is checked against them
    // by value.
    const std::vector<pf::ObjectPtr> held = heldBy(*object, link);
    std::vector<pf::Value> heldKeys;
    for (const pf::ObjectPtr& child : held) heldKeys.push_back(keyOf(*child));
    // Stored rows whose key no held child has are removed together with their own related rows.
    // For example, stored keys 1, 2 and 3 with held keys 2 and 3 remove row 1 only.
    for (const pf::ObjectPtr& stored : storedFor(key, link)) {
      const bool kept = std::find(heldKeys.begin(), heldKeys.end(), keyOf(*stored)) != heldKeys.end();
      if (!kept && !remove(stored)) return false;
    }
    // Children are adopted first so that their update or insert writes the new reference. A key
    // lookup in the child's table decides between update and insert.
    for (const pf::ObjectPtr& child : held) {
      if (!adopt(child, link, key)) return false;
      const bool stored = store_.queryForObject(link.childClass, keyOf(*child)) != nullptr;
      if (!(stored ? update(child) : insert(child))) return false;
    }
  }
  return true;
}

bool EntityRelationWriter::remove(const pf::ObjectPtr& object) {
  const pf::Value key = keyOf(*object);
  // A nil key is a contract fault here, before removed_ is touched.
  if (key.isNil()) throw pf::ContractViolation("Delete id can not be nil object!");
  // A class and key pair seen before returns true, which ends cycles among stored rows.
  if (!removed_.insert({object->className(), keyText(key)}).second) return true;
  // Depth first: the children's rows are deleted before this object's own row.
  for (const Link& link : linksOf(*object)) {
    for (const pf::ObjectPtr& stored : storedFor(key, link)) {
      if (!remove(stored)) return false;
    }
  }
  return store_.deleteObject(object->className(), key);
}

// A result-map-only entity, or one without a key, cannot be written, so it is reported the same
// way as a class that is not found.
const DataEntity& EntityRelationWriter::entityOf(const pf::Object& object) const {
  const std::shared_ptr<const EntityMapperContext> context = store_.context();
  std::shared_ptr<DataEntity> entity = context ? context->entityWithClassName(object.className()) : nullptr;
  if (!entity || entity->resultMapOnly || !entity->pkProp) {
    throw pf::ContractViolation(pf::format("Can not found class with name: %@", object.className()));
  }
  return *entity;
}

// Relations are checked on every call. A relation missing any of its three names is a contract
// fault.
std::vector<EntityRelationWriter::Link> EntityRelationWriter::linksOf(const pf::Object& object) const {
  const DataEntity& entity = entityOf(object);
  std::vector<Link> links;
  for (const std::shared_ptr<DataRelation>& relation : entity.relations) {
    if (!relation->prop || !relation->refClass || !relation->refProp) {
      throw pf::ContractViolation(
          pf::format("Relation of class: %@ must name prop, refClass and refProp!", object.className()));
    }
    const std::shared_ptr<const EntityMapperContext> context = store_.context();
    // The related class must itself be a writable entity, with a table and a key.
    const std::shared_ptr<DataEntity> child = context->entityWithClassName(*relation->refClass);
    if (!child || child->resultMapOnly || !child->pkProp) {
      throw pf::ContractViolation(pf::format("Can not found class with name: %@", *relation->refClass));
    }
    // refProp must be one of the child's mapped properties. Its column is the one storedFor
    // filters on.
    const auto mapped = std::find_if(child->props.begin(), child->props.end(),
                                     [&](const auto& prop) { return prop->name == relation->refProp; });
    if (mapped == child->props.end()) {
      throw pf::ContractViolation(pf::format("Relation refProp: %@ is not a mapped property of class: %@ !",
                                             *relation->refProp, *relation->refClass));
    }
    links.push_back({*relation->prop, *relation->refClass, *relation->refProp, *(*mapped)->columnName});
  }
  return links;
}

pf::Value EntityRelationWriter::keyOf(const pf::Object& object) const {
  return object.valueForKey(*entityOf(object).pkProp->name);
}

// A nil or null property yields no children, an array yields its items, and any other value counts
// as one child.
std::vector<pf::ObjectPtr> EntityRelationWriter::heldBy(const pf::Object& object, const Link& link) const {
  const pf::Value held = object.valueForKey(link.property);
  std::vector<pf::Value> items;
  if (held.isArray() && held.array())
    items.assign(held.array()->begin(), held.array()->end());
  else if (!held.isNil() && !held.isNull())
    items.push_back(held);
  std::vector<pf::ObjectPtr> children;
  for (const pf::Value& item : items) {
    // Each item must be an object of exactly the related class name. A subclass or a mixed array
    // is a contract fault.
    if (!item.isObject() || item.object()->className() != link.childClass) {
      throw pf::ContractViolation(pf::format("Relation prop: %@ of class: %@ must hold %@ objects!",
                                             link.property, object.className(), link.childClass));
    }
    children.push_back(item.object());
  }
  return children;
}

std::vector<pf::ObjectPtr> EntityRelationWriter::storedFor(const pf::Value& key, const Link& link) {
  const std::shared_ptr<DataEntity> child = store_.context()->entityWithClassName(link.childClass);
  // Selects every column of the child table with "WHERE refColumn IN (?)" and binds the parent's
  // key as the one argument.
  SqlBuilder query(*child, SqlBuilder::QueryAll);
  query.appendInWithColumnName(link.refColumn, 1);
  std::vector<pf::ObjectPtr> rows;
  // queryForList maps each row to a new object of childClass.
  for (const pf::Value& row : store_.queryForList(link.childClass, *query.content(), {key})) {
    rows.push_back(row.object());
  }
  return rows;
}

bool EntityRelationWriter::adopt(const pf::ObjectPtr& child, const Link& link, const pf::Value& key) const {
  // The success of setValueForKey is the writer's result for this child.
  return child->setValueForKey(link.refProperty, key);
}

}  // namespace core
