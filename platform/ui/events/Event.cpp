/*
 * Picks touches out of the event's full set by object identity, keeping the event's order.
 */
#include "platform/ui/events/Event.h"

#include <algorithm>

#include "platform/ui/events/GestureRecognizer.h"
#include "platform/ui/events/Touch.h"
#include "platform/ui/views/View.h"

namespace pf {

TouchSet Event::touchesForView(const View* view) const {
  TouchSet found;
  for (const auto& touch : touches_) {
    if (touch->view().get() == view) found.push_back(touch);
  }
  return found;
}

TouchSet Event::touchesForGestureRecognizer(const GestureRecognizer* recognizer) const {
  TouchSet found;
  for (const auto& touch : touches_) {
    const auto& list = touch->gestureRecognizers();
    // A touch holds its recognisers weakly, so each one is locked to compare its address.
    if (std::any_of(list.begin(), list.end(), [&](auto& r) { return r.lock().get() == recognizer; }))
      found.push_back(touch);
  }
  return found;
}

}  // namespace pf
