/*
 * Holds one loaded plist dictionary and answers lookups into it, throwing ContractViolation when a
 * named entry is of the wrong kind.
 */
#include "core/util/Resources.h"

#include "core/util/PlistUtil.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Format.h"

namespace core {

Resources::Resources(const std::optional<std::string>& resourceName, const pf::Bundle& inBundle)
    : dic(PlistUtil::dicWithResourceName(resourceName, inBundle)), resourceName(resourceName.value_or("")) {}

pf::Value Resources::valueForResourceKey(const std::string& key) const {
  // dic is nullptr when the plist's top is no dictionary; every lookup then answers nil.
  if (!dic) return {};
  auto found = dic->find(key);
  return found == dic->end() ? pf::Value() : found->second;
}

pf::Value Resources::valueForResourceKey(const std::string& key, const std::string& inDictionary) const {
  pf::Value named = valueForResourceKey(inDictionary);
  if (!named.isDictionary()) {
    throw pf::ContractViolation(
        pf::format("value named: %@ in resource %@ is not Dictionary type!", inDictionary, resourceName));
  }
  return named[key];
}

pf::Value Resources::valueForResourceIndex(unsigned index, const std::string& inArray) const {
  pf::Value named = valueForResourceKey(inArray);
  // A missing entry is nil, not an array, so it throws here as well.
  if (!named.isArray()) {
    throw pf::ContractViolation(
        pf::format("value named: %@ in resource %@ is not Array type!", inArray, resourceName));
  }
  const pf::Array& array = *named.array();
  // The index is unsigned, so only the upper bound needs checking.
  if (index >= array.size()) {
    throw pf::ContractViolation(pf::format("index %u beyond bounds of array named: %@", index, inArray),
                                "NSRangeException");
  }
  return array[index];
}

}  // namespace core
