/*
 * Holds one process-wide atomic flag, starting false: markOutOfReach sets it, markAnswered clears
 * it, and outOfReach reads it from any thread.
 */
#include "core/open/ServerReach.h"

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

}  // namespace core
