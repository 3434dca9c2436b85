#pragma once
// A provider whose flags are set by hand, for tests and demos: one flag word for every target (0 at
// first), or one for a target named by its text ("169.254.0.0", "0.0.0.0", a host name).
// fireChange() delivers a change event as the system's watcher would. Thread-safe.

#include <map>
#include <optional>
#include <string>

#include "platform/foundation/Mutex.h"
#include "platform/net/ReachabilityProvider.h"

namespace pf {

class ManualReachabilityProvider : public ReachabilityProvider {
 public:
  // nullopt makes the flags unreadable.
  void setFlags(std::optional<ReachabilityFlags> flags) EXCLUDES(mutex_);
  void setFlags(const std::string& target, std::optional<ReachabilityFlags> flags) EXCLUDES(mutex_);
  void fireChange() { notifyChange(); }
  // Whether anyone listens for change events.
  bool watching() const EXCLUDES(mutex_);

  std::optional<ReachabilityFlags> flagsFor(const ReachabilityTarget& target) override EXCLUDES(mutex_);

 protected:
  bool startWatching() override EXCLUDES(mutex_);
  void stopWatching() override EXCLUDES(mutex_);

 private:
  mutable Mutex mutex_;
  std::optional<ReachabilityFlags> flags_ GUARDED_BY(mutex_) = 0;
  std::map<std::string, std::optional<ReachabilityFlags>> byTarget_ GUARDED_BY(mutex_);
  bool watching_ GUARDED_BY(mutex_) = false;
};

}  // namespace pf
