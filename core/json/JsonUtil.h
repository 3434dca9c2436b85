#pragma once
// Converts between JSON and model objects without per-class code: writing any value (string,
// number, date, null, array, dictionary, model object) as JSON, and reading an answer into the
// class or scalar type the caller names, with list element types taken from the calling thread's
// registry (ReflectionUtil::setArrayType).

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace core {

class JsonUtil {
 public:
  // UTF-8 JSON, or nullopt with the writer's error.
  static std::optional<pf::Data> jsonDataWithObject(const pf::Value& object, pf::ErrorPtr* error = nullptr);
  static std::optional<std::string> jsonStringWithObject(const pf::Value& object,
                                                         pf::ErrorPtr* error = nullptr);

  // The next element of a list to write; nullopt past its last.
  using ElementSource = std::function<std::optional<pf::Value>()>;
  // Takes a piece of text; false stops the writing.
  using TextSink = std::function<bool(std::string_view piece)>;
  // A list's text as jsonStringWithObject writes the whole list, written an element at a time and
  // handed to put in pieces of about pieceBytes, so a list too large for memory is never held whole.
  // false when an element cannot be written (with the writer's error) or put stopped it.
  static bool writeJsonList(const ElementSource& next, const TextSink& put, std::size_t pieceBytes,
                            pf::ErrorPtr* error = nullptr);

  // The decoded value: an instance (or list of instances) of the named class, or a single value of
  // a scalar type name ("c", "i", "q", "NSString", "NSDate"...). Nil with an error for bad JSON.
  static pf::Value objectFromJsonData(const pf::Data& data, const std::string& typeName,
                                      pf::ErrorPtr* error = nullptr);
  static pf::Value objectFromJsonString(const std::string& text, const std::string& typeName,
                                        pf::ErrorPtr* error = nullptr);
  // Either of the two above, reading the text where it lies.
  static pf::Value objectFromJsonText(std::string_view text, const std::string& typeName,
                                      pf::ErrorPtr* error = nullptr);

  // Takes one decoded element of a list; false stops the reading.
  using ElementSink = std::function<bool(pf::Value element)>;
  // As objectFromJsonText, except that the elements of a list go to take one at a time as the text is
  // read, none kept, and the list answered is empty.
  static pf::Value objectsFromJsonText(std::string_view text, const std::string& typeName, const ElementSink& take,
                                       pf::ErrorPtr* error = nullptr);
  // The elements of a list read from a stream as it goes, each to take; false with an error for text
  // that is not a JSON list, or when take stopped the reading.
  static bool objectsFromJsonStream(std::istream& text, const std::string& typeName, const ElementSink& take,
                                    pf::ErrorPtr* error = nullptr);

  // A number's type letter, "NSDate", "NSString", or the value's class name.
  static std::string typeNameForObject(const pf::Value& object);
  static unsigned jsonTypeFromTypeCode(unsigned typeCode);
  static bool isSingleValueForTypeCode(unsigned typeCode) { return typeCode >= 1 && typeCode <= 199; }
};

}  // namespace core
