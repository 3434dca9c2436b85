/*
 * Runs a timed exam, or a read-only review of its answers. viewDidLoad embeds the question table,
 * creates the question sheet, saves answers when the app enters the background, and shows the
 * first question. Outside review, a repeating timer counts remaining and idle seconds and forces
 * submission at either limit. state_ orders the steps: Taking, or Failed after a refusal, allows
 * moving and submitting; Confirming lasts while the confirmation waits; Submitting covers the
 * send; Done follows it; Viewing is review. Submission marks the paper and sends it, undoing the
 * marking on refusal, then shows the result, returns to the list root, or stays for a retry.
 */
#include "app/controller/ems/EmsProcessViewController.h"

#include "app/controller/cmn/CmnEmbeddedChild.h"
#include "app/controller/ems/EmsAllViewController.h"
#include "app/controller/ems/EmsQuestionViewController.h"
#include "app/controller/ems/EmsShowAllQuesViewController.h"
#include "app/controller/ems/EmsSubmitResultViewController.h"
#include "app/model/ems/EmsExam.h"
#include "app/model/ems/ExamSubmitResult.h"
#include "app/service/cmn/CommonService.h"
#include "app/service/ems/ExamService.h"
#include "app/util/ViewUtil.h"
#include "core/open/OpenError.h"
#include "core/util/CommonUtil.h"
#include "core/util/Resources.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Timer.h"
#include "platform/text/Font.h"
#include "platform/ui/application/Application.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/AlertView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/Label.h"
#include "ui/extension/AlertViewKivExtension.h"

namespace app {

namespace {

constexpr char kSubmitResultDictionary[] = "SubmitResultMsg";
constexpr char kQuestionTypeDictionary[] = "EmsQuestionType";
// Index of the confirming button; showModal returns the index tapped.
constexpr long kConfirmButton = 0;

}  // namespace

// What marking on the device changes on the shared exam, given back when the server refuses it.
struct EmsProcessViewController::Marking {
  std::optional<std::string> status;
  float totalScore = 0;
  float userExamScore = 0;
  float score = 0;
  bool paperShowResult = false;
  bool paperPassed = false;
  float paperCredit = 0;
  float paperScore = 0;

  // The exam's paper must exist; submitPaper checks it before taking this copy.
  static Marking of(const EmsExam& exam) {
    return {exam.status,          exam.totalScore,    exam.userExamScore,
            exam.score,           exam.paper->showResult, exam.paper->passed,
            exam.paper->credit,   exam.paper->score};
  }
  // Undoes what the submission call changed on the shared exam and its paper.
  void restore(EmsExam& into) const {
    into.status = status;
    into.totalScore = totalScore;
    into.userExamScore = userExamScore;
    into.score = score;
    into.paper->showResult = paperShowResult;
    into.paper->passed = paperPassed;
    into.paper->credit = paperCredit;
    into.paper->score = paperScore;
  }
};

EmsProcessViewController::EmsProcessViewController() = default;
EmsProcessViewController::EmsProcessViewController(std::string nibName) : BaseViewController(std::move(nibName)) {}

// Stops the repeating timer so it does not keep firing after the screen is gone.
EmsProcessViewController::~EmsProcessViewController() {
  if (leftTimeTimer) leftTimeTimer->invalidate();
}

std::string EmsProcessViewController::leftTimeText(unsigned seconds) {
  return pf::format("剩余时间：%@", CommonUtil::timeStringFromTimeInterval(seconds));
}

void EmsProcessViewController::initService() {
  auto delegate = sharedAs<ServiceDelegate>();
  // Both services share this controller as their delegate.
  commonService = std::make_shared<CommonService>(delegate);
  examService = std::make_shared<ExamService>(delegate);
}

void EmsProcessViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  // Before the question table listens: the table then sees the room it is left.
  keyboardRoom_ = std::make_unique<KeyboardRoom>(view());
  installQuestionView();
  showAllQuesViewController = std::make_shared<EmsShowAllQuesViewController>();
  std::weak_ptr<EmsProcessViewController> weak = sharedAs<EmsProcessViewController>();
  // The observer captures a weak pointer, so it does not keep the screen alive.
  backgroundObservation_ = pf::NotificationCenter::defaultCenter().addObserver(
      pf::Application::kDidEnterBackgroundNotification, nullptr, [weak](const pf::Notification&) {
        if (auto self = weak.lock()) self->keepAnswers();
      });
  initViewValues();
  // initViewValues runs first because it resets the question index to 0.
  showCurrentQuestion();
}

