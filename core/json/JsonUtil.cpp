#include "core/json/JsonUtil.h"

#include <algorithm>
#include <vector>

#include "core/json/JsonExtension.h"
#include "core/json/JsonKind.h"
#include "core/reflect/ReflectionUtil.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/JsonSerialization.h"
#include "platform/foundation/JsonWriter.h"
#include "platform/runtime/Object.h"

namespace core {

namespace {

// Writes a value, model objects included, straight into JSON text. Members that cannot be written are
// left out: nil ones, containers of another kind than declared, and a container already being written
// further up (cycles are cut by identity along the current path, so equal but distinct containers are
// all written and shared ones are written each time).
class EntityJsonWriter {
 public:
  explicit EntityJsonWriter(pf::JsonWriter& out) : out_(out) {}

  // Null in place of a value that cannot be written.
  void writeTop(const pf::Value& value, unsigned kind) {
    if (writable(value, kind)) write(value, kind);
    else out_.value(pf::Value(pf::Null{}));
  }

  // One element of an array being written, in its own kind; left out when it cannot be written.
  void writeElement(const pf::Value& element) {
    const unsigned kind = JsonExtension::jsonType(element);
    if (writable(element, kind)) write(element, kind);
  }

 private:
  bool writable(const pf::Value& value, unsigned kind) const {
    if (kind < JsonKind::Object) return kind != JsonKind::None;
    if (value.isNothing()) return true;
    const void* identity = identityOf(value);
    if (!identity || std::find(path_.begin(), path_.end(), identity) != path_.end()) return false;
    return (kind == JsonKind::Object && value.isDictionary()) || (kind == JsonKind::Array && value.isArray()) ||
           (kind == JsonKind::ModelObject && value.isObject());
  }

  void write(const pf::Value& value, unsigned kind) {
    if (kind < JsonKind::Object) return out_.value(JsonExtension::jsonObjForJsonType(value, kind));
    if (value.isNothing()) return out_.value(pf::Value(pf::Null{}));
    path_.push_back(identityOf(value));
    if (value.isDictionary()) writeDictionary(*value.dictionary());
    else if (value.isArray()) writeArray(*value.array());
    else writeModel(*value.object());
    path_.pop_back();
  }

  static const void* identityOf(const pf::Value& value) {
    if (value.isArray()) return value.array().get();
    if (value.isDictionary()) return value.dictionary().get();
    if (value.isObject()) return value.object().get();
    return nullptr;
  }

  void writeDictionary(const pf::Dictionary& dictionary) {
    out_.beginObject();
    if (out_.failed()) return;  // nested too deep: nothing more is written
    for (const auto& [key, member] : dictionary) writeMember(key, member, JsonExtension::jsonType(member));
    out_.end();
  }

  // Element by element: a mixed array keeps every element in its own kind.
  void writeArray(const pf::Array& array) {
    out_.beginArray();
    if (out_.failed()) return;
    const std::size_t start = out_.size();
    for (std::size_t i = 0; i < array.size(); ++i) {
      writeElement(array[i]);
      // A list of records takes about as much room for each as for the first: the room is made once.
      if (i == 0) out_.reserve((out_.size() - start) * (array.size() - 1) * 9 / 8);
    }
    out_.end();
  }

  // Properties come in name order, as the keys of a dictionary do.
  void writeModel(const pf::Object& object) {
    out_.beginObject();
    if (out_.failed()) return;
    PropertyDictionaryPtr properties = ReflectionUtil::propDictionary(object);
    for (const auto& [name, info] : *properties) {
      if (info.readonly) continue;
      const pf::Value member = info.property->get(object);
      if (!member.isNil()) writeMember(name, member, declaredKind(info.typeCode, member));
    }
    out_.end();
  }

  void writeMember(const std::string& name, const pf::Value& member, unsigned kind) {
    if (!writable(member, kind)) return;
    out_.key(name);
    write(member, kind);
  }

  // Number objects and untyped members take the kind of their value.
  static unsigned declaredKind(unsigned typeCode, const pf::Value& member) {
    if (typeCode == TypeCode::Number || typeCode == TypeCode::Object) return JsonExtension::jsonType(member);
    return JsonUtil::jsonTypeFromTypeCode(typeCode);
  }

