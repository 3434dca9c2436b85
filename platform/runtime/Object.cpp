/*
 * Implements the root runtime class and key-value access by name. Each read or write looks the key
 * up among the properties of the object's own class, through objectClass(), and throws
 * ContractViolation when no property has that name.
 */
#include "platform/runtime/Object.h"

#include <cstdio>

#include "platform/foundation/Error.h"
#include "platform/runtime/Class.h"

namespace pf {

const Class& Object::staticClass() {
  // The function-local static registers the root class once, on first use. It has no superclass
  // and no properties.
  static const Class& root = ClassRegistry::add(std::make_unique<Class>(
      kClassName, nullptr, [] { return std::make_shared<Object>(); }, std::vector<Property>{}));
  return root;
}

const std::string& Object::className() const { return objectClass().name(); }

bool Object::isKindOf(const Class& cls) const { return objectClass().isSubclassOf(cls); }

namespace {
const Property& propertyOrThrow(const Object& o, const std::string& key) {
  const Property* p = o.objectClass().findProperty(key);
  if (!p) {
    throw ContractViolation("[<" + o.className() + "> valueForUndefinedKey:]: this class is not key value " +
                            "coding-compliant for the key " + key + ".");
  }
  return *p;
}
}  // namespace

Value Object::valueForKey(const std::string& key) const { return propertyOrThrow(*this, key).get(*this); }

bool Object::setValueForKey(const std::string& key, const Value& value) {
  const Property& p = propertyOrThrow(*this, key);
  // A read-only property has no setter, so this answers false. The setter gets a fresh copy of the
  // value as an rvalue, so it can move from the copy without touching the caller's value.
  return p.set && p.set(*this, Value(value));
}

std::string Object::description() const {
  char address[32];
  std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
  return "<" + className() + ": " + address + ">";
}

}  // namespace pf
