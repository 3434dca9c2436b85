/*
 * Reads and writes property-list files through the platform PropertyList, throwing
 * ContractViolation when a file or bundle resource is missing.
 */
#include "core/util/PlistUtil.h"

#include "core/util/FileTool.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/PropertyList.h"

namespace core {

pf::DictionaryPtr PlistUtil::dictionaryFromPlistFile(const std::string& path) {
  if (!FileTool::fileExistAtPath(path)) {
    throw pf::ContractViolation(pf::format("Can not found plist file at path: %@ in main bundle!", path));
  }
  pf::Value plist = pf::PropertyList::propertyListWithContentsOfFile(path);
  // A readable file whose top is not a dictionary gives nullptr, not an exception.
  return plist.isDictionary() ? plist.dictionary() : nullptr;
}

pf::DictionaryPtr PlistUtil::dicWithResourceName(const std::optional<std::string>& resourceName,
                                                 const pf::Bundle& inBundle) {
  if (!resourceName) throw pf::ContractViolation("You must set resource name before using it.");
  // Only the "plist" type is searched, so the name is given without its extension.
  std::optional<std::string> path = inBundle.pathForResource(*resourceName, "plist");
  if (!path) {
    throw pf::ContractViolation(
        pf::format("Can not found resource plist file named: %@ in main bundle!", *resourceName));
  }
  // The file check inside dictionaryFromPlistFile still runs on the path the bundle found.
  return dictionaryFromPlistFile(*path);
}

bool PlistUtil::savePlistFileWithDictionary(const pf::Dictionary& dictionary, const std::string& plistFile) {
  return pf::PropertyList::writeToFile(pf::Value(dictionary), plistFile, pf::PropertyList::Format::Xml);
}

}  // namespace core
