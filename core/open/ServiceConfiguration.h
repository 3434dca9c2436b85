#pragma once
// Where and how the client reaches the platform's open interface. Filled once at start-up and handed
// to ServiceManager::initConfiguration, which keeps its own copy.

#include <cstdint>
#include <string>

namespace core {

struct ServiceConfiguration {
  // Sent with every request as "appKey_".
  std::string appKey;
  // Never sent; it only signs requests.
  std::string secret;
  // Host (and port) of the server, without scheme or path.
  std::string baseUrl;
  // Idle time-out of each request (tests give fractions, so a stalled call costs them little).
  double timeoutInSeconds = 30;
  // Log in again with the remembered credentials before a session can lapse, and count every
  // successful answer as activity.
  bool autoresetSession = false;
  // A body written as it is made (a sync of every record held) goes on into a file without a name in
  // the caches folder past this many bytes, and is sent from there.
  std::uint64_t requestBodyMemoryBytes = 2ull * 1024 * 1024;
};

}  // namespace core
