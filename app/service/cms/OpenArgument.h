#pragma once
// An optional argument of a remote call as the value openValue writes: nil (sent as "null") when
// absent.

#include <optional>

#include "app/Namespace.h"
#include "platform/foundation/Value.h"

namespace app {

template <typename T>
pf::Value openArgument(const std::optional<T>& argument) {
  return argument ? pf::Value(*argument) : pf::Value();
}

}  // namespace app
