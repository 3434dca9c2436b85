#include "core/open/ServerReach.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "core/open/ServiceManager.h"

namespace core {

std::atomic<bool> ServerReach::outOfReach_{false};

bool ServerReach::outOfReach() {
  return outOfReach_;
}

void ServerReach::markOutOfReach() {
  outOfReach_ = true;
}

void ServerReach::markAnswered() {
  outOfReach_ = false;
}

void ServerReach::markAnsweredFrom(const pf::Url& url) {
  const auto configuration = ServiceManager::configuration();
  if (!configuration) return;
  const auto server = pf::Url::parse("http://" + configuration->baseUrl);
  const auto sameHost = [](const std::string& a, const std::string& b) {
    return std::ranges::equal(
        a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
  };
  if (server && sameHost(server->host(), url.host()) && server->portOrDefault() == url.portOrDefault())
    markAnswered();
}

}  // namespace core
