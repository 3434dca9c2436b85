/*
 * Keeps one shared Touch per numbered finger. Each call marks the phases of all fingers, builds
 * one event from them and sends it to the window. Fingers the call does not change turn
 * stationary. Each event may be labelled for the turn monitor.
 */
#include "platform/ui/events/TouchInjector.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <typeinfo>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TurnMonitor.h"
#include "platform/ui/application/Application.h"
#include "platform/ui/events/Event.h"
#include "platform/ui/events/Touch.h"
#include "platform/ui/views/View.h"
#include "platform/ui/views/Window.h"

namespace pf {

namespace {

// A press counts as another tap within 0.35 s of the last lift and within 20 points of the last
// press.
constexpr double kMultiTapInterval = 0.35;
constexpr double kMultiTapDistance = 20;

// The turn monitor's label of an event: what the fingers did and the view the first one touches.
std::string touchInjectorTurnLabel(const TouchSet& touches) {
  // Indexed by the Phase enum's numbers 0 to 4.
  static constexpr const char* kPhases[] = {"began", "moved", "stationary", "ended", "cancelled"};
  const Touch* moving = nullptr;
  for (const auto& touch : touches)
    if (!moving || touch->phase() != Touch::Phase::Stationary) moving = touch.get();
  if (!moving) return "touch";
  std::string label = std::string("touch ") + kPhases[static_cast<int>(moving->phase())];
  if (auto view = moving->view()) {
    const View& shown = *view;
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(shown).name(), nullptr, nullptr, &status);
    // The demangled name must be freed; the mangled one is used if demangling fails.
    label += std::string(" on ") + (status == 0 && name ? name : typeid(shown).name());
    std::free(name);
  }
  return label;
}

}  // namespace

int TouchInjector::tapCountAt(Point location) const {
  // With a lift at 1.0 s and a press at 1.2 s five points from the last press, the count rises by
  // one; before any lift, lastTapTime_ is -1 and the count is 1.
  const bool again = lastTapTime_ >= 0 && Clock::now() - lastTapTime_ <= kMultiTapInterval &&
                     std::hypot(location.x - lastTapAt_.x, location.y - lastTapAt_.y) <= kMultiTapDistance;
  return again ? lastTapCount_ + 1 : 1;
}

void TouchInjector::press(int finger, Point location, Touch::Kind kind) {
  if (fingers_.contains(finger)) return;
  const int taps = tapCountAt(location);
  for (auto& [id, touch] : fingers_) touch->setPhase(Touch::Phase::Stationary, Clock::now());
  fingers_[finger] = std::make_shared<Touch>(window_, location, Clock::now(), taps, kind);
  lastTapCount_ = taps;
  lastTapAt_ = location;
  send(current());
}

void TouchInjector::move(int finger, Point location) {
  moveAll({{finger, location}});
}

void TouchInjector::moveAll(const std::map<int, Point>& locations) {
  bool moved = false;
  for (auto& [id, touch] : fingers_) {
    auto to = locations.find(id);
    // A finger not named, or named at its current spot, turns stationary; if none moved, no event
    // is sent.
    if (to != locations.end() && to->second != touch->windowLocation()) {
      touch->moveTo(to->second, Clock::now());
      moved = true;
    } else {
      touch->setPhase(Touch::Phase::Stationary, Clock::now());
    }
  }
  if (moved) send(current());
}

void TouchInjector::lift(int finger) {
  auto found = fingers_.find(finger);
  if (found == fingers_.end()) return;
  for (auto& [id, touch] : fingers_) touch->setPhase(Touch::Phase::Stationary, Clock::now());
  found->second->setPhase(Touch::Phase::Ended, Clock::now());
  lastTapTime_ = Clock::now();
  TouchSet touches = current();
  // The finger is free before the event goes out: an action that waits modally (a confirmation)
  // must take the next press.
  fingers_.erase(found);
  send(std::move(touches));
}

void TouchInjector::cancelAll() {
  if (fingers_.empty()) return;
  for (auto& [id, touch] : fingers_) touch->setPhase(Touch::Phase::Cancelled, Clock::now());
  TouchSet touches = current();
  fingers_.clear();
  send(std::move(touches));
}

TouchSet TouchInjector::current() const {
  TouchSet touches;
  for (const auto& [id, touch] : fingers_) touches.push_back(touch);
  return touches;
}

void TouchInjector::send(TouchSet touches) {
  // While the application ignores interaction the event is dropped, though the fingers' phases
  // have already changed.
  if (Application::sharedApplication().isIgnoringInteractionEvents()) return;
  std::optional<TurnMonitor::Turn> turn;
  // The turn lives until send returns, so it covers the window's whole handling of the event.
  if (TurnMonitor::enabled() && RunLoop::isMainThread()) turn.emplace(touchInjectorTurnLabel(touches));
  const Event event(std::move(touches), Clock::now());
  // The local copy keeps the window alive through sendEvent.
  auto window = window_;
  window->sendEvent(event);
}

}  // namespace pf
