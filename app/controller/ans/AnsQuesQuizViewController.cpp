/*
 * Runs the screen for asking a question. viewDidLoad builds the service, makes the controller the
 * delegate of both text areas and puts a result HUD on the key window. Each text edit is cut to
 * kWordMax UTF-16 units, and edits to the question area update the counter. distributeQues checks
 * the topic and then the title, sends the question through addQuestion and shows the result. It
 * then leaves through leftBtnPressed, which refreshes the list in bVC before the base class goes
 * back. isInDistributing stays true once a publish has been sent, so later taps do nothing.
 */
#include "app/controller/ans/AnsQuesQuizViewController.h"

#include "app/controller/ans/AnsBaseTableViewController.h"
#include "app/controller/ans/AnsQuesQuizViewControllerDelegate.h"
#include "app/model/ans/QaQuestion.h"
#include "app/service/ans/AnsService.h"
#include "app/util/ViewUtil.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Utf16.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/AlertView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/Window.h"

namespace app {

AnsQuesQuizViewController::AnsQuesQuizViewController() = default;
AnsQuesQuizViewController::AnsQuesQuizViewController(std::string nibName) : BaseViewController(std::move(nibName)) {}

AnsQuesQuizViewController::~AnsQuesQuizViewController() {
  // A result still showing leaves the window by itself once hidden; an unused one goes with the screen.
  if (resultHUD && !resultHUD->isShowing()) resultHUD->removeFromSuperview();
}

// The result HUD exists only if a key window was found here, which is why each later use checks
// resultHUD first. The counter starts at kWordMax, so the label reads "140".
void AnsQuesQuizViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  auto self = sharedAs<AnsQuesQuizViewController>();
  ansServer = std::make_shared<AnsService>(std::weak_ptr<ServiceDelegate>(self));
  // An area whose view has already gone (an expired weak pointer) is skipped.
  for (const auto& area : {questionView.lock(), topicView.lock()})
    if (area) area->setDelegate(std::weak_ptr<pf::TextViewDelegate>(self));
  setHidesBottomBarWhenPushed(true);
  question = std::make_shared<QaQuestion>();
  if (auto window = ViewUtil::getKeyWindow()) {
    resultHUD = ProgressHUD::initWithWindow(window);
    window->addSubview(resultHUD);
    resultHUD->setMode(ProgressHUD::kCustomView);
    resultHUD->setRemoveFromSuperViewOnHide(true);
  }
  wordMaxQty = kWordMax;
  setWordLeftQty(kWordMax);
  isInDistributing = false;
}

void AnsQuesQuizViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  if (auto area = topicView.lock()) area->setText(topicName);
}

void AnsQuesQuizViewController::viewDidAppear(bool animated) {
  BaseViewController::viewDidAppear(animated);
  takeCaret(questionView.lock());
}

// textViewDidChange cuts the text before this is called, so left stays between 0 and 140. For
// example, 12 units typed gives 140 - 12 = 128.
void AnsQuesQuizViewController::setWordLeftQty(int left) {
  wordLeftQty_ = left;
  if (auto label = inputQtyLabel.lock()) label->setText(pf::format("%d", left));
}

bool AnsQuesQuizViewController::shouldBeSharedToWB() const {
  auto share = tranSelectedBtn.lock();
  return share && share->isSelected();
}

// kLoadRefresh makes the list start its paging again rather than append, and this happens before
// the base class closes the screen.
void AnsQuesQuizViewController::leftBtnPressed() {
  if (auto list = bVC.lock()) {
    list->loadType = AnsBaseTableViewController::kLoadRefresh;
    list->refreshData();
  }
  BaseViewController::leftBtnPressed();
}

void AnsQuesQuizViewController::onError(const pf::ErrorPtr& error, const std::string& requestUri) {
  // The error comes a turn after the publish that failed: its failure prompt stays for its time.
  const bool failureShown = resultHUD && resultHUD->isShowing() && resultHUD->labelText() == kPublishFailedMessage;
  // Any other showing state, such as the success prompt, is hidden before the base class handles
  // the error.
  if (resultHUD && !failureShown) resultHUD->hide(true);
  BaseViewController::onError(error, requestUri);
}

