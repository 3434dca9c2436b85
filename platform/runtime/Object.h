#pragma once
// Root of every class the runtime knows (entities, services that take part in key-value access).
// A class joins the runtime with PF_OBJECT (ClassBuilder.h) in its body and, when it has properties, a static
// declareProperties(pf::ClassBuilder<Self>&) that lists them (see ClassBuilder.h).

#include <memory>
#include <string>

#include "platform/foundation/SharedFromThis.h"
#include "platform/foundation/Value.h"
#include "platform/runtime/Class.h"

namespace pf {

class Object : public SharedFromThis<Object> {
 public:
  using Self = Object;
  static constexpr const char* kClassName = "NSObject";
  static const Class& staticClass();

  virtual ~Object() = default;
  virtual const Class& objectClass() const { return staticClass(); }

  const std::string& className() const;
  bool isKindOf(const Class& cls) const;

  // Key-value access by property name, boxing and unboxing as the original runtime did. An unknown
  // key throws ContractViolation; setValue answers false when the value cannot be stored in the
  // property (wrong kind, nil into a scalar) and leaves the property unchanged.
  Value valueForKey(const std::string& key) const;
  bool setValueForKey(const std::string& key, const Value& value);

  // "<ClassName: 0x...>" unless a class says more.
  virtual std::string description() const;

  // The object that takes the messages this one does not answer itself (a wrapper names what it
  // wraps); null for none. Messages are looked up through respondingTo().
  virtual std::shared_ptr<Object> forwardingTarget() const { return nullptr; }
};

// Who answers the messages of Interface sent to `object`: the object itself when it implements
// them, else the first one along its forwarding targets that does; null when nobody does.
template <typename Interface>
std::shared_ptr<Interface> respondingTo(std::shared_ptr<Object> object) {
  for (; object; object = object->forwardingTarget()) {
    if (auto answer = std::dynamic_pointer_cast<Interface>(object)) return answer;
  }
  return nullptr;
}

}  // namespace pf
