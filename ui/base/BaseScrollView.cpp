/*
 * Keeps a scroll view's content at least as large as its frame and moves the content out of the
 * keyboard's way, handing the keyboard work to its keyboard_ helper. setup runs from the frame
 * constructor and from awakeFromNib and subscribes to the keyboard's show and hide notifications.
 * setFrame and setContentSize both pass through applyMinimumContentSize, which also reapplies the
 * keyboard inset while the keyboard is visible.
 */
#include "ui/base/BaseScrollView.h"

#include <algorithm>

#include "platform/ui/nib/NibRegistry.h"
#include "platform/ui/textinput/Keyboard.h"

namespace ui {

BaseScrollView::BaseScrollView() : BaseScrollView(pf::Rect()) {}

BaseScrollView::BaseScrollView(const pf::Rect& frame) : pf::ScrollView(frame) {
  setup();
}

void BaseScrollView::registerForInterfaceFiles() {
  pf::NibRegistry::define<BaseScrollView>();
}

void BaseScrollView::setup() {
  // A view with no content size takes its bounds as content size, which also records that size as
  // the requested one.
  if (contentSize() == pf::Size{}) setContentSize(bounds().size);
  // The observations end with the view, so the callbacks never outlive it.
  pf::NotificationCenter& center = pf::NotificationCenter::defaultCenter();
  willShow_ = center.addObserver(pf::Keyboard::kWillShowNotification, nullptr,
                                 [this](const pf::Notification& notification) { keyboardWillShow(notification); });
  willHide_ = center.addObserver(pf::Keyboard::kWillHideNotification, nullptr,
                                 [this](const pf::Notification& notification) { keyboardWillHide(notification); });
}

void BaseScrollView::awakeFromNib() {
  pf::ScrollView::awakeFromNib();
  setup();
}

void BaseScrollView::setFrame(const pf::Rect& frame) {
  pf::ScrollView::setFrame(frame);
  applyMinimumContentSize();
}

void BaseScrollView::setContentSize(pf::Size size) {
  // The requested size is kept apart from the applied one, so a larger frame can grow the content
  // and a smaller frame can shrink it back again.
  originalContentSize_ = size;
  applyMinimumContentSize();
}

void BaseScrollView::applyMinimumContentSize() {
  const pf::Size frameSize = frame().size;
  // Each side takes the larger of the requested size and the frame: 320 by 200 content in a 320 by
  // 480 frame becomes 320 by 480.
  pf::ScrollView::setContentSize({std::max(originalContentSize_.width, frameSize.width),
                                  std::max(originalContentSize_.height, frameSize.height)});
  if (keyboard_.isKeyboardVisible()) setContentInset(keyboard_.contentInsetForKeyboard(*this));
}

void BaseScrollView::touchesEnded(const pf::TouchSet& touches, const pf::Event* event) {
  // A touch that ends on the scroll view first resigns whichever view beneath it is first
  // responder, then goes on to normal handling.
  if (const auto responder = findFirstResponderBeneathView(*this)) responder->resignFirstResponder();
  pf::ScrollView::touchesEnded(touches, event);
}

void BaseScrollView::keyboardWillShow(const pf::Notification& notification) {
  keyboard_.keyboardWillShow(*this, notification, false);
}

void BaseScrollView::keyboardWillHide(const pf::Notification& notification) {
  keyboard_.keyboardWillHide(*this, notification, false);
}

void BaseScrollView::adjustOffsetToIdealIfNeeded() {
  keyboard_.scrollToFirstResponder(*this);
}

std::shared_ptr<pf::View> BaseScrollView::findFirstResponderBeneathView(const pf::View& view) const {
  return KeyboardAvoiding::findFirstResponderBeneathView(view);
}

pf::EdgeInsets BaseScrollView::contentInsetForKeyboard() const {
  return keyboard_.contentInsetForKeyboard(*this);
}

double BaseScrollView::idealOffsetForView(const pf::View& view, double withSpace) const {
  return KeyboardAvoiding::idealOffsetForView(*this, view, withSpace);
}

pf::Rect BaseScrollView::keyboardRect() const {
  return keyboard_.keyboardRect(*this);
}

}  // namespace ui
