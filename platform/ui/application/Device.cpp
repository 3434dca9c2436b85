/*
 * Keeps one device per process whose name is read once from the host name and whose idiom and
 * model follow the main screen's profile on every call. Orientation is stored here, and a change
 * is posted as a notification only while the begin and end calls have left a listener count above
 * zero.
 */
#include "platform/ui/application/Device.h"

#include <unistd.h>

#include <array>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/application/Screen.h"

namespace pf {

namespace {

std::string hostName() {
  std::array<char, 256> buffer{};
  // Passing size - 1 to a zero-filled buffer keeps a terminator even when the name is cut short; a
  // failed call or an empty name falls back to a fixed name.
  if (gethostname(buffer.data(), buffer.size() - 1) != 0 || buffer[0] == '\0') return "Marlune";
  return buffer.data();
}

}  // namespace

Device::Device() : name_(hostName()) {}

Device& Device::currentDevice() {
  static Device device;
  return device;
}

Device::Idiom Device::userInterfaceIdiom() const {
  return Screen::mainScreen().profile() == Screen::Profile::Tablet ? Idiom::Pad : Idiom::Phone;
}

std::string Device::model() const {
  return userInterfaceIdiom() == Idiom::Pad ? "iPad" : "iPhone";
}

void Device::setOrientation(Orientation orientation) {
  if (orientation == orientation_) return;
  orientation_ = orientation;
  // The aliasing shared_ptr points at this device without owning it, so observers get the device
  // but hold no reference count on it.
  if (orientationListeners_ > 0)
    NotificationCenter::defaultCenter().post(kOrientationDidChangeNotification,
                                             std::shared_ptr<void>(std::shared_ptr<void>(), this));
}

void Device::beginGeneratingDeviceOrientationNotifications() {
  ++orientationListeners_;
}

void Device::endGeneratingDeviceOrientationNotifications() {
  // Begins and ends nest, so two begins need two ends; extra ends are ignored and the count never
  // goes below zero.
  if (orientationListeners_ > 0) --orientationListeners_;
}

bool Device::isPortrait(Orientation orientation) {
  return orientation == Orientation::Portrait || orientation == Orientation::PortraitUpsideDown;
}

bool Device::isLandscape(Orientation orientation) {
  return orientation == Orientation::LandscapeLeft || orientation == Orientation::LandscapeRight;
}

}  // namespace pf
