#pragma once
// The listening socket of each of the loopback server's servers: on 127.0.0.1 only, never reachable
// from another machine.

#include <optional>

namespace devserver {

class LoopbackListener {
 public:
  struct Opened {
    int fd;
    int port;  // the one the system picked when asked for 0
  };
  // A socket listening on the port (0: any free one) with that backlog; nullopt when it cannot.
  static std::optional<Opened> open(int port, int backlog);
};

}  // namespace devserver
