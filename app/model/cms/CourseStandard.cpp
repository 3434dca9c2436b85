/*
 * Each question compares the course's standard exactly with a fixed list of the constants above.
 * An absent standard matches no list, so it counts as studiable on the device, with per-course
 * progress, no seeking ahead and the no-units message.
 */
#include "app/model/cms/CourseStandard.h"

namespace app {

namespace {

bool isOneOf(const std::optional<std::string>& standard, std::initializer_list<const char*> values) {
  if (!standard) return false;
  for (const char* value : values) {
    if (*standard == value) return true;
  }
  return false;
}

}  // namespace

bool CourseStandard::hasUnitProgress(const std::optional<std::string>& standard) {
  return isOneOf(standard, {kThreeScreen, kTwoScreen});
}

bool CourseStandard::isSingleVideo(const std::optional<std::string>& standard) {
  return isOneOf(standard, {kOneScreen});
}

bool CourseStandard::allowsFreeSeeking(const std::optional<std::string>& standard) {
  return isOneOf(standard, {kOneScreen, kOnlinePackage});
}

bool CourseStandard::isStudiableOnDevice(const std::optional<std::string>& standard) {
  return !isOneOf(standard, {kScorm12, kScorm14, kDownload});
}

const char* CourseStandard::emptyUnitListMessage(const std::optional<std::string>& standard) {
  // kOnlinePackage is studiable on the device yet still gets the not-for-mobile message, as do
  // kOnlineUrl, kOnlineDoc, SCORM and kDownload.
  const bool notForMobile =
      !isStudiableOnDevice(standard) || isOneOf(standard, {kOnlinePackage, kOnlineUrl, kOnlineDoc});
  return notForMobile ? kNotForMobileMessage : kNoUnitsMessage;
}

}  // namespace app
