/*
 * Builds and runs the question detail screen. On load it embeds the content list as a child above
 * a bottom tab bar, adds two progress HUDs, and puts a hidden question editor on the key window
 * that reports to the list. A tab choice either toggles collect or opens a fresh AnsDistributeView
 * editor for answering or sharing, and the editor's left button sends the text through AnsService.
 * The list calls back through editAnswer and didPressLink. The overlays are removed from the
 * window when the screen is popped or destroyed.
 */
#include "app/controller/ans/AnsQuesDetailViewController.h"

#include <algorithm>

#include "app/controller/ans/AnsDistributeView.h"
#include "app/controller/ans/AnsModifyView.h"
#include "app/controller/ans/AnsQuesDetailContentViewController.h"
#include "app/controller/ans/AnsTabBar.h"
#include "app/controller/ans/AnsTopicDetailViewController.h"
#include "app/model/ans/Answer.h"
#include "app/model/ans/QaQuestion.h"
#include "app/service/ans/AnsService.h"
#include "app/util/ViewUtil.h"
#include "platform/ui/application/Application.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/TableView.h"
#include "platform/ui/views/Window.h"

namespace app {

namespace {

// Copies the answer field by field so the edit can be sent without touching the listed answer; any
// field not named here stays at its default in the copy.
std::shared_ptr<Answer> ansDetailAnswerCopy(const Answer& answer) {
  auto copy = std::make_shared<Answer>();
  copy->answerId = answer.answerId;
  copy->content = answer.content;
  copy->questionId = answer.questionId;
  copy->agreeCount = answer.agreeCount;
  copy->ip = answer.ip;
  copy->isOfficial = answer.isOfficial;
  copy->isAgree = answer.isAgree;
  copy->countQuestion = answer.countQuestion;
  copy->countAnswer = answer.countAnswer;
  copy->answerTime = answer.answerTime;
  copy->userId = answer.userId;
  copy->operationType = answer.operationType;
  copy->user = answer.user;
  return copy;
}

}  // namespace

AnsQuesDetailViewController::AnsQuesDetailViewController() = default;
AnsQuesDetailViewController::AnsQuesDetailViewController(std::string nibName)
    : BaseViewController(std::move(nibName)) {}

// Both editors sit on the key window, not in this view, so they would stay on screen if the
// destructor left them there.
AnsQuesDetailViewController::~AnsQuesDetailViewController() { removeOverlays(); }

void AnsQuesDetailViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  auto self = sharedAs<AnsQuesDetailViewController>();
  ansService = std::make_shared<AnsService>(std::weak_ptr<ServiceDelegate>(self));
  const pf::Rect screen = pf::Screen::mainScreen().bounds();
  // For example, a 568-high screen with a 20-high status bar gives 568 - 56 - 44 - 20 = 448; the
  // list fills 0 to 448 and the bar sits just below it.
  const double barY = screen.height() - kBarHeight - 44 - pf::Application::sharedApplication().statusBarFrame().height();

  qesDVC = std::dynamic_pointer_cast<AnsQuesDetailContentViewController>(
      ViewUtil::viewControllerFromNibOfClass(AnsQuesDetailContentViewController::kClassName));
  qesDVC->question = question;
  // The list reports link taps and answer edits back to this screen through this pointer.
  qesDVC->linkDelegate = self;
  addChildViewController(qesDVC);
  qesDVC->view()->setFrame(pf::Rect(0, 0, screen.width(), barY));
  view()->addSubview(qesDVC->view());

  ansTabBar = ViewUtil::view<AnsTabBar>();
  ansTabBar->setFrame(pf::Rect(0, barY, screen.width(), kBarHeight));
  ansTabBar->delegete = std::weak_ptr<AnsTabBarDelegate>(self);
  ansTabBar->setAutoresizingMask(pf::View::kFlexibleWidth | pf::View::kFlexibleTopMargin);
  view()->addSubview(ansTabBar);

  progressHUD = ProgressHUD::initWithView(view());
  view()->addSubview(progressHUD);
  resultHUD = ProgressHUD::initWithView(view());
  view()->addSubview(resultHUD);
  resultHUD->setMode(ProgressHUD::kCustomView);

  // This question editor's buttons report to the list, not to this screen. Unlike disV, it is made
  // once per screen.
  auto editor = ViewUtil::view<AnsModifyView>();
  editor->delegate = std::weak_ptr<AnsDisTributeViewDelegate>(qesDVC);
  if (auto window = ViewUtil::getKeyWindow()) {
    editor->setFrame(window->frame());
    window->addSubview(editor);
  }
  editor->setHidden(true);
  qesDVC->modifyView = editor;
}

void AnsQuesDetailViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // Asked again on every appearance, so the collect title is current when returning from a pushed
  // topic screen.
  questionIsCollected = checkQuestionIsCollected();
}

