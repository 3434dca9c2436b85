#pragma once
// One request as the server received it, kept for the test's assertions.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/devserver/BodyFile.h"

namespace devserver {

using Headers = std::vector<std::pair<std::string, std::string>>;

struct Request {
  std::string method;
  // As on the request line; path and query are its two halves (still percent-encoded).
  std::string target;
  std::string path;
  std::string query;
  std::string version;
  Headers headers;
  // Without chunked framing.
  std::string body;
  // Instead of body, one too large for memory on a path that takes it in a file (DevServer::
  // streamBodies). Not kept in the server's record of requests.
  std::shared_ptr<BodyFile> bodyFile;
  // Which connection carried it: 1 for the first the server accepted.
  int connection = 0;

  // The first field of that name, matched without regard to case.
  std::optional<std::string> header(std::string_view name) const;
};

}  // namespace devserver