void EmsProcessViewController::installQuestionView() {
  questionViewController = std::make_shared<EmsQuestionViewController>();
  // The question table presents zoomed pictures over this screen.
  questionViewController->parentController = sharedAs<pf::ViewController>();
  std::weak_ptr<EmsProcessViewController> weak = sharedAs<EmsProcessViewController>();
  // Activity in the question table resets the idle count.
  questionViewController->onActivity = [weak] {
    if (auto self = weak.lock()) self->resetIdleTime();
  };
  CmnEmbeddedChild::embed(*this, questionViewController, questionContainer.lock());
}

void EmsProcessViewController::initViewValues() {
  if (auto label = examNameLabel.lock()) label->setText(exam ? exam->examName.value_or("") : "");
  const int minutes = exam ? exam->maxCostTime : 0;
  // 90 minutes gives 5400 seconds. Zero or a negative limit gives 0, and then the first tick
  // forces submission unless the idle limit fires first.
  setLeftTimeInSeconds(minutes > 0 ? static_cast<unsigned>(minutes) * 60 : 0);
  currQuesIndex_ = 0;
  // The old timer stops before a new one is scheduled, so a repeated call never leaves two timers
  // counting.
  stopTimer();
  // Review mode gets Viewing and returns below without scheduling a timer.
  state_ = viewAnswerMode ? State::Viewing : State::Taking;
  if (viewAnswerMode) return;
  std::weak_ptr<EmsProcessViewController> weak = sharedAs<EmsProcessViewController>();
  leftTimeTimer = pf::Timer::scheduled(kTickInterval, true, [weak](pf::Timer&) {
    if (auto self = weak.lock()) self->onTimerFired();
  });
}

void EmsProcessViewController::stopTimer() {
  if (leftTimeTimer) leftTimeTimer->invalidate();
  leftTimeTimer.reset();
}

void EmsProcessViewController::setLeftTimeInSeconds(unsigned seconds) {
  leftTimeInSeconds_ = seconds;
  const std::string text = leftTimeText(seconds);
  if (auto label = leftTimeLabel.lock()) label->setText(text);
  // The sheet's label is updated only while the sheet is presented.
  if (showAllQuesViewController && presentedViewController() == showAllQuesViewController) {
    if (auto label = showAllQuesViewController->leftTimeLabel.lock()) label->setText(text);
  }
}

size_t EmsProcessViewController::questionCount() const {
  return exam && exam->paper ? exam->paper->questions.size() : 0;
}

std::shared_ptr<EmsQuestion> EmsProcessViewController::currentQuestion() const {
  // An index past the last question gives null.
  return currQuesIndex_ < questionCount() ? exam->paper->questions[currQuesIndex_] : nullptr;
}

void EmsProcessViewController::showQuestionWithQuesIndex(unsigned index) {
  if (index >= questionCount()) return;
  currQuesIndex_ = index;
  showCurrentQuestion();
}

