#include "platform/foundation/LocalTime.h"

#include <algorithm>

namespace pf {

namespace {

long utcOffsetAt(std::time_t moment) {
  std::tm local{};
  localtime_r(&moment, &local);
  return local.tm_gmtoff;
}

}  // namespace

std::time_t LocalTime::secondsOf(const std::tm& local) {
  std::tm fields = local;
  fields.tm_isdst = 0;
  // The fields read as a UTC time, then moved back by the zone's offset at the moment that names.
  const std::time_t asUtc = timegm(&fields);
  const long first = utcOffsetAt(asUtc - utcOffsetAt(asUtc));
  const std::time_t moment = asUtc - first;
  const long there = utcOffsetAt(moment);
  if (there == first) return moment;
  const std::time_t other = asUtc - there;
  if (utcOffsetAt(other) == there) return other;
  // A time the clock skipped: neither offset names it, and mktime reads it on the earlier offset.
  return std::max(moment, other);
}

}  // namespace pf
