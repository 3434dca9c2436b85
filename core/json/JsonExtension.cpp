/*
 * Maps runtime values to single JSON values and back. jsonType sorts a value into a JsonKind, and
 * jsonStringForJsonType writes the single kinds as text. The reading side turns answer text back
 * into values by declared type code. Dates travel as milliseconds since 1970 both ways through
 * CommonUtil, and strings are escaped and unescaped by nlohmann::json.
 */
#include "core/json/JsonExtension.h"

#include <nlohmann/json.hpp>

#include "core/json/JsonKind.h"
#include "core/reflect/ReflectionUtil.h"
#include "core/util/CommonUtil.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/TextReading.h"

namespace core {

namespace {

pf::Value millisecondsOf(const pf::Date& date) {
  return pf::Value(CommonUtil::javaTimeMillsNumberSince1970WithDate(date));
}

pf::Value dateFromMilliseconds(const pf::Value& milliseconds) {
  std::optional<pf::Date> date = CommonUtil::dateWithJaveTimeMillsNumber(milliseconds);
  // A number that gives no date yields nil.
  return date ? pf::Value(*date) : pf::Value();
}

// A string written as a JSON literal, escaped as JSON requires; invalid UTF-8 becomes U+FFFD.
std::string quoted(const std::string& text) {
  return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The text of a quoted answer: a JSON string literal is unescaped; anything else is cut between
// its first two double quotes, or taken whole.
std::string unquoted(const std::string& text) {
  size_t first = text.find('"');
  if (first == std::string::npos) return text;
  size_t start = text.find_first_not_of(" \t\r\n");
  size_t end = text.find_last_not_of(" \t\r\n");
  // The text is parsed as a literal only when, after trimming, it starts and ends with a quote;
  // end != first rules out a lone quote. For example, "a\"b" unescapes to a"b.
  if (start == first && end != first && text[end] == '"') {
    // The last argument turns exceptions off: a bad literal comes back as discarded, not as a
    // string, and falls through to the cut below.
    nlohmann::json parsed = nlohmann::json::parse(text.begin() + start, text.begin() + end + 1, nullptr, false);
    if (parsed.is_string()) return parsed.get<std::string>();
  }
  // For example, x "ab" y yields ab, while a quote with no partner returns the text whole.
  size_t second = text.find('"', first + 1);
  if (second == std::string::npos) return text;
  return text.substr(first + 1, second - first - 1);
}

}  // namespace

unsigned JsonExtension::jsonType(const pf::Value& value) {
  switch (value.kind()) {
    case pf::Value::Kind::Nil: return JsonKind::None;
    case pf::Value::Kind::Null: return JsonKind::Null;
    // Numbers holding a boolean are told apart so that they are written as true or false.
    case pf::Value::Kind::Number: return value.number()->isBoolean() ? JsonKind::Boolean : JsonKind::Number;
    case pf::Value::Kind::String: return JsonKind::String;
    case pf::Value::Kind::Date: return JsonKind::Date;
    case pf::Value::Kind::Dictionary: return JsonKind::Object;
    case pf::Value::Kind::Array: return JsonKind::Array;
    case pf::Value::Kind::Data:
    // Data and model objects both map to ModelObject.
    case pf::Value::Kind::Object: return JsonKind::ModelObject;
  }
  return JsonKind::None;
}

std::string JsonExtension::jsonStringForJsonType(const pf::Value& value, unsigned jsonType) {
  switch (jsonType) {
    case JsonKind::Null: return "null";
    case JsonKind::Boolean: return value.boolValue() ? "true" : "false";
    case JsonKind::Number:
      if (value.isNumber()) return value.number()->stringValue();
      // A kind that does not match the value's actual type falls through to the contract fault, as
      // do the container kinds.
      break;
    case JsonKind::String:
      if (value.isString()) return quoted(*value.string());
      break;
    case JsonKind::Date:
      if (value.isDate()) return millisecondsOf(*value.date()).description();
      break;
  }
  throw pf::ContractViolation(pf::format("Not support single json object: %@", value));
}

pf::Value JsonExtension::jsonObjForJsonType(const pf::Value& value, unsigned jsonType) {
  // The value is rebuilt as a boolean Number from boolValue().
  if (jsonType == JsonKind::Boolean) return pf::Value(pf::Number(value.boolValue()));
  if (jsonType == JsonKind::Date && value.isDate()) return millisecondsOf(*value.date());
  return value;
}

pf::Value JsonExtension::valueForTypeCode(const pf::Value& value, unsigned typeCode) {
  if (typeCode != TypeCode::Date) return value;
  if (value.isDate()) return value;
  // For a date code, a date stays as it is, a number is read as milliseconds, and anything else
  // becomes nil.
  return value.isNumber() ? dateFromMilliseconds(value) : pf::Value();
}

pf::Value JsonExtension::jsonValueForTypeCode(const std::string& text, unsigned typeCode) {
  // Quotes are stripped first, so "12" and 12 both read as 12.
  if (ReflectionUtil::isPrimitiveTypeCode(typeCode)) return numberFromForTypeCode(unquoted(text), typeCode);
  // A quoted date reads as no date: only bare milliseconds count.
  if (typeCode == TypeCode::Date) return dateFromMilliseconds(pf::Value(pf::text::longLongValue(text)));
  // Any other code keeps the text, with its quotes removed.
  return pf::Value(unquoted(text));
}

pf::Value JsonExtension::numberFromForTypeCode(const std::string& text, unsigned typeCode) {
  if (typeCode < TypeCode::Bool || typeCode > TypeCode::Double) return {};
  return ReflectionUtil::valueFromString(text, typeCode);
}

std::string JsonExtension::stringBetweenString(const std::string& text, std::string_view start, std::string_view end) {
  size_t from = text.find(start);
  if (from == std::string::npos) return text;
  from += start.size();
  // The end marker is searched for only after the start marker: "a]b[c]d" with [ and ] gives c.
  size_t to = text.find(end, from);
  if (to == std::string::npos) return text;
  return text.substr(from, to - from);
}

}  // namespace core
