#include "core/open/BodyLog.h"

#include <cstdlib>
#include <cstring>

#include "core/http/RequestLogRedactor.h"

namespace {

std::atomic<bool>& bodyLogWhole() {
  static std::atomic<bool> whole{[] {
    const char* asked = std::getenv("MARLUNE_LOG_BODIES");
    return asked && *asked && std::strcmp(asked, "0") != 0;
  }()};
  return whole;
}

// The end of the shown part moved back to the start of a UTF-8 character.
std::size_t bodyLogCut(const std::string& text, std::size_t at) {
  while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
  return at;
}

}  // namespace

bool BodyLog::logsWholeBodies() {
  return bodyLogWhole().load();
}

void BodyLog::setLogsWholeBodies(bool whole) {
  bodyLogWhole() = whole;
}

std::string BodyLog::text(std::string body) {
  const std::size_t size = body.size();
  // Masked whole before the cut: a cut must not split a secret out of the redactor's sight.
  std::string shown = RequestLogRedactor::redact(std::move(body));
  if (logsWholeBodies() || shown.size() <= kShownBytes) return shown;
  shown.resize(bodyLogCut(shown, kShownBytes));
  shown += "… (" + std::to_string(size) + " bytes in all; MARLUNE_LOG_BODIES=1 logs bodies whole)";
  return shown;
}
