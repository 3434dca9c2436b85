#pragma once
// A type's name as the source spells it ("std::runtime_error"), for logs and error descriptions; the
// compiler's own spelling when it cannot be read back.

#include <string>
#include <typeinfo>

namespace pf {

std::string readableTypeName(const std::type_info& type);

}  // namespace pf
