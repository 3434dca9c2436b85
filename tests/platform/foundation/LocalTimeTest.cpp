/*
 * Checks pf::LocalTime::secondsOf against std::mktime over a table of zones and wall times, one
 * parameterised test per row, named after the row. Each row sets its zone for the test's span
 * through ScopedTimeZone, fills a std::tm and converts the same fields both ways. The rows cover a
 * zone without clock changes, both sides of a spring change, skipped hours in two zones, fields
 * past their range that must roll over, and a time before 1970.
 */
#include "platform/foundation/LocalTime.h"

#include <gtest/gtest.h>

#include <ctime>

#include "tests/platform/foundation/ScopedTimeZone.h"

namespace {

struct LocalCase {
  const char* name;
  const char* zone;
  int year, month, day, hour, minute;
};

class LocalTimeTest : public testing::TestWithParam<LocalCase> {};

// mktime is the reference: the conversion must agree with it wherever a local time names one moment.
TEST_P(LocalTimeTest, AgreesWithMktime) {
  const LocalCase& c = GetParam();
  const ScopedTimeZone zone(c.zone);
  std::tm fields{};
  fields.tm_year = c.year - 1900;
  fields.tm_mon = c.month - 1;
  fields.tm_mday = c.day;
  fields.tm_hour = c.hour;
  fields.tm_min = c.minute;
  // mktime gets its own copy because it normalises the struct it is given, so secondsOf still sees
  // the raw fields, such as day 32 or month 13.
  std::tm reference = fields;
  // -1 lets mktime decide for itself whether summer time applies, while fields keeps the zero from
  // value-initialisation.
  reference.tm_isdst = -1;
  EXPECT_EQ(pf::LocalTime::secondsOf(fields), std::mktime(&reference));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LocalTimeTest,
    testing::Values(LocalCase{"Utc", "UTC", 2026, 3, 15, 12, 0},
                    LocalCase{"ShanghaiNoClockChanges", "Asia/Shanghai", 2026, 7, 1, 8, 30},
                    LocalCase{"BerlinWinter", "Europe/Berlin", 2026, 1, 10, 23, 59},
                    LocalCase{"BerlinSummer", "Europe/Berlin", 2026, 7, 10, 0, 15},
                    LocalCase{"BerlinJustBeforeTheSpringChange", "Europe/Berlin", 2026, 3, 29, 1, 59},
                    LocalCase{"BerlinJustAfterTheSpringChange", "Europe/Berlin", 2026, 3, 29, 3, 0},
                    LocalCase{"BerlinSkippedHour", "Europe/Berlin", 2026, 3, 29, 2, 30},
                    LocalCase{"NewYorkSkippedHour", "America/New_York", 2026, 3, 8, 2, 30},
                    LocalCase{"DayPastTheMonthRollsOver", "Europe/Berlin", 2026, 1, 32, 12, 0},
                    LocalCase{"MonthPastTheYearRollsOver", "America/New_York", 2026, 13, 1, 12, 0},
                    LocalCase{"BeforeTheEpoch", "America/New_York", 1950, 6, 1, 9, 0}),
    [](const auto& info) { return info.param.name; });

}  // namespace
