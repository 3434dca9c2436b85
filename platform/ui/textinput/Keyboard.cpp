/*
 * Holds one process-wide keyboard state and turns show and hide calls into frames and will/did
 * notifications. frame derives the rectangle from the key height, the accessory's height and, with
 * a hardware keyboard, a bottom edge lifted above any shown tab bar; hiddenFrame is that rectangle
 * moved just below the screen. show and hide take the begin frame before changing state and the
 * end frame after, post the will notification at once and schedule the did notification on a timer
 * that replaces any still pending.
 */
#include "platform/ui/textinput/Keyboard.h"

#include <cstdio>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Number.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/application/Application.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/events/Responder.h"
#include "platform/ui/views/View.h"
#include "platform/ui/views/Window.h"

namespace pf {

Keyboard& Keyboard::shared() {
  static Keyboard keyboard;
  return keyboard;
}

double Keyboard::keysHeight() {
  if (shared().hardware_) return 0;
  return Screen::mainScreen().profile() == Screen::Profile::Tablet ? 264 : 216;
}

// Example: on a 480-point-tall screen without hardware keys and with a 44-point accessory, the
// height is 216 + 44 = 260 and the frame is {{0, 220}, {width, 260}}.
Rect Keyboard::frame() const {
  const Rect screen = Screen::mainScreen().bounds();
  const double height = keysHeight() + (accessory_ ? accessory_->frame().size.height : 0);
  const double bottom = hardware_ && visible_ ? bottom_ : screen.size.height;
  return {{0, bottom - height}, {screen.size.width, height}};
}

// Keys rise over everything; a desktop's bar alone stands above the tab bar of the tabs it edits in.
double Keyboard::bottomForFirstResponder() {
  double bottom = Screen::mainScreen().bounds().size.height;
  // Each ancestor of the first responder whose controller is a loaded tab controller with a shown,
  // windowed tab bar can pull the bottom up to that bar's top in window coordinates; the smallest
  // wins.
  for (auto view = std::dynamic_pointer_cast<View>(Responder::firstResponder()); view; view = view->superview()) {
    const auto tabs = std::dynamic_pointer_cast<TabBarController>(view->viewController());
    const auto bar = tabs && tabs->isViewLoaded() ? tabs->tabBar() : nullptr;
    if (bar && !bar->isHidden() && bar->window())
      bottom = std::min(bottom, bar->convertRectToView(bar->bounds(), nullptr).minY());
  }
  return bottom;
}

std::shared_ptr<View> Keyboard::accessoryOnWindow() const {
  return hardware_ && visible_ && accessory_ && accessory_->window() ? accessory_ : nullptr;
}

Rect Keyboard::hiddenFrame() const {
  Rect below = frame();
  below.origin.y = Screen::mainScreen().bounds().size.height;
  return below;
}

void Keyboard::show(std::shared_ptr<View> accessory) {
  // Rising, it starts just below the screen at its full height; already up, from where it is.
  if (!visible_) accessory_ = accessory;
  const Rect begin = visible_ ? frame() : hiddenFrame();
  placeAccessory(false);
  accessory_ = std::move(accessory);
  visible_ = true;
  // bottom_ must be set before placeAccessory(true) and the end frame, which both read it through
  // frame().
  bottom_ = hardware_ ? bottomForFirstResponder() : Screen::mainScreen().bounds().size.height;
  placeAccessory(true);
  const Rect end = frame();
  post(kWillShowNotification, begin, end);
  // Cancelling the pending timer lets only the latest move's did notification arrive; a hide
  // followed within 0.25 s by a show posts no did-hide.
  if (pending_) pending_->invalidate();
  pending_ = Timer::scheduled(kAnimationDuration, false, [begin, end](Timer&) {
    shared().pending_.reset();
    shared().post(kDidShowNotification, begin, end);
  });
}

void Keyboard::hide() {
  if (!visible_ || isHandingOver()) return;
  // Both frames are taken while still visible and before the accessory is dropped, so the end
  // frame keeps the accessory's height.
  const Rect begin = frame();
  const Rect end = hiddenFrame();
  visible_ = false;
  placeAccessory(false);
  accessory_.reset();
  post(kWillHideNotification, begin, end);
  if (pending_) pending_->invalidate();
  pending_ = Timer::scheduled(kAnimationDuration, false, [begin, end](Timer&) {
    shared().pending_.reset();
    shared().post(kDidHideNotification, begin, end);
  });
}

// With a hardware keyboard nothing else draws the accessory: it goes on the key window.
void Keyboard::placeAccessory(bool shown) {
  if (!hardware_ || !accessory_) return;
  if (!shown) {
    accessory_->removeFromSuperview();
    return;
  }
  if (auto window = Application::sharedApplication().keyWindow()) {
    accessory_->setFrame(frame());
    window->addSubview(accessory_);
  }
}

void Keyboard::reset() {
  if (pending_) pending_->invalidate();
  pending_.reset();
  // The accessory is removed while hardware_ is still set, since placeAccessory does nothing
  // without it.
  placeAccessory(false);
  hardware_ = false;
  accessory_.reset();
  visible_ = false;
  handOvers_ = 0;
}

void Keyboard::post(const char* name, const Rect& begin, const Rect& end) {
  NotificationCenter::defaultCenter().post(name, nullptr,
                                           {{kFrameBeginUserInfoKey, valueWithRect(begin)},
                                            {kFrameEndUserInfoKey, valueWithRect(end)},
                                            {kAnimationDurationUserInfoKey, Number(kAnimationDuration)},
                                            {kAnimationCurveUserInfoKey, Number(kAnimationCurve)}});
}

Value Keyboard::valueWithRect(const Rect& rect) {
  char text[160];
  std::snprintf(text, sizeof text, "{{%g, %g}, {%g, %g}}", rect.origin.x, rect.origin.y, rect.size.width,
                rect.size.height);
  return std::string(text);
}

std::optional<Rect> Keyboard::rectFromValue(const Value& value) {
  const std::string* text = value.string();
  if (!text) return std::nullopt;
  double x = 0, y = 0, width = 0, height = 0;
  char end = 0;
  // %c reads the second closing brace after the height, so it must be '}'; spaces in the format
  // match any whitespace, including none.
  if (std::sscanf(text->c_str(), "{{%lf, %lf}, {%lf, %lf}%c", &x, &y, &width, &height, &end) != 5 ||
      end != '}') {
    return std::nullopt;
  }
  return Rect{{x, y}, {width, height}};
}

}  // namespace pf
