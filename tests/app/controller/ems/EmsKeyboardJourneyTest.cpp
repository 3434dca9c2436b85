// Typing an answer in the timed exam, with a phone's keys and with a desktop's hardware keyboard
// (only the field's 隐藏键盘 bar at the bottom): the screen's buttons stay above the keyboard and act
// at the first tap, and each typed answer stays with its own question.

#include <gtest/gtest.h>

#include "app/controller/ems/EmsQuestionTextViewCell.h"
#include "app/controller/ems/EmsQuestionViewController.h"
#include "app/model/ems/EmsQuestion.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/textinput/TextView.h"
#include "platform/ui/views/TableView.h"
#include "tests/app/controller/ems/EmsJourneyTest.h"
#include "tests/app/support/KeyboardReach.h"
#include "ui/base/BaseTextView.h"

namespace app {

namespace ems_keyboard_test {

using keyboard_reach::KeyboardKind;
using keyboard_reach::reachableAboveKeyboard;

constexpr char kServiceExam[] = "客户服务规范";

class EmsKeyboardJourneyTest : public EmsJourneyTest, public ::testing::WithParamInterface<KeyboardKind> {
 protected:
  // Taps the text row of the question showing and types into it.
  void typeAnswer(EmsProcessViewController& process, const std::string& text) {
    auto table = process.questionViewController->tableView();
    const long row = table->numberOfRowsInSection(0) - 1;
    table->scrollToRowAtIndexPath(pf::IndexPath::forRow(row, 0), pf::TableView::ScrollPosition::Bottom, false);
    auto cell = std::dynamic_pointer_cast<EmsQuestionTextViewCell>(table->cellForRowAtIndexPath(pf::IndexPath::forRow(row, 0)));
    ASSERT_TRUE(cell);
    auto field = cell->contentTextView.lock();
    tapView(field);
    ASSERT_TRUE(field->isFirstResponder());
    ASSERT_TRUE(pf::HeadlessHost(window).typeText(text));
    settle();
  }
  void tapOnce(const std::shared_ptr<pf::View>& button) {
    const pf::Rect frame = button->convertRectToView(button->bounds(), nullptr);
    pf::HeadlessHost(window).tap({frame.midX(), frame.midY()});
    settle();
  }
};

// Faults caught: the bar (or the keys) over 上一题 / 下一题 / 提交 while an answer is typed, so the
// first tap only ends the typing; a typed answer stored into the question shown next.
TEST_P(EmsKeyboardJourneyTest, TheButtonsStayAboveTheKeyboardAndEachAnswerKeepsToItsQuestion) {
  pf::Keyboard::shared().setHardwareKeyboard(GetParam().hardware);
  confirmationAnswer = 1;
  openExamList();
  auto process = enterExam(kServiceExam, 0);
  ASSERT_TRUE(process);
  const auto& questions = process->exam->paper->questions;
  unsigned fill = 0;
  while (fill + 1 < questions.size() && !(questions[fill]->canInputText() && questions[fill + 1]->canInputText())) ++fill;
  ASSERT_LT(fill + 1, questions.size()) << "the exam ends with two typed questions";
  process->showQuestionWithQuesIndex(fill);
  settle();

  typeAnswer(*process, "首问");
  ASSERT_TRUE(pf::Keyboard::shared().isVisible());
  {
    pf::HeadlessHost host(window);
    writeSnapshot(host, std::string("ems_typing_") + (GetParam().hardware ? "desktop.png" : "phone.png"));
  }
  EXPECT_TRUE(reachableAboveKeyboard(*window, process->lastQuesBtn.lock(), "上一题"));
  EXPECT_TRUE(reachableAboveKeyboard(*window, process->nextQuesBtn.lock(), "下一题"));
  tapOnce(process->nextQuesBtn.lock());
  EXPECT_EQ(process->currQuesIndex(), fill + 1) << "one tap moves on";
  EXPECT_FALSE(pf::Keyboard::shared().isVisible()) << "moving on ends the typing";

  typeAnswer(*process, "先道歉");
  EXPECT_EQ(questions[fill]->inputText, "首问");
  EXPECT_EQ(questions[fill + 1]->inputText, "先道歉");
  EXPECT_EQ(process->nextQuesBtn.lock()->currentTitle(), EmsProcessViewController::kSubmitTitle);
  EXPECT_TRUE(reachableAboveKeyboard(*window, process->nextQuesBtn.lock(), "提交"));
  tapOnce(process->nextQuesBtn.lock());
  EXPECT_EQ(alertMessages(), std::vector<std::string>{EmsProcessViewController::kConfirmMessage})
      << "one tap on 提交 asks to confirm";
  EXPECT_FALSE(pf::Keyboard::shared().isVisible()) << "the typing ended with the tap";

  typeAnswer(*process, "并跟进");
  EXPECT_TRUE(reachableAboveKeyboard(*window, process->lastQuesBtn.lock(), "上一题"));
  tapOnce(process->lastQuesBtn.lock());
  EXPECT_EQ(process->currQuesIndex(), fill);
  EXPECT_EQ(questions[fill]->inputText, "首问");
  EXPECT_EQ(questions[fill + 1]->inputText, "先道歉并跟进");
  EXPECT_FALSE(pf::Keyboard::shared().isVisible());
}

INSTANTIATE_TEST_SUITE_P(Keyboards, EmsKeyboardJourneyTest, ::testing::ValuesIn(keyboard_reach::kKeyboards),
                         [](const auto& info) { return std::string(info.param.hardware ? "DesktopBar" : "PhoneKeys"); });

}  // namespace ems_keyboard_test

}  // namespace app
