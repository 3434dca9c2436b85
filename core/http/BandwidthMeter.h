#pragma once
// The process-wide account of bytes sent and received, in one-second windows, and the throttle built on
// it: with a limit set (always, or only while the mobile network is the way out), a stream that used
// up its second is held back until a resume date. One mutex guards all of it; the *Locked helpers run
// with it held. Thread-safe; dates are seconds since 1970 on the installed clock.

#include <cstddef>
#include <deque>
#include <optional>

#include "platform/foundation/Mutex.h"

namespace core {

class BandwidthMeter {
 public:
  static constexpr unsigned long kWWANLimit = 14800;

  static BandwidthMeter& shared();

  bool isBandwidthThrottled() EXCLUDES(throttleGuard_);
  unsigned long maxBandwidthPerSecond() EXCLUDES(throttleGuard_);
  void setMaxBandwidthPerSecond(unsigned long bytes) EXCLUDES(throttleGuard_);
  // Throttling that applies only while throttledNow says so (the mobile network is the way out).
  void setWWANOnly(bool wwanOnly, unsigned long limit) EXCLUDES(throttleGuard_);
  void setThrottledNow(bool throttled) EXCLUDES(throttleGuard_);

  void incrementBandwidthUsedInLastSecond(unsigned long bytes) EXCLUDES(throttleGuard_);
  void recordBandwidthUsage() EXCLUDES(throttleGuard_);
  void measureBandwidthUsage() EXCLUDES(throttleGuard_);
  unsigned long averageBandwidthUsedPerSecond() EXCLUDES(throttleGuard_);
  // How much a body read may take now; may set the resume date.
  unsigned long maxUploadReadLength() EXCLUDES(throttleGuard_);
  // A read of `size` bytes lowered to what the current second still allows; never below 1.
  std::size_t throttledReadSize(std::size_t size) EXCLUDES(throttleGuard_);
  // Measures, then answers the date until which throttled streams stay unscheduled (nullopt: none).
  std::optional<double> throttleResumeDate() EXCLUDES(throttleGuard_);

 private:
  bool throttledLocked() const REQUIRES(throttleGuard_);
  void recordLocked(double now) REQUIRES(throttleGuard_);
  void measureLocked(double now) REQUIRES(throttleGuard_);

  pf::Mutex throttleGuard_;
  unsigned long limit_ GUARDED_BY(throttleGuard_) = 0;
  bool throttled_ GUARDED_BY(throttleGuard_) = false;
  bool wwanOnly_ GUARDED_BY(throttleGuard_) = false;
  unsigned long bytesInWindow_ GUARDED_BY(throttleGuard_) = 0;
  std::optional<double> measurementWindowEnd_ GUARDED_BY(throttleGuard_);
  std::deque<unsigned long> usageHistory_ GUARDED_BY(throttleGuard_);
  unsigned long average_ GUARDED_BY(throttleGuard_) = 0;
  std::optional<double> throttleResumeDate_ GUARDED_BY(throttleGuard_);
};

}  // namespace core
