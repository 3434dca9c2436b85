/*
 * Decides whether an href's text can be kept as a button's URL, from its characters alone.
 */
#include "app/components/richlabel/RichLabelButton.h"

#include <cctype>
#include <string_view>

namespace app {

// A '%' must be followed by two hex digits: "a%2Fb" passes, "a%2" fails; any non-ASCII byte fails;
// empty text passes.
bool RichLabelButton::isValidUrl(const std::string& text) {
  static constexpr std::string_view kAllowed = "-._~:/?#[]@!$&'()*+,;=";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '%') {
      if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
          !std::isxdigit(static_cast<unsigned char>(text[i + 2])))
        return false;
      i += 2;
      continue;
    }
    if (c >= 0x80 || !(std::isalnum(c) || kAllowed.find(static_cast<char>(c)) != std::string_view::npos)) return false;
  }
  return true;
}

}  // namespace app
