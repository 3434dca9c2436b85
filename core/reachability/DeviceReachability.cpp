/*
 * Answers device-level network questions by reading the flags of a fresh link-local reference on
 * each call. It can also attach one watcher to the calling thread's run loop. The watcher's
 * reference is a single process-wide object guarded by watcherMutex. Scheduling replaces it, and
 * unscheduling always drops it.
 */
#include "core/reachability/DeviceReachability.h"

#include <mutex>

#include "core/reachability/Reachability.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/NetworkReachability.h"

namespace core {

namespace {

std::unique_ptr<pf::NetworkReachability> makeLinkLocalReference() {
  return pf::NetworkReachability::withAddress(pf::IpAddress::v4({169, 254, 0, 0}));
}

bool isAvailable(pf::ReachabilityFlags flags) {
  // A link that needs a connection to be set up first does not count. For example, Reachable plus
  // ConnectionRequired gives false.
  return (flags & pf::kReachabilityFlagsReachable) && !(flags & pf::kReachabilityFlagsConnectionRequired);
}

// The reference the watcher is scheduled with, shared by the whole process.
std::mutex watcherMutex;
std::unique_ptr<pf::NetworkReachability> watcherReference;

}  // namespace

pf::ReachabilityFlags DeviceReachability::pingReachabilityInternal() {
  // A new reference is created for each read. A failed read is logged and reported as 0, which
  // isAvailable treats as unavailable.
  std::optional<pf::ReachabilityFlags> flags = makeLinkLocalReference()->flags();
  if (!flags) pf::Log::write("Error. Could not recover network reachability flags");
  return flags.value_or(0);
}

bool DeviceReachability::networkAvailable() {
  return isAvailable(pingReachabilityInternal());
}

bool DeviceReachability::activeWWAN() {
  pf::ReachabilityFlags flags = pingReachabilityInternal();
  return isAvailable(flags) && (flags & pf::kReachabilityFlagsIsWWAN);
}

bool DeviceReachability::activeWLAN() {
  std::shared_ptr<Reachability> reachability = Reachability::reachabilityForLocalWiFi();
  // Goes through Reachability, so Wi-Fi here means reachable and direct on the local Wi-Fi key,
  // not just "not WWAN".
  return reachability && reachability->isReachableViaWiFi();
}

bool DeviceReachability::scheduleReachabilityWatcher(const std::shared_ptr<ReachabilityWatcher>& watcher) {
  if (!watcher) {
    pf::Log::write("Watcher must conform to ReachabilityWatcher protocol. Cannot continue.");
    return false;
  }
  pingReachabilityInternal();
  // The lock covers the whole replace-and-schedule sequence, so two concurrent calls cannot leave
  // one reference half set up.
  std::lock_guard lock(watcherMutex);
  watcherReference = makeLinkLocalReference();
  // Only a weak reference is captured, so the watcher's lifetime is not extended. A change that
  // arrives after the watcher is gone does nothing.
  std::weak_ptr<ReachabilityWatcher> weakWatcher = watcher;
  watcherReference->setCallback([weakWatcher](pf::ReachabilityFlags) {
    if (std::shared_ptr<ReachabilityWatcher> target = weakWatcher.lock()) target->reachabilityChanged();
  });
  if (!watcherReference->scheduleWithRunLoop(pf::RunLoop::current(), pf::RunLoop::kCommonModes)) {
    pf::Log::write("Error: Could not schedule reachability");
    // After a failed schedule no reference is kept, so a later unschedule logs an error instead of
    // touching a dead reference.
    watcherReference.reset();
    return false;
  }
  return true;
}

void DeviceReachability::unscheduleReachabilityWatcher() {
  std::lock_guard lock(watcherMutex);
  // Names the calling thread's run loop and common modes, the same pair that
  // scheduleReachabilityWatcher used.
  if (watcherReference &&
      watcherReference->unscheduleFromRunLoop(pf::RunLoop::current(), pf::RunLoop::kCommonModes)) {
    pf::Log::write("Unscheduled reachability");
  } else {
    // Also reached when nothing was scheduled.
    pf::Log::write("Error: Could not unschedule reachability");
  }
  watcherReference.reset();
}

}  // namespace core