void AnsQuesDetailViewController::viewDidDisappear(bool animated) {
  BaseViewController::viewDidDisappear(animated);
  // Popped: nothing of the screen stays on the window.
  auto navigation = navigationController();
  // This also fires when a topic screen is pushed over this one; only when this controller has
  // left the navigation stack are the overlays removed.
  const bool stacked = navigation && std::any_of(navigation->viewControllers().begin(), navigation->viewControllers().end(),
                                                 [this](const auto& controller) { return controller.get() == this; });
  if (!stacked) removeOverlays();
}

void AnsQuesDetailViewController::removeOverlays() {
  closeEditor();
  if (qesDVC && qesDVC->modifyView) qesDVC->modifyView->removeFromSuperview();
}

void AnsQuesDetailViewController::onError(const pf::ErrorPtr& error, const std::string& requestUri) {
  // The error comes a turn after the call that failed: its own failure prompt stays for its time.
  if (resultHUD && !showsFailurePrompt()) resultHUD->hide(true);
  BaseViewController::onError(error, requestUri);
}

bool AnsQuesDetailViewController::showsFailurePrompt() const {
  if (!resultHUD || !resultHUD->isShowing()) return false;
  const std::string shown = resultHUD->labelText().value_or("");
  return shown == kShareFailed || shown == kCollectFailed || shown == kUncollectFailed;
}

void AnsQuesDetailViewController::makeEditor() {
  closeEditor();
  disV = ViewUtil::view<AnsDistributeView>();
  disV->delegate = sharedAs<AnsQuesDetailViewController>();
  disV->setHidden(true);
  if (auto window = ViewUtil::getKeyWindow()) {
    disV->setFrame(window->frame());
    window->addSubview(disV);
  }
}

void AnsQuesDetailViewController::closeEditor() {
  // The tab selection is cleared even when no editor exists. disV stays set after closing, so
  // editorText still returns the closed editor's text.
  if (ansTabBar) ansTabBar->clearSelection();
  if (!disV) return;
  disV->setHidden(true);
  disV->removeFromSuperview();
}

std::optional<std::string> AnsQuesDetailViewController::editorText() const {
  return disV ? disV->content() : std::nullopt;
}

void AnsQuesDetailViewController::showResult(const std::optional<std::string>& text, double seconds) {
  if (!resultHUD) return;
  resultHUD->setLabelText(text);
  resultHUD->show(true);
  resultHUD->hide(true, seconds);
}

void AnsQuesDetailViewController::ansTabBarDidSelectedItemAtIndex(int index) {
  if (!question) return;
  // Only the answer item is refused when the service already records an answer; a 0.5 s prompt is
  // shown and no editor is made.
  if (index == kAnswerItem && ansService->answerStatusOfQuestion(question->questionId)) {
    showResult(kAlreadyAnswered, 0.5);
    if (ansTabBar) ansTabBar->clearSelection();
    return;
  }
  if (index == kCollectItem) {
    collectQuestion();
    return;
  }
  // Any index other than the three items is ignored.
  if (index != kAnswerItem && index != kShareItem) return;
  makeEditor();
  // Sharing starts with the question title prefilled, while answering starts empty; the content
  // limit is 400 for an answer and 140 for a share.
  disV->setContent(index == kShareItem ? question->title : std::nullopt);
  disV->setHidden(false);
  disV->setTopTitleHidden(true);
  if (auto label = disV->topTitleLabel.lock()) label->setHidden(true);
  selectedItemIndex = index;
  disV->setLeftItemTittle(index == kAnswerItem ? kSaveTitle : kShareTitle);
  disV->setContentLimitedSize(index == kAnswerItem ? 400 : 140);
  disV->viewType = index == kAnswerItem ? AnsDistributeView::kAnswer : AnsDistributeView::kShare;
  disV->takeCaret();
}

void AnsQuesDetailViewController::selectedLeftBtnItem() {
  if (!disV) return;
  // The edit case is tested first by viewType because selectedItemIndex keeps the last tab choice
  // and would otherwise send an edit down the answer or share path.
  if (disV->viewType == AnsDistributeView::kEditAnswer) {
    const auto text = editorText();
    auto editing = editingAnswer.lock();
    // Empty text, or an answer no longer alive, sends nothing; the editor just closes.
    if (text && !text->empty() && editing) {
      // Sent as a copy: the listed answer changes only once the server took the edit.
      auto edited = ansDetailAnswerCopy(*editing);
      edited->content = text;
      // Held here: editingAnswer is weak and the server's answer is owned by nobody else yet.
      std::shared_ptr<Answer> updated = ansService->updateAnswer(edited);
      // If the server returns null, editingAnswer becomes empty and the list is left as it was.
      editingAnswer = updated;
      if (updated && qesDVC) {
        auto& answers = qesDVC->answerList;
        // Only the first listed answer with the same answerId is replaced.
        for (auto& listed : answers)
          if (listed && listed->answerId == updated->answerId) {
            listed = updated;
            break;
          }
        qesDVC->refreshData();
        qesDVC->tableView()->reloadData();
      }
    }
    closeEditor();
    return;
  }
  if (selectedItemIndex == kAnswerItem && disV->viewType == AnsDistributeView::kAnswer) {
    addAnswer();
    // addAnswer clears requestResultPrompt first, so an empty or refused answer shows no prompt
    // here rather than an old one.
    if (requestResultPrompt) showResult(requestResultPrompt, 0.8);
  } else if (selectedItemIndex == kShareItem) {
    // The return skips closeEditor, so an empty share keeps the editor open while the 0.8 s prompt
    // shows.
    if (!checkShareCommentLegal()) {
      progressHUD->setLabelText(kEmptyShare);
      progressHUD->show(true);
      progressHUD->hide(true, 0.8);
      return;
    }
    shareToMB();
    // shareToMB always sets either the success prompt or the failure prompt.
    showResult(requestResultPrompt, 0.8);
  }
  progressHUD->hide(true);
}

