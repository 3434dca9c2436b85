/*
 * Keeps a list of action registrations and a set of state flags, and turns one touch's begin,
 * move, end and cancel calls into control events. Each touch handler first holds a shared
 * reference to the control, then updates tracking, touch-inside and highlight, and only then
 * dispatches through sendActionsForControlEvents. That dispatch runs a copy of the list, so
 * actions may add or remove registrations while it runs. State changes all go through
 * stateDidChange, which asks for both display and layout.
 */
#include "platform/ui/controls/Control.h"

#include <algorithm>
#include <bit>

#include "platform/ui/events/Touch.h"

namespace pf {

Control::Control() = default;

Control::Control(const Rect& frame) : View(frame) {}

void Control::addTarget(std::weak_ptr<void> target, const std::string& name, Action action, unsigned events) {
  // An expired target gives a null key, so such a registration never merges with later ones.
  const void* key = target.lock().get();
  for (Registration& existing : registrations_) {
    // Merging needs a non-empty name and a live target, so unnamed registrations always add a new
    // entry.
    if (existing.hasTarget && existing.targetKey == key && existing.name == name && !name.empty() &&
        !existing.target.expired()) {
      existing.events |= events;
      return;
    }
  }
  registrations_.push_back({std::move(target), key, true, name, std::move(action), events});
}

void Control::addAction(Action action, unsigned events) {
  registrations_.push_back({{}, nullptr, false, {}, std::move(action), events});
}

void Control::removeTarget(const void* target, const std::string& name, unsigned events) {
  for (Registration& registration : registrations_) {
    // A null target matches every registration, including untargeted ones from addAction.
    if (target && registration.targetKey != target) continue;
    if (!name.empty() && registration.name != name) continue;
    registration.events &= ~events;
  }
  // Registrations left with no events are dropped, so removing every event removes the action
  // itself.
  std::erase_if(registrations_, [](const Registration& r) { return r.events == 0; });
}

unsigned Control::allControlEvents() const {
  unsigned events = 0;
  for (const Registration& registration : registrations_) {
    // Untargeted actions always count; targeted ones count only while the target lives.
    if (!registration.hasTarget || !registration.target.expired()) events |= registration.events;
  }
  return events;
}

std::vector<std::string> Control::actionsForTarget(const void* target, unsigned event) const {
  std::vector<std::string> names;
  for (const Registration& registration : registrations_) {
    if (registration.targetKey == target && (registration.events & event) && !registration.target.expired()) {
      names.push_back(registration.name);
    }
  }
  return names;
}

void Control::sendActionsForControlEvents(unsigned events) {
  // Holds the control alive while actions run, since an action may release its last other owner.
  auto self = sharedAs<Control>();  // an action may drop the last other owner
  // Iterates a copy, so registrations removed during dispatch still run this time and ones added
  // are not run.
  const std::vector<Registration> snapshot = registrations_;
  for (const Registration& registration : snapshot) {
    const unsigned matched = registration.events & events;
    if (!matched) continue;
    std::shared_ptr<void> target;
    if (registration.hasTarget) {
      // The locked target is kept for the call, so it cannot be destroyed while its action runs.
      target = registration.target.lock();
      if (!target) continue;
    }
    // Only the lowest matched bit is reported, once per registration: a registration for
    // kTouchDown|kTouchUpInside sent kTouchUpInside gets 1 << 6.
    registration.action(*this, 1u << std::countr_zero(matched));
  }
}

void Control::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Disabling drops the highlight directly, so only one change is reported.
  if (!enabled) highlighted_ = false;
  stateDidChange();
}

void Control::setSelected(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  stateDidChange();
}

void Control::setHighlighted(bool highlighted) {
  if (highlighted_ == highlighted) return;
  highlighted_ = highlighted;
  stateDidChange();
}

unsigned Control::state() const {
  // Bits combine: highlighted and selected gives 1 | 4 = 5.
  unsigned state = kNormal;
  if (highlighted_) state |= kHighlighted;
  if (!enabled_) state |= kDisabled;
  if (selected_) state |= kSelected;
  return state;
}

void Control::setContentHorizontalAlignment(ContentHorizontalAlignment alignment) {
  horizontalAlignment_ = alignment;
  setNeedsLayout();
}

void Control::setContentVerticalAlignment(ContentVerticalAlignment alignment) {
  verticalAlignment_ = alignment;
  setNeedsLayout();
}

bool Control::beginTracking(Point point) {
  (void)point;
  return true;
}

bool Control::continueTracking(Point point) {
  (void)point;
  return true;
}

void Control::endTracking(Point point) {
  (void)point;
}

void Control::cancelTracking() {}

void Control::stateDidChange() {
  setNeedsDisplay();
  setNeedsLayout();
}

bool Control::isInsideForTracking(Point point) const {
  // Grows the bounds by the slop on every side: a 100 by 44 control at the origin accepts x from
  // -70 to 170 and y from -70 to 114.
  const Rect area = bounds().insetBy(-kTrackingSlop, -kTrackingSlop);
  return area.contains(point);
}

void Control::touchesBegan(const TouchSet& touches, const Event* event) {
  (void)event;
  if (!enabled_ || touches.empty()) return;
  auto self = sharedAs<Control>();
  // Only the first touch of the set is followed.
  const Touch& touch = *touches.front();
  const Point point = touch.locationInView(this);
  touchInside_ = true;
  tracking_ = beginTracking(point);
  // Highlighting before the touch-down actions lets their handlers see the highlighted state.
  setHighlighted(true);
  sendActionsForControlEvents(kTouchDown);
  if (touch.tapCount() > 1) sendActionsForControlEvents(kTouchDownRepeat);
}

void Control::touchesMoved(const TouchSet& touches, const Event* event) {
  (void)event;
  if (!enabled_ || touches.empty()) return;
  auto self = sharedAs<Control>();
  const Point point = touches.front()->locationInView(this);
  const bool inside = isInsideForTracking(point);
  const bool wasInside = touchInside_;
  touchInside_ = inside;
  setHighlighted(inside);
  // Once continueTracking answers false it is not asked again until the next touch begins.
  if (tracking_) tracking_ = continueTracking(point);
  // Enter or exit is sent before the drag-inside or drag-outside event of the same move.
  if (inside != wasInside) sendActionsForControlEvents(inside ? kTouchDragEnter : kTouchDragExit);
  sendActionsForControlEvents(inside ? kTouchDragInside : kTouchDragOutside);
}

void Control::touchesEnded(const TouchSet& touches, const Event* event) {
  (void)event;
  if (!enabled_ || touches.empty()) return;
  auto self = sharedAs<Control>();
  const Point point = touches.front()->locationInView(this);
  const bool inside = isInsideForTracking(point);
  if (tracking_) endTracking(point);
  tracking_ = false;
  touchInside_ = inside;
  // Handlers of touch-up-inside still see the highlight, as the platform's do.
  sendActionsForControlEvents(inside ? kTouchUpInside : kTouchUpOutside);
  touchInside_ = false;
  setHighlighted(false);
}

void Control::touchesCancelled(const TouchSet& touches, const Event* event) {
  (void)touches;
  (void)event;
  // Unlike the other handlers this does not need any touches, so an empty set still resets the
  // state.
  if (!enabled_) return;
  auto self = sharedAs<Control>();
  if (tracking_) cancelTracking();
  tracking_ = false;
  touchInside_ = false;
  setHighlighted(false);
  sendActionsForControlEvents(kTouchCancel);
}

}  // namespace pf
