#pragma once
// The owners and values the associated objects' tests hang in slots, and the key of the slot they use.

#include "platform/runtime/ClassBuilder.h"

namespace pf::associated_objects_test {

inline const char kFirstKey = 0;

class Holder : public pf::Object {
  PF_OBJECT(Holder, pf::Object)
};

class Marker : public pf::Object {
  PF_OBJECT(Marker, pf::Object)
};

}  // namespace pf::associated_objects_test
