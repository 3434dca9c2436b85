// Typing a survey answer with a phone's keys and with a desktop's hardware keyboard (only the
// field's 隐藏键盘 bar at the bottom): 下一题 and 提交 stay above the keyboard and act at the first
// tap, and each typed answer stays with its own question.

#include <gtest/gtest.h>

#include "app/controller/ems/EmsQuestionItemCell.h"
#include "app/controller/ems/EmsQuestionTextViewCell.h"
#include "app/controller/qsm/QsmQuestionViewController.h"
#include "app/model/qsm/QsmQuestion.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/textinput/TextView.h"
#include "platform/ui/views/TableView.h"
#include "tests/app/controller/qsm/QsmJourneyTest.h"
#include "tests/app/support/KeyboardReach.h"
#include "ui/base/BaseTextView.h"

namespace app {

namespace qsm_keyboard_test {

using keyboard_reach::KeyboardKind;
using keyboard_reach::reachableAboveKeyboard;

class QsmKeyboardJourneyTest : public QsmJourneyTest, public ::testing::WithParamInterface<KeyboardKind> {
 protected:
  // The keyboard of an answer typed before goes first, so the row is tapped where it rests.
  void tapRow(QsmProcessViewController& process, long row) {
    settle();
    JourneyDriver::tapRow(*process.quesViewController->tableView(), row, pf::TableView::ScrollPosition::Bottom);
    settle();
  }
  // Taps the text row where it shows (part of it may be out of sight) and types; answers the field.
  std::shared_ptr<pf::TextView> typeAnswer(QsmProcessViewController& process, const std::string& text) {
    auto table = process.quesViewController->tableView();
    const pf::IndexPath last = pf::IndexPath::forRow(table->numberOfRowsInSection(0) - 1, 0);
    if (!table->cellForRowAtIndexPath(last))
      table->scrollToRowAtIndexPath(last, pf::TableView::ScrollPosition::Bottom, false);
    auto cell = std::dynamic_pointer_cast<EmsQuestionTextViewCell>(table->cellForRowAtIndexPath(last));
    auto field = cell ? cell->contentTextView.lock() : nullptr;
    if (!field) {
      ADD_FAILURE() << "no text row";
      return nullptr;
    }
    const pf::Rect shown = field->convertRectToView(field->bounds(), nullptr)
                               .intersection(table->convertRectToView(table->bounds(), nullptr));
    pf::HeadlessHost(window).tap({shown.midX(), shown.midY()});
    settle();
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(pf::HeadlessHost(window).typeText(text));
    settle();
    return field;
  }
  void tapOnce(const std::shared_ptr<pf::View>& button) {
    const pf::Rect frame = button->convertRectToView(button->bounds(), nullptr);
    pf::HeadlessHost(window).tap({frame.midX(), frame.midY()});
    settle();
  }
};

// Faults caught: the bar (or the keys) over 下一题 / 提交 while an answer is typed, so the first tap
// only ends the typing; a typed answer stored into the question shown next.
TEST_P(QsmKeyboardJourneyTest, NextStaysAboveTheKeyboardAndEachAnswerKeepsToItsQuestion) {
  pf::Keyboard::shared().setHardwareKeyboard(GetParam().hardware);
  confirmationAnswer = 1;
  openSurveyList();
  auto process = startAnswering(kTraining);
  ASSERT_TRUE(process);
  tapRow(*process, 4);
  auto other = typeAnswer(*process, "讲师很好");
  EXPECT_TRUE(reachableAboveKeyboard(*window, other, "the other option's box")) << "scrolled into the room left";
  auto table = process->quesViewController->tableView();
  const pf::Rect box = other->convertRectToView(other->bounds(), nullptr);
  const pf::Rect room = table->convertRectToView(table->bounds(), nullptr);
  EXPECT_TRUE(box.maxY() <= room.maxY() || (box.minY() >= room.minY() && box.minY() <= room.minY() + 1))
      << "the box shows whole above the buttons, or from its top where the room is smaller";
  EXPECT_TRUE(reachableAboveKeyboard(*window, process->nextQuesBtn.lock(), "下一题"));
  tapOnce(process->nextQuesBtn.lock());
  ASSERT_EQ(process->currQuesIndex, 1u);
  tapRow(*process, 1);
  tapOnce(process->nextQuesBtn.lock());
  ASSERT_EQ(process->currQuesIndex, 2u);
  const auto& questions = *surveyNamed(kTraining)->questions;
  EXPECT_EQ(questions[0]->inputText, "讲师很好");

  typeAnswer(*process, "多安排实操");
  ASSERT_TRUE(pf::Keyboard::shared().isVisible());
  EXPECT_TRUE(reachableAboveKeyboard(*window, process->nextQuesBtn.lock(), "下一题"));
  EXPECT_TRUE(reachableAboveKeyboard(*window, process->lastQuesBtn.lock(), "上一题"));
  tapOnce(process->nextQuesBtn.lock());
  EXPECT_EQ(process->currQuesIndex, 3u) << "one tap moves on";

  typeAnswer(*process, "45");
  EXPECT_EQ(questions[2]->inputText, "多安排实操");
  EXPECT_EQ(questions[3]->inputText, "45");
  EXPECT_TRUE(reachableAboveKeyboard(*window, process->nextQuesBtn.lock(), "提交"));
  tapOnce(process->nextQuesBtn.lock());
  EXPECT_EQ(alerts, std::vector<std::string>{QsmProcessViewController::kConfirmMessage}) << "one tap asks to confirm";
  EXPECT_FALSE(pf::Keyboard::shared().isVisible());
}

INSTANTIATE_TEST_SUITE_P(Keyboards, QsmKeyboardJourneyTest, ::testing::ValuesIn(keyboard_reach::kKeyboards),
                         [](const auto& info) { return std::string(info.param.hardware ? "DesktopBar" : "PhoneKeys"); });

}  // namespace qsm_keyboard_test

}  // namespace app
