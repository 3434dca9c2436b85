/*
 * Drives the editor for a comment or a reply. viewDidLoad wires the text view, the clear button,
 * the "发表" bar item and the keyboard observers, and viewWillAppear loads the draft stored under
 * draftKey into the field. distribute checks the text, cuts it to kMaxLength UTF-16 units and
 * posts it off the main thread through a WorkHop, which also writes the draft there. The
 * main-thread half calls endPost, and showResult then shows a HUD. When the HUD hides,
 * leftBtnPressed hands the posted reply to commentDelegate and pops the editor. posting_ refuses a
 * second post while one runs, and leaving_ refuses any post once the result is showing.
 */
#include "app/controller/cms/detail/CmsCommentReplyViewController.h"

#include "app/controller/cmn/CmnNaviBtnItem.h"
#include "app/controller/cmn/ScreenErrors.h"
#include "app/model/cms/CourseViewInfo.h"
#include "app/model/cms/Discuss.h"
#include "app/service/cmn/CommonService.h"
#include "app/service/cms/CourseService.h"
#include "app/service/cms/OpenDiscussService.h"
#include "core/db/VelkSetting.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/Utf16.h"
#include "platform/foundation/WorkHop.h"
#include "platform/ui/application/Device.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/NavigationItem.h"
#include "platform/ui/textinput/Keyboard.h"
#include "platform/ui/views/Label.h"
#include "ui/hud/ProgressHUD.h"

namespace app {

namespace {

// What a post came to: whether the server took it, and the reply it made.
struct CmsReplyPostOutcome {
  bool success = false;
  // Set only for a reply. A comment post yields just the flag, so this stays null and the opener
  // later receives null.
  std::shared_ptr<Discuss> posted;
};

// Reads the keyboard's end-frame height from the notification's user info. It returns nullopt when
// the key is missing or its value is not a rect, and keyboardWillShow then leaves the layout
// alone.
std::optional<double> cmsReplyKeyboardHeight(const pf::Notification& notification) {
  const auto it = notification.userInfo.find(pf::Keyboard::kFrameEndUserInfoKey);
  if (it == notification.userInfo.end()) return std::nullopt;
  const auto end = pf::Keyboard::rectFromValue(it->second);
  return end ? std::optional<double>(end->height()) : std::nullopt;
}

}  // namespace

CmsCommentReplyViewController::CmsCommentReplyViewController() = default;
CmsCommentReplyViewController::CmsCommentReplyViewController(std::string nibName)
    : BaseViewController(std::move(nibName)) {}
CmsCommentReplyViewController::~CmsCommentReplyViewController() = default;

// Cuts by UTF-16 units, the same measure textViewDidChange counts in, so a text of 520 units keeps
// its first 500.
std::string CmsCommentReplyViewController::limitedText(const std::string& text) {
  return pf::utf16::prefix(text, kMaxLength);
}

std::string CmsCommentReplyViewController::draftKey() const {
  // Falls back to a fresh CommonService when initService has not run yet. A missing corporation,
  // user or course id becomes an empty segment of the key.
  auto common = commonServer ? commonServer : std::make_shared<CommonService>();
  return pf::format("draft_%@_%@_%@_%@", common->getCurrentCorpcode().value_or(""),
                    common->getCurrentUserId().value_or(""),
                    std::string(viewType == kViewTypeComment ? "评论" : "回复"),
                    courseViewInfo && courseViewInfo->id ? *courseViewInfo->id : std::string());
}

// Each service gets this controller as its ServiceDelegate. viewWillAppear dereferences
// commonServer without a check, so this must have run before it.
void CmsCommentReplyViewController::initService() {
  auto self = sharedAs<ServiceDelegate>();
  courseServer = std::make_shared<CourseService>(self);
  commonServer = std::make_shared<CommonService>(self);
  discussServer = std::make_shared<OpenDiscussService>(self);
}

void CmsCommentReplyViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  shouldSaveToDraft = true;
  auto self = sharedAs<CmsCommentReplyViewController>();
  if (auto text = commentReplyView.lock()) {
    // With this controller as the delegate, textViewDidChange tracks every edit. Focusing the
    // field raises the keyboard at once.
    text->setDelegate(std::weak_ptr<pf::TextViewDelegate>(self));
    text->becomeFirstResponder();
  }
  if (auto clear = wordClearBtn.lock())
    clear->addTarget(weak_from_this(), "clearWords", [this](pf::Control&, unsigned) { clearWords(); },
                     pf::Control::kTouchUpInside);
  // The bar item and the observers hold only this weak reference, so neither keeps the editor
  // alive after it is popped.
  std::weak_ptr<CmsCommentReplyViewController> weak = self;
  navigationItem()->setRightBarButtonItem(std::make_shared<CmnNaviBtnItem>(
      std::string("CMN_BASE_btn_n.png"), std::string("CMN_BASE_btn_p.png"), std::nullopt, std::string("发表"), self,
      [weak] {
        if (auto editor = weak.lock()) editor->distribute();
      }));
  setNavgationItemTitle(viewType == kViewTypeComment ? "评论" : "回复");
  auto& center = pf::NotificationCenter::defaultCenter();
  // The returned observations are kept in observations_ for as long as the controller lives.
  observations_.push_back(center.addObserver(pf::Keyboard::kWillShowNotification, nullptr,
                                             [weak](const pf::Notification& note) {
                                               if (auto editor = weak.lock()) editor->keyboardWillShow(note);
                                             }));
  observations_.push_back(center.addObserver(pf::Keyboard::kWillHideNotification, nullptr,
                                             [weak](const pf::Notification& note) {
                                               if (auto editor = weak.lock()) editor->keyboardWillHide(note);
                                             }));
  alertPromptType = 0;
}

void CmsCommentReplyViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  const std::string key = draftKey();
  // Reloaded on every appearance for this learner, kind and course, so text left by a failed post
  // comes back on the next opening.
  draft = VelkSetting::settingWithKey(key, commonServer->getDraftOfDraftIdentifier(key));
  if (auto text = commentReplyView.lock()) {
    text->setText(draft->value);
    const std::size_t length = pf::utf16::length(text->text());
    // The count is clamped at 0, so a 520-unit draft shows 0 rather than wrapping the unsigned
    // subtraction.
    showRemaining(length < kMaxLength ? kMaxLength - length : 0);
  }
}

void CmsCommentReplyViewController::showRemaining(std::size_t remaining) {
  if (auto label = oddWordQty.lock()) label->setText(pf::format(kRemainFormat, static_cast<int>(remaining)));
}

void CmsCommentReplyViewController::textViewDidChange(pf::TextView& textView) {
  const std::size_t length = pf::utf16::length(textView.text());
  // At exactly 500 units the label shows 0 and no alert appears. At 501 the alert states the limit
  // and the label is forced to 0, but the text is cut only when the alert's button is tapped.
  if (length <= kMaxLength) {
    showRemaining(kMaxLength - length);
    return;
  }
  auto alert = std::make_shared<pf::AlertView>(std::nullopt, pf::format(kTooLongFormat, static_cast<int>(kMaxLength)),
                                               sharedAs<pf::AlertViewDelegate>(),
                                               std::string("确定"));
  // Type 0 marks this as the too-long prompt, which clickedButtonAtIndex answers by cutting the
  // text.
  alertPromptType = 0;
  alert->show();
  showRemaining(0);
}

void CmsCommentReplyViewController::clickedButtonAtIndex(pf::AlertView&, long) {
  // Only the too-long prompt trims. Any other alertPromptType leaves the text as typed.
  if (alertPromptType != 0) return;
  if (auto text = commentReplyView.lock()) text->setText(limitedText(text->text()));
}

void CmsCommentReplyViewController::clearWords() {
  auto text = commentReplyView.lock();
  if (!text) return;
  // Clearing makes the field editable again, resets the count to the full 500 and refocuses, so
  // typing can resume straight away.
  text->setText(std::string());
  text->setEditable(true);
  showRemaining(kMaxLength);
  text->becomeFirstResponder();
}

bool CmsCommentReplyViewController::checkCommentIslegal() {
  auto text = commentReplyView.lock();
  // Only an empty field or a missing text view fails. Whitespace-only text passes.
  const bool legal = text && !text->text().empty();
  // This alert has no delegate, so dismissing it never reaches clickedButtonAtIndex's trimming.
  if (!legal)
    std::make_shared<pf::AlertView>(std::string(), std::string(kEmptyMessage), std::weak_ptr<pf::AlertViewDelegate>(),
                                    std::string("确定"))
        ->show();
  // Focus returns to the field whether or not the text passed.
  if (text) text->becomeFirstResponder();
  return legal;
}

