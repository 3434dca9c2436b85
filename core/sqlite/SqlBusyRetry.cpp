/*
 * Counts busy answers for the SQLite wrappers' retry loops and writes the two lines logged when
 * one gives up.
 */
#include "core/sqlite/SqlBusyRetry.h"

#include <chrono>
#include <thread>

#include "platform/foundation/Log.h"

namespace core {

bool SqlBusyRetry::again() {
  ++busyCount_;
  // With limit 3, calls one to four answer true and the fifth false, so five attempts are made.
  if (limit_ != 0 && busyCount_ - 1 > limit_) return false;
  std::this_thread::sleep_for(std::chrono::microseconds(20));
  return true;
}

void SqlBusyRetry::logGiveUp(std::string_view operation, int position, const pf::Value& path) {
  pf::logf("%s:%d Database busy (%@)", std::string(operation), position, path);
  pf::logf("Database busy");
}

}  // namespace core
