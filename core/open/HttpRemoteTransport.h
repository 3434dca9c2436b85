#pragma once
// The remote call's exchange over the application's HTTP engine: one synchronous HttpRequest per call,
// on the calling thread.

#include <cstdint>
#include <optional>
#include <string>

#include "core/open/RemoteTransport.h"

namespace core {

class HttpRemoteTransport : public RemoteTransport {
 public:
  // Far above any ordinary answer; a larger one fails the call instead of exhausting memory, unless
  // the call reads it from a file.
  static constexpr std::uint64_t kMaxAnswerBytes = 32ull * 1024 * 1024;
  // A call that reads its answer from a file keeps no more than this of it in memory.
  static constexpr std::uint64_t kSpoolPastBytes = 2ull * 1024 * 1024;

  // spoolFolder: where the answers of calls that read them from a file go past kSpoolPastBytes (or
  // past maxAnswerBytes when lower); default: the caches folder.
  explicit HttpRemoteTransport(std::uint64_t maxAnswerBytes = kMaxAnswerBytes,
                               std::optional<std::string> spoolFolder = std::nullopt);

  Answer send(const Request& request) override;

 private:
  const std::uint64_t maxAnswerBytes_;
  const std::optional<std::string> spoolFolder_;
};

}  // namespace core