// Posting leaves the main queue; the text is kept as the draft until the server has it. A post that
// throws ends as a failed one, its text kept as the draft.
void CmsCommentReplyViewController::distribute() {
  // A tap while a post runs, or after the result shows, returns before the legality check, so its
  // alert cannot appear then.
  if (posting_ || leaving_ || !checkCommentIslegal()) return;
  // The text is cut again here, because it still exceeds the limit if the too-long alert was never
  // confirmed.
  const std::string content = limitedText(commentReplyView.lock()->text());
  posting_ = true;
  // Everything the background half needs is copied now, so it reads no controller state off the
  // main thread.
  const std::optional<std::string> courseId = courseViewInfo ? courseViewInfo->id : std::nullopt;
  const std::optional<std::string> idPath = comment ? comment->idPath : std::nullopt;
  const std::string key = draftKey();
  const std::string path = viewType == kViewTypeComment ? OpenDiscussService::kCommentCoursePath
                                                        : OpenDiscussService::kReplyCoursePath;
  pf::WorkHop<CmsCommentReplyViewController>(sharedAs<CmsCommentReplyViewController>())
      .run(
          [discuss = discussServer, course = courseServer, common = commonServer, type = viewType, content,
           courseId, idPath, key] {
            CmsReplyPostOutcome outcome;
            // A comment reports only success. A reply counts as successful when the service
            // returns the created Discuss.
            if (type == kViewTypeComment) {
              outcome.success = course->addCommentForCourse(courseId, content);
            } else {
              outcome.posted = discuss->replyCourse(content, idPath, courseId);
              outcome.success = outcome.posted != nullptr;
            }
            // Still on the background side, the stored draft is emptied on success or set to the
            // posted text on failure.
            common->createOrUpdateDraft(
                VelkSetting::settingWithKey(key, outcome.success ? std::string() : content));
            return outcome;
          },
          [content](CmsCommentReplyViewController& editor, const CmsReplyPostOutcome& outcome) {
            editor.endPost(outcome.success, outcome.posted, content);
          },
          [content, key](CmsCommentReplyViewController& editor, const pf::HopFailure&) {
            editor.keepDraft(key, content);
            editor.endPost(false, nullptr, content);
          });
}

void CmsCommentReplyViewController::endPost(bool success, const std::shared_ptr<Discuss>& posted,
                                            const std::string& content) {
  // posting_ clears here, but showResult then sets leaving_, so "发表" stays idle until the editor
  // is popped.
  posting_ = false;
  // reply stays null after a comment or a failure, and that is what the opener receives.
  reply = posted;
  shouldSaveToDraft = !success;
  // The in-memory draft mirrors what the background half stored.
  if (draft) draft->value = success ? std::string() : content;
  // A failed post puts its text, possibly cut to the limit, back into the field.
  if (!success)
    if (auto text = commentReplyView.lock()) text->setText(content);
  showResult(success);
}

// The draft write is local, so it counts as in flight until done.
void CmsCommentReplyViewController::keepDraft(const std::string& key, const std::string& content) {
  pf::WorkHop<CmsCommentReplyViewController>(sharedAs<CmsCommentReplyViewController>())
      .countedInFlight()
      .run([common = commonServer, key, content] { common->createOrUpdateDraft(VelkSetting::settingWithKey(key, content)); },
           [](CmsCommentReplyViewController&) {}, [](CmsCommentReplyViewController&, const pf::HopFailure&) {});
}

void CmsCommentReplyViewController::showResult(bool success) {
  // From here distribute refuses every tap until hudWasHidden pops the editor.
  leaving_ = true;
  auto hud = std::make_shared<ProgressHUD>(view()->bounds());
  hud->setMode(ProgressHUD::kCustomView);
  hud->setDelegate(sharedAs<ProgressHUDDelegate>());
  hud->setLabelText(std::string(!success ? kPostFailed : viewType == kViewTypeComment ? kCommentDone : kReplyDone));
  view()->addSubview(hud);
  hud->show(true);
  // The HUD hides itself after kResultSeconds, and its delegate callback hudWasHidden then leaves
  // the screen.
  hud->hide(true, kResultSeconds);
}

void CmsCommentReplyViewController::hudWasHidden(ProgressHUD& hud) {
  hud.removeFromSuperview();
  // Leaving after a post takes the same path as the back button, so the opener is told in both
  // cases.
  leftBtnPressed();
}

void CmsCommentReplyViewController::leftBtnPressed() {
  // The opener hears of every exit through here, with null when no reply was posted.
  if (auto opener = commentDelegate.lock()) opener->afterDistributeCommtent(reply);
  if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void CmsCommentReplyViewController::keyboardWillShow(const pf::Notification& notification) {
  auto edit = editView.lock();
  const auto keyboard = cmsReplyKeyboardHeight(notification);
  if (!edit || !keyboard) return;
  // Only the first show records the edit view's height, so later shows never replace the original
  // with an already shrunk one.
  if (!editHeight_) editHeight_ = edit->frame().height();
  pf::Rect frame = edit->frame();
  // The edit view fills what the keyboard leaves, keeping its origin. For example, a 1024-high
  // view with a 398-high keyboard gives an edit view 626 high.
  frame.size.height = view()->bounds().height() - *keyboard;
  pf::View::animateWithDuration(0.3, [edit, frame] { edit->setFrame(frame); });
}

// On a tablet the edit view returns to the height it had before the keyboard showed.
void CmsCommentReplyViewController::keyboardWillHide(const pf::Notification&) {
  // On a phone the shrunk height stays after the keyboard hides.
  if (pf::Device::currentDevice().userInterfaceIdiom() != pf::Device::Idiom::Pad) return;
  auto edit = editView.lock();
  if (!edit || !editHeight_) return;
  pf::Rect frame = edit->frame();
  frame.size.height = *editHeight_;
  pf::View::animateWithDuration(0.3, [edit, frame] { edit->setFrame(frame); });
}

}  // namespace app
