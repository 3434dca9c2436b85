#include "core/open/BodyLog.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/http/RequestLogRedactor.h"

namespace core {

namespace {

std::atomic<bool>& bodyLogWhole() {
  static std::atomic<bool> whole{[] {
    const char* asked = std::getenv("MARLUNE_LOG_BODIES");
    return asked && *asked && std::strcmp(asked, "0") != 0;
  }()};
  return whole;
}


// The end of the shown part moved back to the start of a UTF-8 character.
std::size_t bodyLogCut(std::string_view text, std::size_t at) {
  while (at > 0 && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
  return at;
}

}  // namespace

bool BodyLog::logsWholeBodies() {
  return bodyLogWhole().load();
}

void BodyLog::setLogsWholeBodies(bool whole) {
  bodyLogWhole() = whole;
}

std::string BodyLog::text(std::string_view body) {
  return text(body, body.size());
}

std::string BodyLog::text(std::string_view body, std::size_t size) {
  const bool whole = body.size() == size;
  if (whole && (logsWholeBodies() || size <= kShownBytes)) return RequestLogRedactor::redact(std::string(body));
  // The head is masked before the cut, so that a cut does not split a secret out of the redactor's
  // sight; a value running past the head is masked up to its end, and nothing past the head is shown,
  // even when masks shortened it.
  std::string shown =
      RequestLogRedactor::redact(std::string(body.substr(0, bodyLogCut(body, kHeadBytes))));
  shown.resize(bodyLogCut(shown, std::min(shown.size(), kShownBytes)));
  shown += "… (" + std::to_string(size) + " bytes in all; MARLUNE_LOG_BODIES=1 logs bodies whole)";
  return shown;
}

}  // namespace core
