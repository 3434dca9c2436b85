#pragma once
// Reads the requests a client sends on one connection, one after the other (keep-alive), bodies framed
// by Content-Length or chunked. A body is held in memory up to a limit (kMaxBodyBytes); where the caller allows,
// one framed by Content-Length up to a larger limit goes into a file without a name instead.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "tools/devserver/Request.h"
#include "tools/devserver/ServerConnection.h"

namespace devserver {

class RequestReader {
 public:
  static constexpr std::size_t kMaxHeadBytes = 64 * 1024;
  static constexpr std::size_t kMaxBodyBytes = 64 * 1024 * 1024;

  // memoryLimit: the most of a body held in memory.
  explicit RequestReader(ServerConnection& connection, std::size_t memoryLimit = kMaxBodyBytes)
      : connection_(connection), memoryLimit_(memoryLimit) {}

  // nullopt when the client closed the connection or sent something that is not a request.
  std::optional<Request> next();
  // The same in two steps: the request line and headers, then (false on failure) the body.
  std::optional<Request> nextHead();
  // fileLimit: a body past the memory limit and up to this many bytes goes into request.bodyFile.
  bool readBody(Request& request, std::uint64_t fileLimit = 0);
  // Whether the last body was refused for its size, before any of it was read when its length was
  // told; the connection cannot go on.
  bool bodyTooLarge() const { return tooLarge_; }

 private:
  bool fill();
  std::optional<std::string> readLine();
  bool readBytes(std::size_t count, std::string& out);
  bool readChunkedBody(Request& request);
  bool readBytesIntoFile(std::uint64_t count, Request& request);

  ServerConnection& connection_;
  const std::size_t memoryLimit_;
  std::string buffer_;
  bool tooLarge_ = false;
};

}  // namespace devserver
