#include "platform/foundation/CallSite.h"

#include <cstring>

namespace pf {

std::string CallSite::text() const {
  if (!file) return "";
  const char* slash = std::strrchr(file, '/');
  return std::string(slash ? slash + 1 : file) + ":" + std::to_string(line);
}

}  // namespace pf