  pf::JsonWriter& out_;
  std::vector<const void*> path_;
};

pf::Value objectFromJsonArray(const pf::Array& array, const std::string& typeName, unsigned typeCode);

pf::Value objectFromJsonDic(const pf::Dictionary& dic, const std::string& typeName);

// One member of a JSON object for one declared property; nil when it cannot be read into it.
pf::Value memberValue(const pf::Value& member, const std::string& className, const std::string& name,
                      const PropertyInfo& info) {
  switch (info.typeCode) {
    case TypeCode::Dictionary: return member.isDictionary() ? member : pf::Value();
    case TypeCode::Object:
      if (info.typeName == "@") return member;
      return member.isDictionary() ? objectFromJsonDic(*member.dictionary(), info.typeName) : pf::Value();
    case TypeCode::Array: {
      const PropTypePair& pair = ReflectionUtil::propPairWithPropName(name, className);
      return member.isArray() ? objectFromJsonArray(*member.array(), pair.typeName(), pair.typeCode()) : pf::Value();
    }
    default: return JsonExtension::valueForTypeCode(member, info.typeCode);
  }
}

pf::Value objectFromJsonDic(const pf::Dictionary& dic, const std::string& typeName) {
  const pf::Class* cls = pf::ClassRegistry::find(typeName);
  pf::ObjectPtr object = cls ? cls->make() : nullptr;
  if (!object) throw pf::ContractViolation(pf::format("Can not parse json data to invalid className: %@ ", typeName));
  PropertyDictionaryPtr properties = ReflectionUtil::propertyDictionaryForClass(*cls);
  for (const auto& [name, member] : dic) {
    auto it = properties->find(name);
    // A JSON null keeps the property's value.
    if (it == properties->end() || it->second.readonly || member.isNull()) continue;
    pf::Value value = memberValue(member, typeName, name, it->second);
    if (!value.isNil()) it->second.property->set(*object, std::move(value));
  }
  return pf::Value(object);
}

// A single value of an array read with a scalar element type.
pf::Value singleElement(const pf::Value& element, unsigned typeCode) {
  if (const std::string* text = element.string()) return JsonExtension::jsonValueForTypeCode(*text, typeCode);
  if (!element.isNumber()) return {};
  if (typeCode == TypeCode::String) return pf::Value(element.number()->stringValue());
  if (ReflectionUtil::isPrimitiveTypeCode(typeCode)) return JsonExtension::numberFromForTypeCode(element.number()->stringValue(), typeCode);
  return JsonExtension::valueForTypeCode(element, typeCode);
}

pf::Value arrayElement(const pf::Value& element, const std::string& typeName, unsigned typeCode) {
  if (JsonUtil::isSingleValueForTypeCode(typeCode)) return singleElement(element, typeCode);
  return element.isDictionary() ? objectFromJsonDic(*element.dictionary(), typeName) : pf::Value();
}

pf::Value objectFromJsonArray(const pf::Array& array, const std::string& typeName, unsigned typeCode) {
  auto result = std::make_shared<pf::Array>();
  result->reserve(array.size());
  for (const pf::Value& element : array) {
    pf::Value item = arrayElement(element, typeName, typeCode);
    if (!item.isNil()) result->push_back(std::move(item));
  }
  return pf::Value(result);
}

// Each element of a list mapped as it is read; an element that maps to nothing is left out.
std::function<bool(pf::Value)> mappedElements(const std::string& typeName, unsigned typeCode,
                                              const JsonUtil::ElementSink& take) {
  return [&typeName, typeCode, &take](pf::Value element) {
    pf::Value item = arrayElement(element, typeName, typeCode);
    return item.isNil() || take(std::move(item));
  };
}

// A list is mapped element by element as the text is read: only the results and the values of one
// element are in memory at a time, never the values of the whole list.
pf::Value objectsFromJsonList(std::string_view text, const std::string& typeName, unsigned typeCode,
                              pf::ErrorPtr* error) {
  auto result = std::make_shared<pf::Array>();
  const JsonUtil::ElementSink keep = [&result](pf::Value item) {
    result->push_back(std::move(item));
    return true;
  };
  const bool read = pf::JsonSerialization::forEachArrayElement(text, mappedElements(typeName, typeCode, keep), error);
  return read ? pf::Value(result) : pf::Value();
}

bool startsAList(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && text[first] == '[';
}

}  // namespace

std::optional<pf::Data> JsonUtil::jsonDataWithObject(const pf::Value& object, pf::ErrorPtr* error) {
  std::optional<std::string> text = jsonStringWithObject(object, error);
  if (!text) return std::nullopt;
  return pf::Data(text->begin(), text->end());
}

std::optional<std::string> JsonUtil::jsonStringWithObject(const pf::Value& object, pf::ErrorPtr* error) {
  unsigned kind = JsonExtension::jsonType(object);
  if (JsonExtension::isSingleValueForJsonType(kind)) return JsonExtension::jsonStringForJsonType(object, kind);
  pf::JsonWriter writer(pf::JsonSerialization::WritingPrettyPrinted);
  EntityJsonWriter(writer).writeTop(object, kind);
  return writer.finish(error);
}

bool JsonUtil::writeJsonList(const ElementSource& next, const TextSink& put, std::size_t pieceBytes,
                             pf::ErrorPtr* error) {
  pf::JsonWriter writer(pf::JsonSerialization::WritingPrettyPrinted);
  EntityJsonWriter entities(writer);
  writer.beginArray();
  for (std::optional<pf::Value> element = next(); element && !writer.failed(); element = next()) {
    entities.writeElement(*element);
    if (writer.size() >= pieceBytes && !writer.failed() && !put(writer.drain())) return false;
  }
  writer.end();
  const std::optional<std::string> rest = writer.finish(error);
  return rest && put(*rest);
}

pf::Value JsonUtil::objectFromJsonData(const pf::Data& data, const std::string& typeName, pf::ErrorPtr* error) {
  return objectFromJsonText(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), typeName,
                            error);
}

