#include "ui/base/KeyboardRoom.h"

#include <gtest/gtest.h>

#include "platform/ui/textinput/Keyboard.h"
#include "platform/ui/textinput/TextField.h"
#include "platform/ui/views/ScrollView.h"
#include "tests/platform/ui/UiTest.h"

namespace ui {

namespace {

class KeyboardRoomTest : public UiTest {
 protected:
  // A screen below a 64-point bar, its bottom at the screen's.
  void SetUp() override {
    UiTest::SetUp();
    screen = std::make_shared<pf::View>(pf::Rect{{0, 64}, {320, 416}});
    window->addSubview(screen);
  }
  void post(const char* name, const pf::Rect& end) {
    pf::NotificationCenter::defaultCenter().post(
        name, nullptr,
        {{pf::Keyboard::kFrameEndUserInfoKey, pf::Keyboard::valueWithRect(end)},
         {pf::Keyboard::kAnimationDurationUserInfoKey, pf::Value(pf::Number(0.25))},
         {pf::Keyboard::kAnimationCurveUserInfoKey, pf::Value(pf::Number(0))}});
  }
  std::shared_ptr<pf::View> screen;
};

// Faults caught: a screen that keeps the keys' height after the bar alone replaced them, gives up
// more than the keyboard covers, or does not take its height back.
TEST_F(KeyboardRoomTest, TheScreenGivesUpWhatTheKeyboardCoversAndTakesItBack) {
  KeyboardRoom room(screen);
  const struct {
    const char* what;
    pf::Rect keyboard;
    double height;
  } moves[] = {
      {"keys and bar", {{0, 234}, {320, 246}}, 170},
      {"the bar alone", {{0, 450}, {320, 30}}, 386},
      {"a field without a bar, hardware keys", {{0, 480}, {320, 0}}, 416},
      {"keys taller than the screen", {{0, 10}, {320, 470}}, 0},
  };
  for (const auto& move : moves) {
    post(pf::Keyboard::kWillShowNotification, move.keyboard);
    EXPECT_EQ(screen->frame(), (pf::Rect{{0, 64}, {320, move.height}})) << move.what;
  }
  post(pf::Keyboard::kWillHideNotification, {{0, 480}, {320, 0}});
  EXPECT_EQ(screen->frame(), (pf::Rect{{0, 64}, {320, 416}}));
}

// Faults caught: a frame a container set while the keyboard showed overwritten at the hide.
TEST_F(KeyboardRoomTest, AFrameSetByAContainerMeanwhileIsLeftAsSet) {
  KeyboardRoom room(screen);
  post(pf::Keyboard::kWillShowNotification, {{0, 450}, {320, 30}});
  screen->setFrame({{0, 64}, {320, 400}});
  post(pf::Keyboard::kWillHideNotification, {{0, 480}, {320, 30}});
  EXPECT_EQ(screen->frame(), (pf::Rect{{0, 64}, {320, 400}}));
}

// Faults caught: the field being edited left below the new bottom, so its table row goes and the
// typing with it.
TEST_F(KeyboardRoomTest, TheFieldBeingEditedIsScrolledIntoWhatStays) {
  auto list = std::make_shared<pf::ScrollView>(pf::Rect{{0, 0}, {320, 372}});
  list->setAutoresizingMask(pf::View::kFlexibleHeight);
  list->setContentSize({320, 800});
  screen->addSubview(list);
  auto field = std::make_shared<pf::TextField>(pf::Rect{{10, 330}, {300, 40}});
  list->addSubview(field);
  KeyboardRoom room(screen);
  ASSERT_TRUE(field->becomeFirstResponder());
  post(pf::Keyboard::kWillShowNotification, {{0, 450}, {320, 30}});
  const pf::Rect shown = field->convertRectToView(field->bounds(), list.get());
  EXPECT_GE(shown.minY(), list->bounds().minY());
  EXPECT_LE(shown.maxY(), list->bounds().maxY()) << "the list is " << list->bounds().height() << " high";
  field->resignFirstResponder();
}

// Fault caught: a view whose bottom is above the keys grown by the gap between them, over what lies
// below it.
TEST_F(KeyboardRoomTest, AViewEndingAboveTheKeysKeepsItsHeight) {
  screen->setFrame({{0, 64}, {320, 150}});
  KeyboardRoom room(screen);
  post(pf::Keyboard::kWillShowNotification, {{0, 234}, {320, 246}});
  EXPECT_EQ(screen->frame(), (pf::Rect{{0, 64}, {320, 150}}));
  post(pf::Keyboard::kWillHideNotification, {{0, 480}, {320, 0}});
  EXPECT_EQ(screen->frame(), (pf::Rect{{0, 64}, {320, 150}}));
}

// Fault caught: a field taller than what stays of its list scrolled up by its bottom, its top (where
// the typing starts) out of sight.
TEST_F(KeyboardRoomTest, AFieldTallerThanWhatStaysShowsItsTop) {
  auto list = std::make_shared<pf::ScrollView>(pf::Rect{{0, 0}, {320, 372}});
  list->setAutoresizingMask(pf::View::kFlexibleHeight);
  list->setContentSize({320, 800});
  screen->addSubview(list);
  auto field = std::make_shared<pf::TextField>(pf::Rect{{10, 100}, {300, 360}});
  list->addSubview(field);
  KeyboardRoom room(screen);
  ASSERT_TRUE(field->becomeFirstResponder());
  post(pf::Keyboard::kWillShowNotification, {{0, 450}, {320, 30}});
  const pf::Rect shown = field->convertRectToView(field->bounds(), list.get());
  EXPECT_EQ(shown.minY(), list->bounds().minY()) << "the field's top at the top of the list";
  field->resignFirstResponder();
}

}  // namespace

}  // namespace ui
