/*
 * Shrinks a view by the part of its height the keyboard covers, and grows it back on hide.
 * givenUp_ records how much was given up, and heightSet_ the height last set, so that a frame
 * changed by someone else can be detected and left alone.
 */
#include "ui/base/KeyboardRoom.h"

#include <algorithm>

#include "platform/ui/textinput/Keyboard.h"
#include "platform/ui/views/ScrollView.h"
#include "platform/ui/views/View.h"
#include "ui/base/KeyboardAvoiding.h"

namespace ui {

// The lambdas capture this; the Observation members end the callbacks along with the object.
KeyboardRoom::KeyboardRoom(const std::shared_ptr<pf::View>& view, Changed changed)
    : view_(view), changed_(std::move(changed)) {
  auto& center = pf::NotificationCenter::defaultCenter();
  willShow_ = center.addObserver(pf::Keyboard::kWillShowNotification, nullptr,
                                 [this](const pf::Notification& note) { keyboardWillShow(note); });
  willHide_ = center.addObserver(pf::Keyboard::kWillHideNotification, nullptr,
                                 [this](const pf::Notification& note) { keyboardWillHide(note); });
}

void KeyboardRoom::keyboardWillShow(const pf::Notification& notification) {
  auto view = view_.lock();
  // A view that is gone or off-window is left untouched.
  if (!view || !view->window()) return;
  const auto keyboard = KeyboardAvoiding::keyboardFrame(notification);
  if (!keyboard) return;
  // A height different from the one set means someone else laid the view out, so the earlier
  // give-up is forgotten.
  if (givenUp_ > 0 && view->frame().height() != heightSet_) givenUp_ = 0;
  // Where the view's bottom would be with all its height, against the keyboard's top.
  pf::Rect full = view->frame();
  full.size.height += givenUp_;
  const pf::Rect inWindow = view->superview() ? view->superview()->convertRectToView(full, nullptr) : full;
  // Example: frame height 500 with 100 given up makes full 600. Window maxY 650 and keyboard minY
  // 400 give 250, clamped to 0..600. The rise is 150, the height becomes 350, and givenUp_ becomes
  // 250.
  const double covered = std::clamp(inWindow.maxY() - keyboard->minY(), 0.0, full.height());
  // Scrolling comes before the resize, so the field is measured against the room that will remain.
  keepFirstResponderInSight(*view, covered - givenUp_);
  resize(*view, covered - givenUp_, notification);
  givenUp_ = covered;
}

void KeyboardRoom::keyboardWillHide(const pf::Notification& notification) {
  auto view = view_.lock();
  // Cleared even when the view is gone.
  const double givenUp = std::exchange(givenUp_, 0);
  if (!view) return;
  const bool ours = givenUp != 0 && view->frame().height() == heightSet_;
  // When the view is not ours the resize is by 0, but the animation and the callback still run.
  resize(*view, ours ? -givenUp : 0, notification);
}

void KeyboardRoom::keepFirstResponderInSight(pf::View& view, double rise) {
  const auto field = KeyboardAvoiding::findFirstResponderBeneathView(view);
  if (!field) return;
  std::shared_ptr<pf::ScrollView> scroller;
  // Looks for the nearest scroll view strictly between the field and the view.
  for (auto above = field->superview(); above && above.get() != &view && !scroller; above = above->superview())
    scroller = std::dynamic_pointer_cast<pf::ScrollView>(above);
  if (!scroller) return;
  const pf::Rect shown = view.convertRectFromView(field->bounds(), field.get());
  const pf::Rect room = view.convertRectFromView(scroller->bounds(), scroller.get());
  const double top = room.minY(), bottom = room.maxY() - rise;
  // Already above the new bottom: no scroll.
  if (shown.maxY() <= bottom) return;
  // As much of the field as fits, its top first.
  const double by = std::min(shown.maxY() - bottom, shown.minY() - top);
  if (by > 0) scroller->setContentOffset({scroller->contentOffset().x, scroller->contentOffset().y + by}, false);
}

void KeyboardRoom::resize(pf::View& view, double height, const pf::Notification& notification) {
  pf::Rect frame = view.frame();
  frame.size.height -= height;
  // Recorded before setFrame; the next notification compares against it to spot outside changes.
  heightSet_ = frame.height();
  KeyboardAvoiding::beginKeyboardAnimation(notification);
  view.setFrame(frame);
  if (changed_) changed_(notification);
  pf::View::commitAnimations();
}

}  // namespace ui
