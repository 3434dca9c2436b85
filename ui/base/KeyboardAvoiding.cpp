/*
 * Holds the keyboard state and the geometry shared by the scroll and table views. keyboardWillShow
 * records the keyboard's frame, saves the inset once, and sets a raised inset and an ideal offset
 * inside the keyboard's own animation. keyboardWillHide clears the frame and restores the saved
 * inset.
 */
#include "ui/base/KeyboardAvoiding.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/application/Screen.h"
#include "platform/ui/textinput/Keyboard.h"
#include "platform/ui/views/ScrollView.h"

namespace ui {

namespace {

// Null when the notification lacks the key, so a missing curve or duration leaves the animation's
// defaults in place.
const pf::Value* keyboardInfo(const pf::Notification& notification, const char* key) {
  const auto found = notification.userInfo.find(key);
  return found == notification.userInfo.end() ? nullptr : &found->second;
}

}  // namespace

void KeyboardAvoiding::beginKeyboardAnimation(const pf::Notification& notification) {
  pf::View::beginAnimations("", nullptr);
  if (const pf::Value* curve = keyboardInfo(notification, pf::Keyboard::kAnimationCurveUserInfoKey)) {
    // The integer is clamped into 0 to 3 before the cast, so an out-of-range value maps to the
    // nearest end.
    pf::View::setAnimationCurve(static_cast<pf::View::AnimationCurve>(std::clamp(curve->intValue(), 0, 3)));
  }
  if (const pf::Value* duration = keyboardInfo(notification, pf::Keyboard::kAnimationDurationUserInfoKey)) {
    pf::View::setAnimationDuration(duration->doubleValue());
  }
}

std::optional<pf::Rect> KeyboardAvoiding::keyboardFrame(const pf::Notification& notification) {
  const pf::Value* end = keyboardInfo(notification, pf::Keyboard::kFrameEndUserInfoKey);
  return end ? pf::Keyboard::rectFromValue(*end) : std::nullopt;
}

// After a hide keyboardRect_ is empty, so this gives a zero-height rectangle. Example with a zero
// origin: screen height 568 and keyboard height 216 give y 352.
pf::Rect KeyboardAvoiding::keyboardRect(const pf::ScrollView& view) const {
  const pf::Rect rect = view.convertRectFromView(keyboardRect_, nullptr);
  if (rect.origin.y != 0) return rect;
  const pf::Rect screen = view.convertRectFromView(pf::Screen::mainScreen().bounds(), nullptr);
  return {{0, screen.size.height - rect.size.height}, rect.size};
}

// Only the bottom changes. Example: bounds maxY 500, keyboard maxY 616 and height 216 give 216 -
// 116 = 100. With the keyboard at maxY 816 the result is negative, so it becomes 0.
pf::EdgeInsets KeyboardAvoiding::contentInsetForKeyboard(const pf::ScrollView& view) const {
  const pf::Rect keyboard = keyboardRect(view);
  const pf::Rect bounds = view.bounds();
  pf::EdgeInsets inset = view.contentInset();
  // A keyboard wholly below the view covers none of it.
  inset.bottom = std::max(0.0, keyboard.size.height - (keyboard.maxY() - bounds.maxY()));
  return inset;
}

// Trace: field at y 400 and 40 high, content 1000, space 200. 200 > 600 is false, so the offset
// drops by floor(160 / 2) = 80 to 320, and 320 + 200 stays within 1000. A field at y 900 instead
// gives 200 > 100, so the offset is 800. Short content can drive it negative, hence the final max
// with 0.
double KeyboardAvoiding::idealOffsetForView(const pf::ScrollView& view, const pf::View& field, double space) {
  double offset = view.convertRectFromView(field.bounds(), &field).origin.y;
  const double contentHeight = view.contentSize().height;
  if (space > contentHeight - offset) {
    offset = contentHeight - space;
  } else {
    const double fieldHeight = field.bounds().size.height;
    if (space > fieldHeight) offset -= std::floor((space - fieldHeight) / 2);
    if (offset + space > contentHeight) offset = contentHeight - space;
  }
  return std::max(offset, 0.0);
}

// Only descendants are tested, never the view itself.
std::shared_ptr<pf::View> KeyboardAvoiding::findFirstResponderBeneathView(const pf::View& view) {
  for (const auto& subview : view.subviews()) {
    if (subview->isFirstResponder()) return subview;
    if (auto found = findFirstResponderBeneathView(*subview)) return found;
  }
  return nullptr;
}

void KeyboardAvoiding::keyboardWillShow(pf::ScrollView& view, const pf::Notification& notification,
                                        bool indicatorInsets) {
  // The frame is recorded even when no field is editing, so later inset updates can use it.
  keyboardRect_ = keyboardFrame(notification).value_or(pf::Rect());
  keyboardVisible_ = true;
  const auto field = findFirstResponderBeneathView(view);
  if (!field) return;
  // Saved only on the first show since the last hide; later shows for other fields keep the
  // original.
  if (!priorInset_) priorInset_ = view.contentInset();
  beginKeyboardAnimation(notification);
  view.setContentInset(contentInsetForKeyboard(view));
  // The keyboard's top minus the scroll offset is the visible height above the keyboard.
  const double space = keyboardRect(view).origin.y - view.bounds().origin.y;
  view.setContentOffset({view.contentOffset().x, idealOffsetForView(view, *field, space)}, true);
  if (indicatorInsets) view.setScrollIndicatorInsets(view.contentInset());
  pf::View::commitAnimations();
}

void KeyboardAvoiding::keyboardWillHide(pf::ScrollView& view, const pf::Notification& notification,
                                        bool indicatorInsets) {
  // Cleared before the early return, so keyboardRect and isKeyboardVisible read as down even if
  // the inset was never changed.
  keyboardRect_ = pf::Rect();
  keyboardVisible_ = false;
  if (!priorInset_) return;  // this view's inset was never changed for the keyboard
  beginKeyboardAnimation(notification);
  view.setContentInset(*priorInset_);
  if (indicatorInsets) view.setScrollIndicatorInsets(view.contentInset());
  pf::View::commitAnimations();
  // Reset after restoring, so the next show saves the inset anew.
  priorInset_.reset();
}

void KeyboardAvoiding::scrollToFirstResponder(pf::ScrollView& view) const {
  if (!keyboardVisible_) return;
  const auto field = findFirstResponderBeneathView(view);
  if (!field) return;
  const pf::EdgeInsets inset = view.contentInset();
  const double space = view.bounds().size.height - inset.top - inset.bottom;
  // The room is the bounds less both insets. Unlike the show path, x is set to 0.
  view.setContentOffset({0, idealOffsetForView(view, *field, space)}, true);
}

}  // namespace ui
