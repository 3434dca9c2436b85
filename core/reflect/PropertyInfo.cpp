/*
 * Builds property descriptions whose numeric codes come from ReflectionUtil's type-name table. The
 * array element name and its code are always set together, through setArrTypeWithTypeName or the
 * four-argument constructor.
 */
#include "core/reflect/PropertyInfo.h"

#include "core/reflect/ReflectionUtil.h"

namespace core {

PropertyInfo::PropertyInfo(unsigned typeCode, std::string typeName)
    : typeName(std::move(typeName)), typeCode(typeCode) {}

PropertyInfo::PropertyInfo(unsigned typeCode, std::string typeName, unsigned arrTypeCode, std::string arrTypeName)
    : typeName(std::move(typeName)), typeCode(typeCode), arrTypeName(std::move(arrTypeName)), arrTypeCode(arrTypeCode) {}

PropertyInfo PropertyInfo::initWithTypeName(const std::string& typeName) {
  return PropertyInfo(ReflectionUtil::typeCodeForTypeName(typeName), typeName);
}

PropertyInfo PropertyInfo::initWithTypeName(const std::string& typeName, const std::string& arrTypeName) {
  // Reuses the one-name factory and then sets the element type, so both codes come from the same
  // table lookup.
  PropertyInfo info = initWithTypeName(typeName);
  info.setArrTypeWithTypeName(arrTypeName);
  return info;
}

void PropertyInfo::setArrTypeWithTypeName(const std::string& name) {
  arrTypeName = name;
  arrTypeCode = ReflectionUtil::typeCodeForTypeName(name);
}

}  // namespace core
