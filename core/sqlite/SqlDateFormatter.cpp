/*
 * Formats and parses dates with the stored strftime/strptime pattern, reading and writing both
 * sides in UTC.
 */
#include "core/sqlite/SqlDateFormatter.h"

#include <cmath>
#include <ctime>

namespace core {

std::string SqlDateFormatter::stringFromDate(pf::Date date) const {
  // floor moves toward earlier time: 1.9 becomes 1 and -0.5 becomes -1.
  const std::time_t seconds = static_cast<std::time_t>(std::floor(date.seconds));
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[256];
  const size_t length = std::strftime(text, sizeof text, format_.c_str(), &utc);
  return std::string(text, length);
}

std::optional<pf::Date> SqlDateFormatter::dateFromString(const std::string& text) const {
  std::tm utc{};
  const char* end = strptime(text.c_str(), format_.c_str(), &utc);
  // Text left over after the pattern counts as a mismatch.
  if (!end || *end != '\0') return std::nullopt;
  return pf::Date{static_cast<double>(timegm(&utc))};
}

}  // namespace core
