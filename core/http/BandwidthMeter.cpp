/*
 * Counts shared bytes in one-second windows. Streams add bytes with
 * incrementBandwidthUsedInLastSecond. measureLocked closes a window once its end has passed, and
 * recordLocked folds that window's total into a short history whose mean is the reported average.
 * When the current window goes past the limit, a resume date is set, and read sizes are cut to
 * what the window has left. Every public method takes the one mutex and calls the Locked helpers
 * only under it.
 */
#include "core/http/BandwidthMeter.h"

#include <numeric>

#include "platform/foundation/MutexLock.h"
#include "platform/foundation/Value.h"

namespace core {

namespace {

double now() {
  return pf::Date::now().seconds;
}

}  // namespace

BandwidthMeter& BandwidthMeter::shared() {
  static BandwidthMeter meter;
  return meter;
}

bool BandwidthMeter::isBandwidthThrottled() {
  pf::MutexLock lock(throttleGuard_);
  return throttledLocked();
}

bool BandwidthMeter::throttledLocked() const {
  // Throttled when throttled_ is set, or whenever a limit is set and mobile-only is off.
  return throttled_ || (!wwanOnly_ && limit_ > 0);
}

unsigned long BandwidthMeter::maxBandwidthPerSecond() {
  pf::MutexLock lock(throttleGuard_);
  return limit_;
}

void BandwidthMeter::setMaxBandwidthPerSecond(unsigned long bytes) {
  pf::MutexLock lock(throttleGuard_);
  limit_ = bytes;
}

void BandwidthMeter::setWWANOnly(bool wwanOnly, unsigned long limit) {
  pf::MutexLock lock(throttleGuard_);
  wwanOnly_ = wwanOnly;
  limit_ = limit;
  // Turning mobile-only off also clears throttled_, so afterwards the limit alone decides.
  if (!wwanOnly) throttled_ = false;
}

void BandwidthMeter::setThrottledNow(bool throttled) {
  pf::MutexLock lock(throttleGuard_);
  throttled_ = throttled;
}

void BandwidthMeter::incrementBandwidthUsedInLastSecond(unsigned long bytes) {
  pf::MutexLock lock(throttleGuard_);
  bytesInWindow_ += bytes;
}

void BandwidthMeter::recordBandwidthUsage() {
  pf::MutexLock lock(throttleGuard_);
  recordLocked(now());
}

void BandwidthMeter::recordLocked(double at) {
  if (bytesInWindow_ == 0) {
    // An idle window clears the history, so the average starts again from this zero.
    usageHistory_.clear();
  } else {
    // Windows that passed without a record were idle seconds: they push the oldest entries out.
    double untilWindowEnd = measurementWindowEnd_ ? *measurementWindowEnd_ - at : 0;
    // Example: window ended at 10, recorded at 12.5: untilWindowEnd is -2.5, so entries go at
    // -2.5, -1.5 and -0.5, stopping at 0.5. The size check leaves at most six entries after the
    // push.
    while ((untilWindowEnd < 0 || usageHistory_.size() > 5) && !usageHistory_.empty()) {
      usageHistory_.pop_front();
      untilWindowEnd += 1;
    }
  }
  usageHistory_.push_back(bytesInWindow_);
  measurementWindowEnd_ = at + 1;
  bytesInWindow_ = 0;
  // The history is never empty here because of the push above; integer division rounds down.
  average_ = std::accumulate(usageHistory_.begin(), usageHistory_.end(), 0ul) / usageHistory_.size();
}

void BandwidthMeter::measureBandwidthUsage() {
  pf::MutexLock lock(throttleGuard_);
  measureLocked(now());
}

void BandwidthMeter::measureLocked(double at) {
  // With no window yet, or one that ended before now, the window is recorded and a new one ends a
  // second later.
  if (!measurementWindowEnd_ || *measurementWindowEnd_ < at) recordLocked(at);
  if (throttledLocked() && limit_ > 0 && bytesInWindow_ > limit_) {
    // Example: limit 14800 with 22200 bytes in a window ending at 100: the excess 7400 is half a
    // second's worth, so streams resume at 100.5.
    throttleResumeDate_ =
        *measurementWindowEnd_ + static_cast<double>(bytesInWindow_ - limit_) / static_cast<double>(limit_);
  }
}

unsigned long BandwidthMeter::averageBandwidthUsedPerSecond() {
  pf::MutexLock lock(throttleGuard_);
  return average_;
}

unsigned long BandwidthMeter::maxUploadReadLength() {
  pf::MutexLock lock(throttleGuard_);
  // A read gets a quarter of the limit, cut to what the window has left; with no limit toRead is
  // 0, which also sets the resume date below.
  unsigned long toRead = limit_ / 4;
  if (limit_ > 0 && bytesInWindow_ + toRead > limit_)
    toRead = bytesInWindow_ < limit_ ? limit_ - bytesInWindow_ : 0;
  if (toRead == 0 || !measurementWindowEnd_ || *measurementWindowEnd_ < now()) {
    // The resume date becomes the window's end, nullopt when no window exists yet.
    throttleResumeDate_ = measurementWindowEnd_;
  }
  return toRead;
}

std::size_t BandwidthMeter::throttledReadSize(std::size_t size) {
  pf::MutexLock lock(throttleGuard_);
  if (limit_ > 0) {
    const long long remaining = static_cast<long long>(limit_) - static_cast<long long>(bytesInWindow_);
    // Already over the limit allows one byte; otherwise a quarter of what remains. Example: limit
    // 14800 with 10800 used allows 1000.
    if (remaining < 0) {
      size = 1;
    } else if (static_cast<std::size_t>(remaining / 4) < size) {
      size = static_cast<std::size_t>(remaining / 4);
    }
  }
  // Zero becomes 1, so a read always moves forward.
  return size == 0 ? 1 : size;
}

std::optional<double> BandwidthMeter::throttleResumeDate() {
  pf::MutexLock lock(throttleGuard_);
  measureLocked(now());
  return throttleResumeDate_;
}

}  // namespace core
