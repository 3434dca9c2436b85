#include "platform/net/ManualReachabilityProvider.h"

#include "platform/foundation/MutexLock.h"

namespace pf {

void ManualReachabilityProvider::setFlags(std::optional<ReachabilityFlags> flags) {
  MutexLock lock(mutex_);
  flags_ = flags;
}

void ManualReachabilityProvider::setFlags(const std::string& target, std::optional<ReachabilityFlags> flags) {
  MutexLock lock(mutex_);
  byTarget_[target] = flags;
}

bool ManualReachabilityProvider::watching() const {
  MutexLock lock(mutex_);
  return watching_;
}

std::optional<ReachabilityFlags> ManualReachabilityProvider::flagsFor(const ReachabilityTarget& target) {
  MutexLock lock(mutex_);
  auto it = byTarget_.find(target.text());
  return it != byTarget_.end() ? it->second : flags_;
}

bool ManualReachabilityProvider::startWatching() {
  MutexLock lock(mutex_);
  watching_ = true;
  return true;
}

void ManualReachabilityProvider::stopWatching() {
  MutexLock lock(mutex_);
  watching_ = false;
}

}  // namespace pf
