/*
 * Fills objects of registered classes from XML by reflection. readObjectWithClassName makes an
 * instance by class name and hands it to setObjectValues. That call either fills an array property
 * from a container marked with elementType, or sets attributes by name and recurses into child
 * elements on the same object. Array items go back through readObjectWithClassName, so nesting
 * recurses to any depth.
 */
#include "core/db/XmlElementReflection.h"

#include <map>

#include "core/reflect/ReflectionUtil.h"
#include "platform/foundation/Error.h"
#include "platform/runtime/Class.h"

namespace core {

namespace {

constexpr char kElementType[] = "elementType";

std::vector<XmlElementPtr> childElements(const XmlElement& element) {
  std::vector<XmlElementPtr> elements;
  for (const XmlNodePtr& child : element.children()) {
    // The static cast depends on this kind check; nodes of other kinds never reach it.
    if (child->kind() == XmlNodeKind::Element)
      elements.push_back(std::static_pointer_cast<XmlElement>(child));
  }
  return elements;
}

// The container element fills the array property named like itself, and nothing else.
void setArrayValue(const XmlElement& container, pf::Object& object, const std::string& elementType) {
  // An unnamed container, or a name whose property is not an array, sets nothing, and the
  // container's children are never turned into objects.
  const std::optional<std::string> name = container.name();
  if (!name) return;
  const PropertyDictionaryPtr propDic = ReflectionUtil::propDictionary(object);
  if (ReflectionUtil::typeCodeForPropName(*name, propDic.get()) != TypeCode::Array) return;
  object.setValueForKey(*name,
                        pf::Value(XmlElementReflection::readObjectsWithClassName(container, elementType)));
}

}  // namespace

pf::ObjectPtr XmlElementReflection::readObjectWithClassName(const XmlElement& element,
                                                            const std::string& className) {
  const pf::Class* cls = pf::ClassRegistry::find(className);
  pf::ObjectPtr object = cls != nullptr ? cls->make() : nullptr;
  // A name missing from the registry and a class whose make() yields null both end here; the throw
  // stops the whole read, enclosing arrays included.
  if (!object) throw pf::ContractViolation("Can not found class named " + className + " !");
  setObjectValues(element, *object);
  return object;
}

pf::ArrayPtr XmlElementReflection::readObjectsWithClassName(const XmlElement& element,
                                                            const std::string& className) {
  auto objects = std::make_shared<pf::Array>();
  for (const XmlElementPtr& child : childElements(element)) {
    objects->push_back(pf::Value(readObjectWithClassName(*child, className)));
  }
  return objects;
}

void XmlElementReflection::setObjectValues(const XmlElement& element, pf::Object& object) {
  // A container with elementType is handled only as an array: its other attributes are ignored,
  // and its children are not folded into the object. Example: <items
  // elementType="Item"><a/><b/></items> sets items to two new Item objects.
  if (XmlNodePtr elementType = element.attributeForName(kElementType)) {
    setArrayValue(element, object, elementType->stringValue().value_or(""));
    return;
  }
  const std::vector<XmlNodePtr> attributes = element.attributes();
  if (!attributes.empty()) setObjectValues(element, object, attributes);
  // Children fill the same object, so a later element's attribute overwrites an earlier one of the
  // same name.
  for (const XmlElementPtr& child : childElements(element)) setObjectValues(*child, object);
}

void XmlElementReflection::setObjectValues(const XmlElement& /*element*/, pf::Object& object,
                                           const std::vector<XmlNodePtr>& attributes) {
  std::map<std::string, std::string> texts;
  for (const XmlNodePtr& attribute : attributes) {
    // Unnamed attributes are skipped; one without a string value sets its property from empty
    // text.
    if (std::optional<std::string> name = attribute->name())
      texts[*name] = attribute->stringValue().value_or("");
  }
  ReflectionUtil::setValuesForKeysWithTextDictionary(object, texts);
}

}  // namespace core
