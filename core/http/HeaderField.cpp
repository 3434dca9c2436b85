/*
 * Finds a header's text in a header dictionary, comparing names without regard to case.
 */
#include "core/http/HeaderField.h"

#include "platform/foundation/TextHelpers.h"

namespace core {

std::optional<std::string> headerField(const pf::Dictionary& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    // A matching key whose value is not text is passed over, and the search goes on.
    if (pf::text::equalsIgnoringCase(key, name) && value.string()) return *value.string();
  }
  return std::nullopt;
}

std::optional<std::string> headerField(const std::optional<pf::Dictionary>& headers, std::string_view name) {
  return headers ? headerField(*headers, name) : std::nullopt;
}

}  // namespace core
