/*
 * Shows one exam's details and lets the learner start it. viewDidLoad fills the labels from exam,
 * recomputing its status and join type at the current time, and these decide which buttons show.
 * Every button goes through enterExamWithPaperLoad. That method loads the paper synchronously,
 * requires at least one question, stores the paper on the exam and pushes the exam screen. Only
 * the view-answers button asks for the latest paper and opens it in view mode.
 */
#include "app/controller/ems/EmsDescViewController.h"

#include <cstdlib>

#include "app/controller/ems/EmsProcessViewController.h"
#include "app/model/ems/EmsExam.h"
#include "app/service/ems/ExamService.h"
#include "app/util/ViewUtil.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Format.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/textinput/TextView.h"
#include "platform/ui/views/Label.h"
#include "ui/deck/PanelDeckController.h"
#include "ui/deck/PanelDeckItem.h"

namespace app {

EmsDescViewController::EmsDescViewController() = default;
EmsDescViewController::EmsDescViewController(std::string nibName) : BaseViewController(std::move(nibName)) {}
EmsDescViewController::~EmsDescViewController() = default;

// Both texts are parsed back and compared. 60.3 gives "60.3" against "60", a positive difference,
// so "60.3" is shown. 59.6 gives "59.6" against "60", a negative difference, so "60" is shown.
// 60.0 shows "60".
std::string EmsDescViewController::passScoreText(float passScore) {
  const std::string rounded = pf::format("%1.0f", passScore);
  const std::string oneDecimal = pf::format("%0.1f", passScore);
  return std::strtod(oneDecimal.c_str(), nullptr) - std::strtod(rounded.c_str(), nullptr) > 0 ? oneDecimal : rounded;
}

void EmsDescViewController::initService() {
  examService = std::make_shared<ExamService>(sharedAs<ServiceDelegate>());
}

void EmsDescViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setViewValuesWithExam(exam);
}

void EmsDescViewController::viewDidAppear(bool animated) {
  BaseViewController::viewDidAppear(animated);
  if (auto deck = panelDeckController(*this)) deck->setEnabled(false);
}

void EmsDescViewController::setViewValuesWithExam(const std::shared_ptr<EmsExam>& shown) {
  // A null exam leaves the interface file's values in place.
  if (!shown) return;
  if (auto label = examNameLabel.lock()) label->setText(shown->examName.value_or(""));
  if (auto label = examTimeLabel.lock()) label->setText(shown->durationText());
  // maxCostTime is the limit in minutes; the exam screen multiplies it by 60.
  if (auto label = durationLabel.lock()) label->setText(pf::format("%d", shown->maxCostTime));
  if (auto label = creditLabel.lock()) label->setText(pf::format("%1.0f", shown->credit));
  if (auto label = passScoreLabel.lock()) label->setText(passScoreText(shown->passScore()));
  if (auto label = sponsorLabel.lock()) label->setText(shown->sponsor.value_or(""));
  if (auto text = descriptionTextView.lock()) text->setText(shown->comments.value_or(""));
  const pf::Date now = pf::Date::now();
  // Status and join type use the same now, so the status text and the buttons agree. The status is
  // written onto the shared exam object.
  shown->statusText = ExamService::statusTextOfExam(*shown, now);
  const int joinType = ExamService::joinTypeOfExam(*shown, now);
  // Join type is one value, so at most one of the two enter buttons shows, and any other type
  // hides both.
  if (auto button = enterMakeupExamBtn.lock()) button->setHidden(joinType != ExamService::kRejoin);
  if (auto button = enterExamBtn.lock()) button->setHidden(joinType != ExamService::kJoin);
  if (auto button = viewAnswerBtn.lock()) button->setHidden(!ExamService::showViewAnswerWithExam(*shown));
}

// The plain enter button and the make-up button load the paper the same way.
void EmsDescViewController::enterBtnClick() { enterExamWithPaperLoad(exam, false, false); }
void EmsDescViewController::enterMakeupBtnClick() { enterExamWithPaperLoad(exam, false, false); }
// Viewing answers asks for the latest paper and opens the exam screen read-only.
void EmsDescViewController::viewAnswerBtnClick() { enterExamWithPaperLoad(exam, true, true); }

void EmsDescViewController::backBtnClick() {
  // Pops only when this screen is on top, so it never removes a screen pushed above it.
  if (auto navigation = navigationController(); navigation && isOnTop()) navigation->popViewControllerAnimated(true);
}

bool EmsDescViewController::isOnTop() const {
  auto navigation = navigationController();
  return navigation && navigation->topViewController().get() == this;
}

// A second tap while the paper loads or the exam screen slides in would push a second timed exam.
void EmsDescViewController::enterExamWithPaperLoad(const std::shared_ptr<EmsExam>& target, bool getLatest,
                                                   bool viewAnswerMode) {
  // Once the exam screen is pushed, isOnTop is false, so a later tap here opens nothing.
  if (!target || entering_ || !isOnTop()) return;
  entering_ = true;
  // The load blocks the main thread; entering_ is set only around this call.
  auto paper = examService->findPaperWithExam(*target, getLatest, viewAnswerMode);
  entering_ = false;
  // A missing paper and an empty paper get different messages, and neither pushes the exam screen.
  if (!paper) return showErrorInfoWithMessage(kPaperFailedMessage);
  if (paper->questions.empty()) return showErrorInfoWithMessage(kPaperIncompleteMessage);
  // The paper is stored on the shared exam, where the exam screen reads its questions.
  target->paper = paper;
  auto process = std::dynamic_pointer_cast<EmsProcessViewController>(
      ViewUtil::viewControllerFromNibOfClass(EmsProcessViewController::kClassName));
  process->exam = target;
  process->viewAnswerMode = viewAnswerMode;
  navigationController()->pushViewController(process, true);
}

}  // namespace app
