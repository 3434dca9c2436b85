#pragma once
// One call to the stand-in's open interface as a method handler sees it: the method path, the
// parameters without the signing keys (each value still the JSON text the client sent), and the user
// of the session the call carried.

#include <istream>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "tools/devserver/open/OpenUser.h"
#include "tools/devserver/open/StreamedBody.h"

namespace devserver {

struct OpenCall {
  // "/v1/uc/login/ologin": what stands between "/open" and ".html".
  std::string path;
  // Parameter name to its JSON text.
  std::map<std::string, std::string> parameters;
  // "session_" as sent; empty when the call carried none.
  std::string sessionId;
  // The session's user; empty for methods that need no session.
  std::optional<OpenUser> user;

  // For a body read from a file (OpenServer::streamedMethod): the texts too long to keep, whose
  // entries in parameters are empty. Not kept in the server's record of calls.
  std::shared_ptr<const StreamedBody> streamedBody;

  // A parameter that holds a JSON string, decoded; nullopt when it is absent or no string.
  std::optional<std::string> text(const std::string& name) const;
  // A parameter's JSON text as a stream, wherever it is held; null when it is absent.
  std::unique_ptr<std::istream> stream(const std::string& name) const;
  bool has(const std::string& name) const { return parameters.contains(name); }
};

}  // namespace devserver
