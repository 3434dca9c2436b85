/*
 * Pairs an array property's "Class.prop" key with its element type name and that name's type code,
 * computed once when the pair is built.
 */
#include "core/reflect/PropTypePair.h"

#include "core/reflect/ReflectionUtil.h"

namespace core {

PropTypePair::PropTypePair(std::string propKey, std::string typeName)
    : propKey_(std::move(propKey)),
      typeName_(std::move(typeName)),
      typeCode_(ReflectionUtil::typeCodeForTypeName(typeName_)) {}

std::string PropTypePair::propKeyWithClassName(const std::string& className, const std::string& propName) {
  // For example, ("Order", "items") gives "Order.items".
  return className + "." + propName;
}

}  // namespace core
