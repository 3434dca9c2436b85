// The password form while its fields are typed in, with a phone's keys and with a desktop's hardware
// keyboard: one steady place whichever field edits, every field above the keyboard and below the bar,
// and nothing of the module menu behind the screen showing through at the bottom.

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/controller/stg/ModifyViewController.h"
#include "platform/ui/textinput/TextField.h"
#include "tests/app/controller/stg/StgJourneyTest.h"
#include "tests/app/support/KeyboardReach.h"

namespace app {

namespace password_keyboard_test {

using keyboard_reach::KeyboardKind;

class PasswordKeyboardJourneyTest : public StgJourneyTest, public ::testing::WithParamInterface<KeyboardKind> {};

// The backdrop is a soft gradient: a few steps of each channel apart is still the backdrop.
bool nearly(const pf::Pixel& a, const pf::Pixel& b) {
  const auto close = [](int x, int y) { return std::abs(x - y) <= 6; };
  return close(a.red, b.red) && close(a.green, b.green) && close(a.blue, b.blue);
}

// Faults caught: the form moved by a different amount for each field, a field pushed under the
// navigation bar or left under the keyboard, and a band at the bottom where the menu's 设置 shows.
TEST_P(PasswordKeyboardJourneyTest, TheFormHoldsOnePlaceWhileAnyFieldEdits) {
  pf::Keyboard::shared().setHardwareKeyboard(GetParam().hardware);
  ASSERT_TRUE(openSettings());
  tapRow(SettingViewController::kModifyPassword);
  auto screen = std::dynamic_pointer_cast<ModifyViewController>(centre()->topViewController());
  ASSERT_TRUE(screen);
  pf::HeadlessHost host(window);
  host.render();
  const pf::Point sample{300, 330};
  const pf::Pixel backdrop = host.pixelAt(sample);
  const double navigationBottom = screen->view()->superview()->convertRectToView(screen->view()->superview()->bounds(), nullptr).minY();

  std::optional<double> place;
  for (const auto& field : {screen->secondNewPW, screen->oldPassword, screen->firstNewPW}) {
    SCOPED_TRACE(field->placeholder().value_or(""));
    tapView(field);
    ASSERT_TRUE(field->isFirstResponder());
    const pf::Rect view = screen->view()->convertRectToView(screen->view()->bounds(), nullptr);
    if (place) EXPECT_EQ(view.minY(), *place) << "the form stays where the first field put it";
    place = view.minY();
    const double keyboardTop = pf::Keyboard::shared().frame().minY();
    for (const auto& shown : {screen->oldPassword, screen->firstNewPW, screen->secondNewPW}) {
      const pf::Rect frame = shown->convertRectToView(shown->bounds(), nullptr);
      EXPECT_GE(frame.minY(), navigationBottom) << "under the navigation bar: " << shown->placeholder().value_or("");
      EXPECT_LE(frame.maxY(), keyboardTop) << "under the keyboard: " << shown->placeholder().value_or("");
    }
    EXPECT_GE(view.maxY(), keyboardTop) << "a band between the form and the keyboard";
    host.render();
    EXPECT_TRUE(nearly(host.pixelAt({sample.x, keyboardTop - 2}), backdrop))
        << "the screen behind shows above the keyboard";
  }
  writeSnapshot(host, std::string("password_editing_") + (GetParam().hardware ? "desktop.png" : "phone.png"));
  screen->textFieldShouldReturn(*screen->firstNewPW);
  settle();
  EXPECT_EQ(screen->view()->convertRectToView(screen->view()->bounds(), nullptr).minY(), navigationBottom);
}

INSTANTIATE_TEST_SUITE_P(Keyboards, PasswordKeyboardJourneyTest, ::testing::ValuesIn(keyboard_reach::kKeyboards),
                         [](const auto& info) { return std::string(info.param.hardware ? "DesktopBar" : "PhoneKeys"); });

}  // namespace password_keyboard_test

}  // namespace app
