/*
 * Gives method handlers an OpenCall's parameters, whose values are raw JSON texts.
 */
#include "tools/devserver/open/OpenCall.h"

#include <sstream>

#include <nlohmann/json.hpp>

namespace devserver {

std::optional<std::string> OpenCall::text(const std::string& name) const {
  const auto it = parameters.find(name);
  if (it == parameters.end()) return std::nullopt;
  // Parsed without exceptions: text that is no JSON comes back discarded, is no string, and gives
  // nullopt.
  const nlohmann::json value = nlohmann::json::parse(it->second, nullptr, false);
  if (!value.is_string()) return std::nullopt;
  return value.get<std::string>();
}

std::unique_ptr<std::istream> OpenCall::stream(const std::string& name) const {
  // Streamed parameters come first, since their entries in parameters are empty.
  if (streamedBody && streamedBody->holds(name)) return streamedBody->text(name);
  const auto it = parameters.find(name);
  if (it == parameters.end()) return nullptr;
  return std::make_unique<std::istringstream>(it->second);
}

}  // namespace devserver