void EmsProcessViewController::showCurrentQuestion() {
  // Showing a question counts as activity.
  resetIdleTime();
  const size_t n = questionCount();
  const unsigned i = currQuesIndex_;
  if (auto button = lastQuesBtn.lock()) button->setHidden(i == 0);
  if (auto button = nextQuesBtn.lock()) {
    // With 5 questions and index 4, the title becomes the submit title. In review the button is
    // hidden there instead, since review never submits.
    if (viewAnswerMode) button->setHidden(i + 1 >= n);
    // nextBtnClick tells next from submit by this title.
    button->setTitle(i + 1 < n ? kNextTitle : kSubmitTitle, pf::Control::kNormal);
  }
  const auto question = currentQuestion();
  if (!question) return;
  questionViewController->setQuestion(question);
  questionViewController->readonly = viewAnswerMode;
  // In review, the time label shows whether this question was passed.
  if (viewAnswerMode) showVerdict(*question);
  if (auto button = quesTypeBtn.lock())
    button->setTitle(resourceText(question->type.value_or(""), kQuestionTypeDictionary), pf::Control::kNormal);
  if (auto label = examProcessLabel.lock())
    label->setText(pf::format("考试进度：%d/%d", static_cast<int>(i + 1), static_cast<int>(n)));
  questionViewController->refreshData();
}

void EmsProcessViewController::showVerdict(const EmsQuestion& question) {
  auto label = leftTimeLabel.lock();
  if (!label) return;
  // The font scales with screen width: 22 points at 320 wide, about 25.8 at 375.
  label->setFont(pf::Font::systemFont(pf::Screen::mainScreen().bounds().width() / 320 * 22));
  label->setText(question.passed ? "正确" : "错误");
  label->setTextColor(question.passed ? pf::Color::green() : pf::Color::red());
}

std::string EmsProcessViewController::resourceText(const std::string& key, const std::string& dictionary) {
  const auto resources = commonService ? commonService->resources() : nullptr;
  // Without resources the text is empty, for example an empty question-type title.
  if (!resources) return "";
  const pf::Value value = resources->valueForResourceKey(key, dictionary);
  return value.string() ? *value.string() : "";
}

void EmsProcessViewController::lastBtnClick() {
  // Moving is blocked while the confirmation waits or the paper is being sent.
  if (state_ != State::Taking && state_ != State::Failed && state_ != State::Viewing) return;
  if (currQuesIndex_ == 0) return;
  // Ends the edit and saves before the index changes, so typed text stays with the question being
  // left.
  keepAnswers();
  --currQuesIndex_;
  showCurrentQuestion();
}

void EmsProcessViewController::nextBtnClick(const pf::ObjectPtr& sender) {
  if (state_ != State::Taking && state_ != State::Failed && state_ != State::Viewing) return;
  auto button = std::dynamic_pointer_cast<pf::Button>(sender);
  // A sender that is not a button falls back to the next button's current title.
  if (!button) button = nextQuesBtn.lock();
  if (button && button->currentTitle() == kNextTitle) {
    if (currQuesIndex_ + 1 >= questionCount()) return;
    keepAnswers();
    ++currQuesIndex_;
    showCurrentQuestion();
    return;
  }
  // The submit title never submits in review.
  if (state_ != State::Viewing) confirmSubmission();
}

