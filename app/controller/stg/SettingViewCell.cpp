/*
 * Passes button taps (as the button's tag) and switch changes (as the switch state) to the
 * delegate; with the delegate or the control gone, as both are held weakly, a handler does
 * nothing.
 */
#include "app/controller/stg/SettingViewCell.h"

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Switch.h"

namespace app {

SettingViewCell::SettingViewCell() = default;
SettingViewCell::~SettingViewCell() = default;

void SettingViewCell::btnPressed() {
  auto listener = delegate.lock();
  auto button = btn.lock();
  if (listener && button) listener->pressedTheBtnWithTag(static_cast<int>(button->tag()));
}

void SettingViewCell::switchValueChange() {
  auto listener = delegate.lock();
  auto control = wifiSwitch.lock();
  if (listener && control) listener->wifiSwithValueChange(control->isOn());
}

}  // namespace app