pf::Value JsonUtil::objectFromJsonString(const std::string& text, const std::string& typeName, pf::ErrorPtr* error) {
  return objectFromJsonText(text, typeName, error);
}

pf::Value JsonUtil::objectFromJsonText(std::string_view text, const std::string& typeName, pf::ErrorPtr* error) {
  unsigned typeCode = ReflectionUtil::typeCodeForTypeName(typeName);
  if (isSingleValueForTypeCode(typeCode)) return JsonExtension::jsonValueForTypeCode(std::string(text), typeCode);
  if (typeCode != TypeCode::Array && typeCode != TypeCode::Dictionary && startsAList(text)) {
    return objectsFromJsonList(text, typeName, typeCode, error);
  }
  pf::Value parsed = pf::JsonSerialization::JSONObjectWithString(text, pf::JsonSerialization::ReadingAllowFragments, error);
  // Plain dictionaries and arrays are answered as parsed; an answer of the other shape is a wrong
  // answer, not a class to map it to.
  const bool container = typeCode == TypeCode::Dictionary || typeCode == TypeCode::Array;
  if (typeCode == TypeCode::Dictionary && parsed.isDictionary()) return parsed;
  if (typeCode == TypeCode::Array && parsed.isArray()) return parsed;
  if (!container && parsed.isDictionary()) return objectFromJsonDic(*parsed.dictionary(), typeName);
  if (!container && parsed.isArray()) return objectFromJsonArray(*parsed.array(), typeName, typeCode);
  if (!parsed.isNothing() && error) {
    const char* held = parsed.isDictionary() ? "an object" : parsed.isArray() ? "a list" : "a single value";
    *error = pf::Error::make("NSCocoaErrorDomain", 3840,
                             pf::format("JSON text holds %@, not a %@: %@", held, typeName, parsed));
  }
  return {};
}

pf::Value JsonUtil::objectsFromJsonText(std::string_view text, const std::string& typeName, const ElementSink& take,
                                        pf::ErrorPtr* error) {
  const unsigned typeCode = ReflectionUtil::typeCodeForTypeName(typeName);
  const bool mapsElements = !isSingleValueForTypeCode(typeCode) && typeCode != TypeCode::Array &&
                            typeCode != TypeCode::Dictionary;
  if (!mapsElements || !startsAList(text)) return objectFromJsonText(text, typeName, error);
  const bool read =
      pf::JsonSerialization::forEachArrayElement(text, mappedElements(typeName, typeCode, take), error);
  return read ? pf::Value(std::make_shared<pf::Array>()) : pf::Value();
}

bool JsonUtil::objectsFromJsonStream(std::istream& text, const std::string& typeName, const ElementSink& take,
                                     pf::ErrorPtr* error) {
  const unsigned typeCode = ReflectionUtil::typeCodeForTypeName(typeName);
  return pf::JsonSerialization::forEachArrayElement(text, mappedElements(typeName, typeCode, take), error);
}

std::string JsonUtil::typeNameForObject(const pf::Value& object) {
  switch (object.kind()) {
    case pf::Value::Kind::Number: return std::string(1, object.number()->typeLetter());
    case pf::Value::Kind::Date: return "NSDate";
    case pf::Value::Kind::String: return "NSString";
    case pf::Value::Kind::Null: return "NSNull";
    case pf::Value::Kind::Data: return "NSData";
    case pf::Value::Kind::Array: return "NSArray";
    case pf::Value::Kind::Dictionary: return "NSDictionary";
    case pf::Value::Kind::Object: return object.object()->className();
    case pf::Value::Kind::Nil: return "nil";
  }
  return {};
}

unsigned JsonUtil::jsonTypeFromTypeCode(unsigned typeCode) {
  if (typeCode == TypeCode::Bool) return JsonKind::Boolean;
  if (typeCode >= TypeCode::Char && typeCode <= TypeCode::Double) return JsonKind::Number;
  switch (typeCode) {
    case TypeCode::String: return JsonKind::String;
    case TypeCode::Date: return JsonKind::Date;
    case TypeCode::Dictionary: return JsonKind::Object;
    case TypeCode::Array: return JsonKind::Array;
    case TypeCode::Object: return JsonKind::ModelObject;
    default: return JsonKind::None;
  }
}

}  // namespace core
