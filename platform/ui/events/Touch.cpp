/*
 * Keeps a touch's state in window coordinates and converts to a view's space only when asked.
 */
#include "platform/ui/events/Touch.h"

#include "platform/ui/views/View.h"
#include "platform/ui/views/Window.h"

namespace pf {

// The previous location starts equal to the current one, so a fresh touch shows no movement.
Touch::Touch(std::shared_ptr<Window> window, Point location, double timestamp, int tapCount, Kind kind)
    : timestamp_(timestamp),
      tapCount_(tapCount),
      kind_(kind),
      window_(window),
      location_(location),
      previous_(location) {}

Point Touch::locationInView(const View* view) const {
  auto window = window_.lock();
  // Without a view, or once the window is gone, the raw window coordinates are returned.
  if (!view || !window) return location_;
  return view->convertPointFromView(location_, window.get());
}

Point Touch::previousLocationInView(const View* view) const {
  auto window = window_.lock();
  if (!view || !window) return previous_;
  return view->convertPointFromView(previous_, window.get());
}

void Touch::moveTo(Point location, double timestamp) {
  previous_ = location_;
  location_ = location;
  timestamp_ = timestamp;
  phase_ = Phase::Moved;
}

// Only the phase and time change; both locations stay, so a stationary touch keeps its last
// movement.
void Touch::setPhase(Phase phase, double timestamp) {
  phase_ = phase;
  timestamp_ = timestamp;
}

void Touch::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
  recognizers_.push_back(recognizer);
}

}  // namespace pf
