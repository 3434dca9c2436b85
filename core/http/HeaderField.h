#pragma once
// Header names are matched without regard to case, as servers spell them as they like ("ETag", "Etag").

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

namespace core {

// The text of the header `name`; none when it is absent or not text.
std::optional<std::string> headerField(const pf::Dictionary& headers, std::string_view name);
std::optional<std::string> headerField(const std::optional<pf::Dictionary>& headers, std::string_view name);

}  // namespace core
