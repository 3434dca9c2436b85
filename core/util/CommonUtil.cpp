/*
 * Static helpers for reachability checks, millisecond timestamps, date text in given patterns,
 * durations as clock text, weekday names and letters from indices. Each call stands alone and
 * keeps no state.
 */
#include "core/util/CommonUtil.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "core/open/ServerReach.h"
#include "core/reachability/DeviceReachability.h"
#include "core/util/NumberExtension.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Uuid.h"

namespace core {

namespace {

// Weekday names from Sunday.
constexpr const char* kWeekdayNames[] = {"星期天", "星期一", "星期二", "星期三",
                                         "星期四", "星期五", "星期六"};

}  // namespace

bool CommonUtil::isOnline() {
  // Being online needs an active WLAN or WWAN link, and the server must not be marked out of
  // reach.
  return linkIsUp() && !ServerReach::outOfReach();
}

bool CommonUtil::linkIsUp() {
  return DeviceReachability::activeWLAN() || DeviceReachability::activeWWAN();
}

std::optional<pf::Date> CommonUtil::dateWithJaveTimeMillsNumber(const pf::Value& number) {
  double millis = number.doubleValue();
  // 0 and non-finite numbers count as no date; 1500 becomes Date{1.5}.
  if (millis == 0 || !std::isfinite(millis)) return std::nullopt;
  return pf::Date{millis / 1000};
}

long long CommonUtil::javaTimeMillsNumberSince1970WithDate(const std::optional<pf::Date>& date) {
  // No date answers 0.
  return date ? NumberExtension::longNumberFrom1970ToDate(*date) : 0;
}

std::string CommonUtil::createNewUUID() {
  return pf::Uuid::random().dashless();
}

std::optional<pf::Date> CommonUtil::dateWithString(const std::optional<std::string>& string,
                                                   std::string_view withFormatStr) {
  // A missing or empty string answers nullopt without building a formatter.
  if (!string || string->empty()) return std::nullopt;
  return pf::DateFormatter(withFormatStr).dateFromString(*string);
}

std::optional<std::string> CommonUtil::parseStringResultOfDate(const std::optional<pf::Date>& date,
                                                               std::string_view withFormatStr) {
  if (!date) return std::nullopt;
  return pf::DateFormatter(withFormatStr).stringFromDate(*date);
}

std::string CommonUtil::timeStringFromTimeInterval(double seconds) {
  // Far beyond any real duration; keeps the integer casts defined.
  constexpr double kLimit = 1e15;
  // NaN becomes 0 and the clamp bounds the value. Each part truncates toward zero: 3725 gives
  // hours 1, minutes (3725 - 3600) / 60 = 2 and seconds 3725 % 60 = 5, so "01:02:05". Hours do not
  // wrap at 24.
  seconds = std::isnan(seconds) ? 0 : std::clamp(seconds, -kLimit, kLimit);
  auto hours = static_cast<long long>(seconds / 3600);
  auto minutes = static_cast<long long>((seconds - static_cast<double>(hours) * 3600) / 60);
  auto secs = static_cast<long long>(seconds) % 60;
  char text[80];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", hours, minutes, secs);
  return text;
}

std::string CommonUtil::getCurrentDate() {
  return pf::DateFormatter("yyyy-MM-dd").stringFromDate(pf::Date::now());
}

std::string CommonUtil::getCurrentWeek() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_wday runs from 0 to 6 starting at Sunday, which matches the table's order, and is taken in
  // the device's local time zone.
  return kWeekdayNames[local.tm_wday];
}

char CommonUtil::getAlphaFromInt(int index, int charCase) {
  // Unsigned arithmetic keeps the 8-bit result defined for any index.
  return static_cast<char>(static_cast<unsigned>(charCase != 0 ? 'a' : 'A') + static_cast<unsigned>(index));
}

}  // namespace core
