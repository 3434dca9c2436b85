#pragma once
// How the open-interface client writes a request's or an answer's body into the log: its secrets
// masked (RequestLogRedactor) and, unless whole bodies are asked for (MARLUNE_LOG_BODIES=1 in the
// environment, or setLogsWholeBodies), only its beginning with the size of the whole: a sync's
// bodies of 10,000 records, written out in full, cost more than writing the records themselves.

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

namespace core {

class BodyLog {
 public:
  static constexpr std::size_t kShownBytes = 2048;

  static bool logsWholeBodies();
  static void setLogsWholeBodies(bool whole);
  // The body as the log shows it. Only what is shown is masked and copied: a cut body shows nothing
  // past its first kShownBytes (and the slack the masking needs), masked or not.
  static std::string text(std::string_view body);
  // What of a body's beginning the log may show, with the slack the masking needs.
  static constexpr std::size_t kHeadBytes = kShownBytes + 64;
  // The same from the first bytes of a body of `size` bytes not held whole (one in a file): cut
  // whatever the setting.
  static std::string text(std::string_view head, std::size_t size);
};

}  // namespace core
