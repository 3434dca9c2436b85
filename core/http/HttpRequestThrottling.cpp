// Bandwidth accounting and throttling as requests see it, and the throttle that holds the mobile
// network to a modest rate while it is the only way out.

#include "core/http/BandwidthMeter.h"
#include "core/http/HttpRequest.h"
#include "core/reachability/Reachability.h"
#include "platform/foundation/MutexLock.h"
#include "platform/foundation/NotificationCenter.h"

namespace core {

namespace {

// The watch on the internet connection while the mobile-network throttle is on.
struct WWANWatch {
  pf::Mutex mutex;
  // A non-null reachability marks the watch as registered, and registering again is then a no-op.
  std::shared_ptr<Reachability> reachability GUARDED_BY(mutex);
  pf::NotificationCenter::Observation observation GUARDED_BY(mutex);
};

WWANWatch& wwanWatch() {
  static WWANWatch watch;
  return watch;
}

// Throttling is on exactly while the current route is the mobile network.
void reachabilityChanged() {
  BandwidthMeter::shared().setThrottledNow(HttpRequest::isNetworkReachableViaWWAN());
}

void registerForNetworkReachabilityNotifications() {
  WWANWatch& watch = wwanWatch();
  pf::MutexLock lock(watch.mutex);
  if (watch.reachability) return;
  watch.reachability = Reachability::reachabilityForInternetConnection();
  // When no reachability object can be made, nothing is kept, so a later call tries again.
  if (!watch.reachability) return;
  watch.reachability->startNotifier();
  watch.observation = pf::NotificationCenter::defaultCenter().addObserver(
      kReachabilityChangedNotification, nullptr, [](const pf::Notification&) { reachabilityChanged(); });
}

void unsubscribeFromNetworkReachabilityNotifications() {
  WWANWatch& watch = wwanWatch();
  pf::MutexLock lock(watch.mutex);
  // Undoes registration: the observer goes first, then the notifier stops and the object is
  // dropped, so a later registration starts afresh.
  watch.observation.remove();
  if (watch.reachability) watch.reachability->stopNotifier();
  watch.reachability.reset();
}

}  // namespace

// These forward to BandwidthMeter::shared(), so every request reads and updates the same figures.
bool HttpRequest::isBandwidthThrottled() {
  return BandwidthMeter::shared().isBandwidthThrottled();
}

unsigned long HttpRequest::maxBandwidthPerSecond() {
  return BandwidthMeter::shared().maxBandwidthPerSecond();
}

void HttpRequest::setMaxBandwidthPerSecond(unsigned long bytes) {
  BandwidthMeter::shared().setMaxBandwidthPerSecond(bytes);
}

void HttpRequest::incrementBandwidthUsedInLastSecond(unsigned long bytes) {
  BandwidthMeter::shared().incrementBandwidthUsedInLastSecond(bytes);
}

void HttpRequest::recordBandwidthUsage() {
  BandwidthMeter::shared().recordBandwidthUsage();
}

void HttpRequest::measureBandwidthUsage() {
  BandwidthMeter::shared().measureBandwidthUsage();
}

unsigned long HttpRequest::averageBandwidthUsedPerSecond() {
  return BandwidthMeter::shared().averageBandwidthUsedPerSecond();
}

unsigned long HttpRequest::maxUploadReadLength() {
  return BandwidthMeter::shared().maxUploadReadLength();
}

void HttpRequest::setShouldThrottleBandwidthForWWAN(bool throttle) {
  // Turning on uses the meter's standard WWAN limit; turning off also stops watching the
  // connection and sets the WWAN-only limit back to 0.
  if (throttle) return throttleBandwidthForWWANUsingLimit(BandwidthMeter::kWWANLimit);
  unsubscribeFromNetworkReachabilityNotifications();
  BandwidthMeter::shared().setWWANOnly(false, 0);
}

void HttpRequest::throttleBandwidthForWWANUsingLimit(unsigned long limit) {
  // The limit is set before watching starts, and the closing reachabilityChanged applies the
  // current connection at once instead of waiting for a change notification.
  BandwidthMeter::shared().setWWANOnly(true, limit);
  registerForNetworkReachabilityNotifications();
  reachabilityChanged();
}

bool HttpRequest::isNetworkReachableViaWWAN() {
  // Makes a fresh reachability object on every call; when none can be made, the answer is false.
  const std::shared_ptr<Reachability> internet = Reachability::reachabilityForInternetConnection();
  return internet && internet->currentReachabilityStatus() == NetworkStatus::ReachableViaWWAN;
}

void HttpRequest::performThrottling() {
  performOnRequestThread([self = selfPtr()] { self->throttle(); });
}

void HttpRequest::throttle() {
  StepLock lock(*this);
  performThrottlingLocked();
}

// Callers hold the step lock. With no stream nothing happens, and when not throttled the stream is
// scheduled. When throttled with a resume time 0.3 s ahead it is unscheduled, with one already
// passed it is rescheduled, and with none it is left as it is.
void HttpRequest::performThrottlingLocked() {
  if (!readStream_) return;
  BandwidthMeter& meter = BandwidthMeter::shared();
  const std::optional<double> resume = meter.throttleResumeDate();
  if (!meter.isBandwidthThrottled()) return scheduleReadStreamLocked();
  if (!resume) return;
  if (*resume > pf::Date::now().seconds) {
    unscheduleReadStreamLocked();
  } else {
    scheduleReadStreamLocked();
  }
}

}  // namespace core
