// Writing in the micro-blog's editors with a phone's keys and with a desktop's hardware keyboard
// (only the text's 隐藏键盘 bar at the bottom): the composer's 图片/@ bar and topic field, and the
// repost and comment check boxes, stay above the keyboard and act at the first tap.

#include <gtest/gtest.h>

#include "platform/ui/controls/Button.h"
#include "platform/ui/textinput/TextField.h"
#include "tests/app/controller/blg/detail/BlgDetailJourneyTest.h"
#include "tests/app/support/KeyboardReach.h"

namespace app {

namespace blg_keyboard_test {

using keyboard_reach::KeyboardKind;
using keyboard_reach::reachableAboveKeyboard;

class BlgKeyboardJourneyTest : public BlgDetailJourneyTest, public ::testing::WithParamInterface<KeyboardKind> {
 protected:
  void SetUp() override {
    BlgDetailJourneyTest::SetUp();
    pf::Keyboard::shared().setHardwareKeyboard(GetParam().hardware);
  }
  void typeNow(const std::string& text) {
    ASSERT_TRUE(pf::HeadlessHost(window).typeText(text));
    settle();
  }
};

// Faults caught: the topic field laid behind the 图片/@ bar while typed in, that bar under the keyboard
// or the 隐藏键盘 bar, so its first tap only ends the typing.
TEST_P(BlgKeyboardJourneyTest, TheComposersBarAndTopicFieldStayAboveTheKeyboard) {
  auto composer = push(makeScreen<WriteBlogViewController>());
  auto text = composer->blogText.lock();
  ASSERT_TRUE(text->isFirstResponder());
  typeNow("周末");
  ASSERT_TRUE(pf::Keyboard::shared().isVisible());
  auto field = composer->blogField.lock();
  EXPECT_TRUE(reachableAboveKeyboard(*window, composer->toolBar.lock(), "图片/@ bar"));
  EXPECT_TRUE(reachableAboveKeyboard(*window, field, "topic field"));

  tapView(field);
  ASSERT_TRUE(field->isFirstResponder()) << "one tap moves the typing to the topic field";
  typeNow("团建");
  EXPECT_EQ(field->text(), "团建");
  EXPECT_TRUE(reachableAboveKeyboard(*window, field, "topic field while typed in"));
  EXPECT_TRUE(reachableAboveKeyboard(*window, composer->toolBar.lock(), "图片/@ bar while the topic is typed"));
  {
    pf::HeadlessHost host(window);
    writeSnapshot(host, std::string("blg_topic_typing_") + (GetParam().hardware ? "desktop.png" : "phone.png"));
  }

  tapBarItem(*composer->toolBar.lock(), WriteBlogViewController::kMentionTag);
  settle();
  EXPECT_EQ(text->text(), std::string("周末") + WriteBlogViewController::kMention) << "one tap on @ inserts the mention";
  EXPECT_TRUE(text->isFirstResponder());
  EXPECT_TRUE(reachableAboveKeyboard(*window, field, "topic field"));
  text->resignFirstResponder();
  settle();
  EXPECT_EQ(composer->toolBar.lock()->convertRectToView(composer->toolBar.lock()->bounds(), nullptr).maxY(),
            window->bounds().maxY())
      << "the bar is back at the bottom once the keyboard goes";
}

// Faults caught: the check box under the keyboard or the 隐藏键盘 bar while the text is typed, so its
// first tap only ends the typing.
TEST_P(BlgKeyboardJourneyTest, TheRepostAndCommentCheckBoxesStayAboveTheKeyboard) {
  auto repost = makeScreen<BlgForwardEditViewController>();
  repost->originBlgID = "WB-001";
  push(repost);
  auto comment = makeScreen<BlgCommentEditViewController>();
  comment->blogID = "WB-003";
  struct Case {
    const char* what;
    std::shared_ptr<BlgEditBaseViewController> editor;
    const bool& flag;
  };
  const Case cases[] = {{"repost", repost, repost->asComment}, {"comment", comment, comment->asBlog}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.editor != top<BlgEditBaseViewController>()) push(c.editor);
    ASSERT_TRUE(c.editor->textView.lock()->isFirstResponder());
    typeNow("说得对");
    ASSERT_TRUE(pf::Keyboard::shared().isVisible());
    auto box = c.editor->checkbox.lock();
    EXPECT_TRUE(reachableAboveKeyboard(*window, box, "check box"));
    EXPECT_TRUE(reachableAboveKeyboard(*window, c.editor->cleanView.lock(), "clear button"));
    const pf::Rect text = c.editor->textView.lock()->convertRectToView(c.editor->textView.lock()->bounds(), nullptr);
    EXPECT_LE(text.maxY(), box->convertRectToView(box->bounds(), nullptr).minY()) << "the text ends above the box";
    tapView(box);
    EXPECT_TRUE(c.flag) << "one tap checks the box";
  }
}

INSTANTIATE_TEST_SUITE_P(Keyboards, BlgKeyboardJourneyTest, ::testing::ValuesIn(keyboard_reach::kKeyboards),
                         [](const auto& info) { return std::string(info.param.hardware ? "DesktopBar" : "PhoneKeys"); });

}  // namespace blg_keyboard_test

}  // namespace app
