#pragma once
// One way to reach a URL, as proxy discovery answers it: directly (None), through an HTTP proxy for http
// URLs (Http) or for https URLs (Https, tunnelled with CONNECT), through a SOCKS proxy, or "ask the
// auto-configuration script at this URL". A list of entries is tried in order. An immutable value.

#include <optional>
#include <string>
#include <string_view>

namespace pf {

struct ProxyEntry {
  enum class Type { None, Http, Https, Socks, AutoConfigurationUrl };

  Type type = Type::None;
  std::string host;
  int port = 0;
  std::string autoConfigurationUrl;
  // From a proxy URL such as "http://user:password@proxy:3128", percent-decoded.
  std::optional<std::string> user;
  std::optional<std::string> password;

  static ProxyEntry direct() { return {}; }
  static ProxyEntry autoConfiguration(std::string url);
  // A proxy at "host", "host:port", "[v6]" or "[v6]:port". Host names may hold letters, digits, "-", "."
  // and "_" only, so nothing read from the environment or a script reaches a request line unchecked.
  // nullopt for anything else, or a port outside 1-65535.
  static std::optional<ProxyEntry> proxy(Type type, std::string_view hostAndPort, int defaultPort);

  bool operator==(const ProxyEntry&) const = default;
};

}  // namespace pf
