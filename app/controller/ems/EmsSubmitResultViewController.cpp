/*
 * Shows the outcome of a submitted exam and sends the learner either back to the exam screen in
 * view-answers mode or to the exam list at the root. viewWillAppear reads the shared exam's status
 * to choose the message, picture, score visibility and whether the view-answer button shows. The
 * two button handlers search the navigation stack for their target and do nothing when it is
 * missing.
 */
#include "app/controller/ems/EmsSubmitResultViewController.h"

#include "app/controller/ems/EmsAllViewController.h"
#include "app/controller/ems/EmsProcessViewController.h"
#include "app/model/ems/EmsExam.h"
#include "app/service/cmn/CommonService.h"
#include "platform/foundation/Format.h"
#include "platform/graphics/Image.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "ui/extension/NavigationControllerKivExtension.h"

namespace app {

EmsSubmitResultViewController::EmsSubmitResultViewController() = default;
EmsSubmitResultViewController::EmsSubmitResultViewController(std::string nibName)
    : BaseViewController(std::move(nibName)) {}
EmsSubmitResultViewController::~EmsSubmitResultViewController() = default;

// Old answers stay hidden when the exam says "no" or no attempt is counted. After exactly one
// attempt they show unless that attempt is still joined but unsubmitted. Any higher count shows
// them.
bool EmsSubmitResultViewController::showsViewAnswer(const EmsExam& shown) {
  if (shown.allowViewOldAnswer == "no") return false;
  if (shown.examCount <= 0) return false;
  if (shown.examCount == 1) return shown.status != EmsExam::kJoinUnsubmit;
  return true;
}

void EmsSubmitResultViewController::initService() {
  commonService = std::make_shared<CommonService>(sharedAs<ServiceDelegate>());
}

void EmsSubmitResultViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  if (!exam) return;
  if (auto button = viewAnswerBtn.lock()) button->setHidden(!showsViewAnswer(*exam));
  if (auto score = resultScoreLabel.lock()) {
    // The score is hidden while marking is pending and printed with no decimals, so 87.6 shows as
    // "88".
    score->setHidden(exam->status == EmsExam::kUnjudged);
    score->setText(pf::format("%1.0f", exam->displayUserScore()));
  }
  const char* text = nullptr;
  const char* picture = nullptr;
  if (exam->status == EmsExam::kUnjudged) {
    text = kWaitingText;
    picture = "EMS_SRZT_emotion_wait.png";
  } else if (exam->status == EmsExam::kPassed) {
    text = kPassedText;
    picture = "EMS_SRZT_emotion_pass.png";
  } else if (exam->status == EmsExam::kUnpassed) {
    text = kUnpassedText;
    picture = "EMS_SRZT_emotion_unpass.png";
  }
  // Any other status leaves the content label and the picture as the interface file set them.
  if (!text) return;
  if (auto label = resultContentLabel.lock()) label->setText(text);
  if (auto emotion = emotionImageView.lock())
    emotion->setImage(pf::Image::named(picture, pf::Screen::mainScreen().scale()));
}

void EmsSubmitResultViewController::viewAnswerBtnClick() {
  auto navigation = navigationController();
  if (!navigation) return;
  auto process = std::dynamic_pointer_cast<EmsProcessViewController>(
      NavigationControllerKivExtension::findViewControllerInStackWithClass(*navigation,
                                                                           &EmsProcessViewController::staticClass()));
  // The exam screen must already be on the stack below this one; without it the tap does nothing.
  if (!process) return;
  // The exam is handed back and the screen is reset to its first question before the pop, so it
  // already appears in view-answers mode.
  process->exam = exam;
  process->viewAnswerMode = true;
  process->initViewValues();
  process->showQuestionWithQuesIndex(0);
  navigation->popToViewController(process, true);
}

void EmsSubmitResultViewController::returnBtnClick() {
  auto navigation = navigationController();
  if (!navigation) return;
  // The root is refreshed only when it is the exam list; the pop to root happens either way.
  if (auto root = std::dynamic_pointer_cast<EmsAllViewController>(navigation->viewControllers().front()))
    root->refreshAllData();
  navigation->popToRootViewControllerAnimated(true);
}

}  // namespace app