void AnsQuesQuizViewController::hudWasHidden(ProgressHUD& hud) {
  // Only the result's own hiding takes it off the window; a length warning hiding leaves it ready.
  if (&hud != resultHUD.get()) return;
  // If remove-on-hide has already taken the HUD off, its superview is empty and nothing more is
  // done.
  if (resultHUD->superview() && resultHUD->superview() == ViewUtil::getKeyWindow()) resultHUD->removeFromSuperview();
}

// This runs for both areas. The warning HUD has this controller as its delegate, and hudWasHidden
// ignores it by comparing identities.
void AnsQuesQuizViewController::textViewDidChange(pf::TextView& textView) {
  wordMaxQty = kWordMax;
  const std::string text = textView.text();
  // Length is counted in UTF-16 units. A text of 141 units is cut to its first 140, and the
  // warning shows and then hides after 0.8 s.
  if (pf::utf16::length(text) > static_cast<size_t>(kWordMax)) {
    textView.setText(pf::utf16::prefix(text, kWordMax));
    auto warning = ProgressHUD::initWithView(view());
    view()->addSubview(warning);
    warning->setMode(ProgressHUD::kCustomView);
    warning->setDelegate(sharedAs<ProgressHUDDelegate>());
    warning->setLabelText(pf::format(kMaxWordsMessage, kWordMax));
    warning->setRemoveFromSuperViewOnHide(true);
    warning->show(true);
    warning->hide(true, 0.8);
  }
  // The text is read again after cutting, and only the question area drives the counter.
  if (&textView == questionView.lock().get())
    setWordLeftQty(kWordMax - static_cast<int>(pf::utf16::length(textView.text())));
}

void AnsQuesQuizViewController::distributeQues(const pf::ObjectPtr&) {
  if (isInDistributing) return;
  isInDistributing = true;
  auto topics = topicView.lock();
  const std::string topicText = topics ? topics->text() : "";
  // The topic is checked before the title. On failure the flag is cleared so that the user can try
  // again.
  if (!ansServer->checkTopicLegalWithTopicName(topicText)) {
    isInDistributing = false;
    return;
  }
  auto asked = questionView.lock();
  const std::string title = asked ? asked->text() : "";
  // Only an empty string is refused here; the title is not trimmed.
  if (title.empty()) {
    auto alert = std::make_shared<pf::AlertView>(AnsService::kAlertTitle, kEmptyQuestionMessage,
                                                 std::weak_ptr<pf::AlertViewDelegate>(), AnsService::kAlertButton);
    alert->show();
    isInDistributing = false;
    return;
  }
  question->title = title;
  const std::string rebuilt = ansServer->reBuiltTopicNameOfTopicName(topicText);
  // An empty rebuilt name leaves any earlier topicName on the question as it was.
  if (!rebuilt.empty()) question->topicName = rebuilt;
  // Keep the question asked when the server answers none.
  if (auto answered = ansServer->addQuestion(question)) question = answered;
  // Success means the kept question carries a non-empty questionId. If the server returned
  // nothing, the question without an id produces the failure prompt.
  const bool published = question->questionId && !question->questionId->empty();
  requestResultPrompt = published ? kPublishedMessage : kPublishFailedMessage;
  if (resultHUD) {
    resultHUD->setLabelText(requestResultPrompt);
    resultHUD->show(true);
    resultHUD->hide(true, kResultSeconds);
  }
  if (published) {
    // The delegate is told and sharing is tried only after a successful publish.
    if (auto listener = delegate.lock()) listener->resetNumber();
    if (shouldBeSharedToWB()) ansServer->shareQuestionWithQuestionId(question->questionId, question->title);
  }
  // This is reached on both outcomes, so a failed publish also closes the screen and refreshes the
  // list.
  leftBtnPressed();
}

// wordMaxQty is always kWordMax here, because textViewDidChange resets it. The counter is set
// directly rather than left to a text-change callback.
void AnsQuesQuizViewController::wordClear(const pf::ObjectPtr&) {
  auto clear = wordClearBtn.lock();
  auto companion = wordClearBtnb.lock();
  if (clear && companion) clear->setHighlighted(companion->isHighlighted());
  setWordLeftQty(wordMaxQty);
  if (auto area = questionView.lock()) area->setText(std::nullopt);
}

void AnsQuesQuizViewController::selectBtnClick(const pf::ObjectPtr&) {
  // Flips the switch that shouldBeSharedToWB reads at publish time.
  if (auto share = tranSelectedBtn.lock()) share->setSelected(!share->isSelected());
}

}  // namespace app
