/*
 * One simulated attitude per process sits behind a mutex and is shared by every manager, while
 * each manager keeps its own active flag and reference frame.
 */
#include "platform/ui/application/MotionManager.h"

#include <mutex>

namespace pf {

namespace {

std::mutex& simulatedSensorLock() {
  static std::mutex lock;
  return lock;
}

std::optional<Quaternion>& simulatedSensor() {
  static std::optional<Quaternion> attitude;
  return attitude;
}

}  // namespace

void MotionManager::setSimulatedAttitude(std::optional<Quaternion> attitude) {
  std::lock_guard lock(simulatedSensorLock());
  simulatedSensor() = attitude;
}

bool MotionManager::isDeviceMotionAvailable() const {
  std::lock_guard lock(simulatedSensorLock());
  return simulatedSensor().has_value();
}

void MotionManager::startDeviceMotionUpdatesUsingReferenceFrame(unsigned referenceFrame) {
  // Starting without a sensor leaves the manager inactive and its frame unchanged.
  if (!isDeviceMotionAvailable()) return;
  referenceFrame_ = referenceFrame;
  active_ = true;
}

std::optional<DeviceMotion> MotionManager::deviceMotion() const {
  if (!active_) return std::nullopt;
  std::lock_guard lock(simulatedSensorLock());
  // A sensor taken away after the start yields nothing, even though the manager is still active.
  if (!simulatedSensor()) return std::nullopt;
  DeviceMotion motion;
  motion.attitude.quaternion = *simulatedSensor();
  return motion;
}

}  // namespace pf
