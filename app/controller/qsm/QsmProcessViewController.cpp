/*
 * Steps through a survey's questions one at a time in an embedded question table, then submits
 * them. currQuesIndex is the shared state: back and next move it, and showCurrentQuestion repaints
 * the buttons, type, progress and table from it. Next first checks that the current question is
 * answered. On the last question the button carries the submit title, and a modal confirmation
 * comes before sending. submitting_ drops other taps while the box is up, and submitted_ blocks
 * back and next after a successful send.
 */
#include "app/controller/qsm/QsmProcessViewController.h"

#include "app/controller/cmn/CmnEmbeddedChild.h"
#include "app/controller/qsm/QsmQuestionViewController.h"
#include "app/controller/qsm/QsmSubmitResultViewController.h"
#include "app/model/qsm/QsmSurvey.h"
#include "app/service/cmn/CommonService.h"
#include "app/service/qsm/QsmService.h"
#include "app/util/ViewUtil.h"
#include "core/open/OpenError.h"
#include "core/util/Resources.h"
#include "platform/foundation/Format.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/AlertView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/Label.h"
#include "ui/extension/AlertViewKivExtension.h"

namespace app {

namespace {

constexpr char kQsmQuestionTypeDictionary[] = "QsmQuestionType";
// The index the confirmation box answers with for its confirm button.
constexpr long kQsmConfirmButton = 0;

}  // namespace

QsmProcessViewController::QsmProcessViewController() = default;
QsmProcessViewController::QsmProcessViewController(std::string nibName)
    : BaseViewController(std::move(nibName)) {}
QsmProcessViewController::~QsmProcessViewController() = default;

void QsmProcessViewController::initService() {
  auto delegate = sharedAs<ServiceDelegate>();
  commonService = std::make_shared<CommonService>(delegate);
  qsmService = std::make_shared<QsmService>(delegate);
}

void QsmProcessViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  // Before the question table listens: the table then sees the room it is left.
  keyboardRoom_ = std::make_unique<KeyboardRoom>(view());
  quesViewController = std::make_shared<QsmQuestionViewController>();
  quesViewController->parentController = sharedAs<pf::ViewController>();
  CmnEmbeddedChild::embed(*this, quesViewController, questionContainer.lock());
  // Shows the question at currQuesIndex, the first unless it was set before loading.
  showCurrentQuestion();
}

size_t QsmProcessViewController::questionCount() const {
  // No survey or no question list counts as zero questions.
  return survey && survey->questions ? survey->questions->size() : 0;
}

std::shared_ptr<QsmQuestion> QsmProcessViewController::currentQuestion() const {
  // An index past the end gives null, so with no questions the table is given null.
  return currQuesIndex < questionCount() ? (*survey->questions)[currQuesIndex] : nullptr;
}

void QsmProcessViewController::showCurrentQuestion() {
  const size_t n = questionCount();
  const unsigned i = currQuesIndex;
  // There is no previous button on the first question.
  if (auto button = lastQuesBtn.lock()) button->setHidden(i == 0);
  if (auto button = nextQuesBtn.lock())
    button->setTitle(i + 1 < n ? kNextTitle : kSubmitTitle, pf::Control::kNormal);
  const auto question = currentQuestion();
  quesViewController->setQuestion(question);
  if (auto button = quesTypeBtn.lock()) {
    const auto resources = commonService ? commonService->resources() : nullptr;
    const pf::Value type =
        resources && question
            ? resources->valueForResourceKey(question->questionType.value_or(""), kQsmQuestionTypeDictionary)
            : pf::Value();
    button->setTitle(type.string() ? *type.string() : "", pf::Control::kNormal);
  }
  if (auto label = processLabel.lock())
    label->setText(pf::format("回答进度：%d/%d", static_cast<int>(i + 1), static_cast<int>(n)));
  quesViewController->refreshData();
}

void QsmProcessViewController::lastBtnClick() {
  // Nothing moves while the box is up, after a submission or on the first question.
  if (submitting_ || submitted_ || currQuesIndex == 0) return;
  --currQuesIndex;
  showCurrentQuestion();
}

void QsmProcessViewController::nextBtnClick(const pf::ObjectPtr& sender) {
  if (submitting_ || submitted_ || !isOnTop()) return;
  // Ends the edit first: the text goes into the question before it is checked.
  if (isViewLoaded()) view()->endEditing(true);
  const auto question = currentQuestion();
  // An unanswered question shows the message and stays where it is.
  if (!question || !question->isAnswered()) return showErrorInfoWithMessage(kUnansweredMessage);
  auto button = std::dynamic_pointer_cast<pf::Button>(sender);
  if (!button) button = nextQuesBtn.lock();
  // The title showCurrentQuestion gave the tapped button, or nextQuesBtn when the sender is not a
  // button, decides between stepping and submitting.
  if (button && button->currentTitle() == kNextTitle) {
    // Never steps past the last question.
    if (currQuesIndex + 1 >= questionCount()) return;
    ++currQuesIndex;
    showCurrentQuestion();
    return;
  }
  // Held across the modal box so back, previous and next taps are dropped meanwhile; it is cleared
  // whatever the answer.
  submitting_ = true;
  const long answer =
      AlertViewKivExtension::showModal(AlertViewKivExtension::initWithMsg(kConfirmMessage, 2, {}));
  if (answer == kQsmConfirmButton) submit();
  submitting_ = false;
}

// Sent once: a tap while the result slides in, or after, sends nothing more.
void QsmProcessViewController::submit() {
  pf::ErrorPtr failure;
  // A failure leaves submitted_ unset, so next can try again.
  if (!qsmService->submitSurvey(survey, &failure)) return tellFailure(failure);
  // From here on, next and previous do nothing.
  submitted_ = true;
  auto result = std::dynamic_pointer_cast<QsmSubmitResultViewController>(
      ViewUtil::viewControllerFromNibOfClass(QsmSubmitResultViewController::kClassName));
  if (auto navigation = navigationController()) navigation->pushViewController(result, true);
}

// One box for a failed submission, naming the failed call's cause; an expired session takes the
// sign-in road with its own.
void QsmProcessViewController::tellFailure(const pf::ErrorPtr& failure) {
  // An expired session is handed to the base class, which takes the sign-in road, and no box is
  // shown here.
  if (failure && handleSessionError(failure)) return;
  const auto info = failure ? OpenError::firstOrDefaultErrorInfo(*failure) : nullptr;
  // A failure without a cause gives the plain failure message.
  if (!info || !info->cause || info->cause->empty()) return showErrorInfoWithMessage(kFailedMessage);
  showErrorInfoWithMessage(pf::format(kFailedFormat, *info->cause));
}

void QsmProcessViewController::backBtnClick() {
  // Back still works after a submission, but not while the box is up.
  if (submitting_ || !isOnTop()) return;
  if (isViewLoaded()) view()->endEditing(true);
  navigationController()->popViewControllerAnimated(true);
}

bool QsmProcessViewController::isOnTop() const {
  auto navigation = navigationController();
  return navigation && navigation->topViewController().get() == this;
}

}  // namespace app
