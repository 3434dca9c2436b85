#pragma once
// Local calendar fields to seconds since the epoch, as mktime answers them (tm_isdst left to the zone),
// without mktime's visit to the time zone file: it checks the file again on every call, which a list
// dating each of its rows paid thousands of times a reload. A change of TZ counts after tzset().

#include <ctime>

namespace pf {

class LocalTime {
 public:
  // Out-of-range fields roll over (the 32nd of January is the 1st of February). A time that a
  // clock change skips comes out moved on by the change, as from mktime.
  static std::time_t secondsOf(const std::tm& local);
};

}  // namespace pf