void EmsProcessViewController::backBtnClick() {
  // Leaving is blocked while the confirmation waits or the paper is being sent.
  if (state_ == State::Confirming || state_ == State::Submitting) return;
  if (state_ == State::Taking || state_ == State::Failed) {
    stopTimer();
    keepAnswers();
  }
  if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void EmsProcessViewController::viewAllBtnClick() {
  // At most one presented screen at a time.
  if (state_ == State::Confirming || state_ == State::Submitting || presentedViewController()) return;
  resetIdleTime();
  auto sheet = showAllQuesViewController;
  sheet->exam = exam;
  sheet->questions = exam && exam->paper ? exam->paper->questions : std::vector<std::shared_ptr<EmsQuestion>>{};
  sheet->viewAnswerMode = viewAnswerMode;
  sheet->processViewController = sharedAs<EmsProcessViewController>();
  sheet->setModalTransitionStyle(pf::ViewController::ModalTransitionStyle::PartialCurl);
  presentViewController(sheet, true);
  // The sheet's time shows at once, without waiting for the next tick.
  if (!viewAnswerMode)
    if (auto label = sheet->leftTimeLabel.lock()) label->setText(leftTimeText(leftTimeInSeconds_));
}

void EmsProcessViewController::touchesBegan(const pf::TouchSet&, const pf::Event*) { resetIdleTime(); }

// The idle count is the number of ticks since the last activity.
void EmsProcessViewController::resetIdleTime() { idleTimeInSeconds_ = 0; }

void EmsProcessViewController::keepAnswers() {
  // Saves only while answers can still change. It stays open in Confirming so the background
  // observer still saves then.
  if ((state_ != State::Taking && state_ != State::Failed && state_ != State::Confirming) || !exam) return;
  // Ending the edit stores the typed text into its question before the save.
  if (isViewLoaded()) view()->endEditing(true);
  examService->saveUserAnswerWithExam(exam);
}

void EmsProcessViewController::onTimerFired() {
  // Time keeps running while the confirmation waits, so a limit can force submission then.
  if (state_ != State::Taking && state_ != State::Confirming) return;
  auto label = leftTimeLabel.lock();
  // The colour is set once, when the remaining time first drops to the red threshold.
  if (label && leftTimeInSeconds_ <= kRedFromSeconds && label->textColor() != pf::Color::red())
    label->setTextColor(pf::Color::red());
  // From the blink threshold down, each tick fades the label out and back in.
  if (leftTimeInSeconds_ <= kBlinkFromSeconds) flickLeftTimeLabel();
  const int maxIdle = exam ? exam->maxIdleTime : 0;
  // The idle limit is checked before the time limit, and 0 turns it off. With 300, the tick that
  // finds 300 idle ticks submits.
  if (maxIdle > 0 && idleTimeInSeconds_ >= static_cast<unsigned>(maxIdle))
    return forceSubmission(pf::format(kIdleMessage, maxIdle));
  // With 1 second left, this tick sets 0, and the next tick submits.
  if (leftTimeInSeconds_ == 0) return forceSubmission(kTimeUpMessage);
  setLeftTimeInSeconds(leftTimeInSeconds_ - 1);
  ++idleTimeInSeconds_;
}

void EmsProcessViewController::flickLeftTimeLabel() {
  auto label = leftTimeLabel.lock();
  if (!label) return;
  std::weak_ptr<pf::Label> weak = label;
  // The fade-out holds the label strongly; the completion holds it weakly, so a label already
  // released is not faded back in.
  pf::View::animateWithDuration(
      0.5, 0, pf::View::kAnimationCurveEaseIn, [label] { label->setAlpha(0); },
      [weak](bool) {
        auto shown = weak.lock();
        if (!shown) return;
        pf::View::animateWithDuration(0.5, 0, pf::View::kAnimationCurveEaseOut, [shown] { shown->setAlpha(1); });
      });
}

// A limit reached while the confirmation waits takes over: the confirmation and the sheet go, and
// the paper is sent once, by this path.
void EmsProcessViewController::forceSubmission(const std::string& message) {
  // Marks the paper as submitted by a limit, not by the learner.
  if (exam && exam->paper) exam->paper->forceSubmitted = true;
  stopTimer();
  state_ = State::Submitting;
  // Dismissing the confirmation makes its showModal return, and confirmSubmission then sees
  // Submitting and sends nothing.
  dismissSheetAndConfirmation();
  // showModal waits for the tap, so the paper is sent after the message is dismissed.
  AlertViewKivExtension::showModal(AlertViewKivExtension::initWithMsg(message, 1, {}));
  submitPaper();
}

void EmsProcessViewController::dismissSheetAndConfirmation() {
  // exchange clears the stored alert; index -1 matches no button.
  if (auto alert = std::exchange(confirmAlert_, nullptr); alert && alert->isVisible())
    alert->dismissWithClickedButtonIndex(-1, false);
  if (presentedViewController()) dismissViewControllerAnimated(false);
}

void EmsProcessViewController::confirmSubmission() {
  if (state_ != State::Taking && state_ != State::Failed) return;
  // The typing ends with the tap: keys pressed while the confirmation waits edit nothing behind it.
  if (isViewLoaded()) view()->endEditing(true);
  // Kept so a cancelled confirmation returns to Taking or Failed.
  const State before = state_;
  state_ = State::Confirming;
  confirmAlert_ = AlertViewKivExtension::initWithMsg(kConfirmMessage, 2, {});
  const long button = AlertViewKivExtension::showModal(confirmAlert_);
  // Cleared once answered, so a later forced submission finds no alert to dismiss.
  confirmAlert_.reset();
  // A forced submission took over while the confirmation waited: this late answer sends nothing.
  if (state_ != State::Confirming) return;
  state_ = before;
  if (button == kConfirmButton) submitPaper();
}

void EmsProcessViewController::submitPaper() {
  // Also stops a second send once Submitting has ended in Done.
  if (state_ == State::Done || state_ == State::Viewing || !exam || !exam->paper) return;
  state_ = State::Submitting;
  stopTimer();
  if (isViewLoaded()) view()->endEditing(true);
  // Submit time and state are set before the snapshot and are not part of Marking, so they stay on
  // the paper after a refusal.
  exam->paper->submitTime = pf::Date::now();
  exam->paper->submitState = "SUBMIT";
  const Marking before = Marking::of(*exam);
  pf::ErrorPtr failure;
  const auto result = examService->submitPaperForExam(*exam, &failure);
  // No result, or a result without a code, counts as a failure.
  const std::string code = result && result->resultCode ? *result->resultCode : ExamSubmitResult::kFail;
  // Every code other than success undoes the marking, including refusals that are not failures.
  if (code != ExamSubmitResult::kSuccess) before.restore(*exam);
  // Only a failure allows another try; any other refusal ends in Done.
  state_ = code == ExamSubmitResult::kFail ? State::Failed : State::Done;
  if (state_ == State::Failed) {
    // Kept on the device too: the retry, or the sign-in an expired session leads to, finds them.
    keepAnswers();
    // A handled session error ends here, with no message and nothing further.
    if (failure && handleSessionError(failure)) return;
  }
  AlertViewKivExtension::showModal(AlertViewKivExtension::initWithMsg(submissionMessage(code, failure), 1, {}));
  finishSubmission(code, result);
}

// A failed call says its cause, in the one message the submission shows; the server's own answer
// says what the resources give for its code.
std::string EmsProcessViewController::submissionMessage(const std::string& code, const pf::ErrorPtr& failure) {
  const auto info = failure ? OpenError::firstOrDefaultErrorInfo(*failure) : nullptr;
  // With no cause, the message is the resources' text for the code, such as the text for a
  // failure.
  if (!info || !info->cause || info->cause->empty()) return resourceText(code, kSubmitResultDictionary);
  return pf::format(kSubmitFailedFormat, *info->cause);
}

void EmsProcessViewController::finishSubmission(const std::string& code, const std::shared_ptr<ExamSubmitResult>& result) {
  auto navigation = navigationController();
  // A failure stays on this screen so the paper can be sent again.
  if (code == ExamSubmitResult::kFail || !navigation) return;
  if (code == ExamSubmitResult::kSuccess) {
    auto screen = std::dynamic_pointer_cast<EmsSubmitResultViewController>(
        ViewUtil::viewControllerFromNibOfClass(EmsSubmitResultViewController::kClassName));
    screen->submitResult = result;
    screen->exam = exam;
    navigation->pushViewController(screen, true);
    return;
  }
  // Other refusals refresh the list root, when the root is the exam module, and return to it.
  if (auto root = std::dynamic_pointer_cast<EmsAllViewController>(navigation->viewControllers().front()))
    root->refreshAllData();
  navigation->popToRootViewControllerAnimated(true);
}

}  // namespace app