void AnsQuesDetailViewController::selectedRightBtnItem() {
  // Cancel clears the text before closing.
  if (disV) disV->setContent(std::nullopt);
  closeEditor();
}

bool AnsQuesDetailViewController::checkShareCommentLegal() {
  const auto text = editorText();
  return text && !text->empty();
}

void AnsQuesDetailViewController::addAnswer() {
  const auto text = editorText();
  closeEditor();
  requestResultPrompt = std::nullopt;
  // With no text or no question nothing is sent and the prompt stays cleared.
  if (!text || text->empty() || !question) return;
  auto answer = std::make_shared<Answer>();
  answer->content = text;
  answer->questionId = question->questionId;
  answer->operationType = Answer::kOperationAdd;
  if (!ansService->addAnswer(answer)) return;
  requestResultPrompt = kAnswerAdded;
  // The count is raised locally so the count row shows the new number when the table reloads.
  ++question->answerCount;
  if (qesDVC) {
    qesDVC->refreshData();
    qesDVC->tableView()->reloadData();
  }
}

void AnsQuesDetailViewController::shareToMB() {
  const auto text = editorText();
  closeEditor();
  // A missing question counts as a failed share.
  const bool shared = question && ansService->shareQuestionWithQuestionId(question->questionId, text);
  requestResultPrompt = shared ? kShared : kShareFailed;
}

void AnsQuesDetailViewController::collectQuestion() {
  if (!question) return;
  std::string prompt;
  // On failure the state is left unchanged. For example, if the question is collected and the
  // cancel fails, questionIsCollected stays true and the prompt is kUncollectFailed.
  if (questionIsCollected) {
    const bool ok = ansService->cancelCollect(question->questionId);
    questionIsCollected = !ok;
    prompt = ok ? kUncollected : kUncollectFailed;
  } else {
    const bool ok = ansService->collect(question->questionId);
    questionIsCollected = ok;
    prompt = ok ? kCollected : kCollectFailed;
  }
  requestResultPrompt = prompt;
  showResult(prompt, 0.8);
  // The result is discarded; the call only resets the tab bar title from what the service reports.
  checkQuestionIsCollected();
  if (ansTabBar) ansTabBar->clearSelection();
}

bool AnsQuesDetailViewController::checkQuestionIsCollected() {
  // A null question or service counts as not collected, so the bar offers collecting.
  const bool collected = question && ansService && ansService->isFavoriteQuestion(question->questionId);
  if (ansTabBar) ansTabBar->setItemTitle(collected ? kUncollectTitle : kCollectTitle, kCollectItem);
  return collected;
}

void AnsQuesDetailViewController::editAnswer(const std::shared_ptr<Answer>& answer) {
  if (!answer) return;
  makeEditor();
  disV->setContentLimitedSize(400);
  editingAnswer = answer;
  // Marks the listed answer itself as a modification before any save; the copy sent on save
  // carries this type.
  answer->operationType = Answer::kOperationModify;
  disV->setHidden(false);
  disV->setTopTitle(kEditAnswerTitle);
  disV->setLeftItemTittle(kSaveTitle);
  disV->viewType = AnsDistributeView::kEditAnswer;
  // The editor opens with the answer's current text, under the edit title.
  disV->setContent(answer->content);
  disV->takeCaret();
}

void AnsQuesDetailViewController::didPressLink(const std::shared_ptr<QuestionTopic>& topic) {
  auto navigation = navigationController();
  // A null topic, meaning the server knows no topic of that name, pushes nothing.
  if (!topic || !navigation) return;
  auto detail = std::dynamic_pointer_cast<AnsTopicDetailViewController>(
      ViewUtil::viewControllerFromNibOfClass(AnsTopicDetailViewController::kClassName));
  if (!detail) return;
  detail->topic = topic;
  navigation->pushViewController(detail, true);
}

void AnsQuesDetailViewController::goback() {
  // Once popped, viewDidDisappear finds the screen off the stack and removes the overlays.
  if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

}  // namespace app
