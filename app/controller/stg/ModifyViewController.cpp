/*
 * A password-change form: three fields are checked locally, then LoginService is asked to change
 * the password. On success the stored last-login password is updated and a message shown. Keyboard
 * notifications raise the view just enough to keep the lowest field above the keyboard, and
 * restoreView animates it back to the frame saved before the first rise. onError and failureTold_
 * work together so a failed change reports one message.
 */
#include "app/controller/stg/ModifyViewController.h"

#include <algorithm>

#include "app/service/cmn/CommonService.h"
#include "app/service/lgn/LoginService.h"
#include "core/open/OpenError.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Utf16.h"
#include "platform/graphics/Image.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/textinput/Keyboard.h"
#include "platform/ui/views/Label.h"
#include "ui/base/KeyboardAvoiding.h"

namespace app {

ModifyViewController::ModifyViewController() = default;
ModifyViewController::ModifyViewController(std::string nibName) : BaseViewController(std::move(nibName)) {}
ModifyViewController::~ModifyViewController() = default;

void ModifyViewController::initService() {
  BaseViewController::initService();
  // This screen is the delegate for both services; buttonPressed uses them, so this must have run
  // first.
  const auto self = sharedAs<ServiceDelegate>();
  loginService_ = std::make_shared<LoginService>(self);
  commonService_ = std::make_shared<CommonService>(self);
}

void ModifyViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setNavgationItemTitle(kTitle);
  const double scale = pf::Screen::mainScreen().scale();
  if (btn) {
    btn->setBackgroundImage(pf::Image::named("LGN_MAIN_login_btn_n.png", scale), pf::Control::kNormal);
    btn->setBackgroundImage(pf::Image::named("LGN_MAIN_login_btn_p.png", scale), pf::Control::kHighlighted);
  }
  const auto self = sharedAs<pf::TextFieldDelegate>();
  for (const auto& field : {oldPassword, firstNewPW, secondNewPW}) {
    if (!field) continue;
    field->setDelegate(self);
    field->setBorderStyle(pf::TextField::BorderStyle::RoundedRect);
  }
  // The observers capture a weak pointer, so they never keep the screen alive; their tokens are
  // held in willShow_ and willHide_.
  std::weak_ptr<ModifyViewController> weak = sharedAs<ModifyViewController>();
  willShow_ = pf::NotificationCenter::defaultCenter().addObserver(
      pf::Keyboard::kWillShowNotification, nullptr, [weak](const pf::Notification& note) {
        if (auto screen = weak.lock()) screen->keyboardWillShow(note);
      });
  willHide_ = pf::NotificationCenter::defaultCenter().addObserver(
      pf::Keyboard::kWillHideNotification, nullptr, [weak](const pf::Notification&) {
        if (auto screen = weak.lock()) screen->restoreView();
      });
}

std::optional<std::string> ModifyViewController::checkPasswords(const std::string& old, const std::string& first,
                                                                const std::string& second) {
  // The checks run in order and the first failing one returns its message: empty old, empty new,
  // empty confirmation, mismatch, then length. Both length bounds are inclusive.
  if (old.empty()) return kOldMissing;
  if (first.empty()) return kNewMissing;
  if (second.empty()) return kConfirmMissing;
  if (first != second) return kMismatch;
  const std::size_t length = pf::utf16::length(first);
  if (length < kMinLength || length > kMaxLength) return kBadLength;
  return std::nullopt;
}

void ModifyViewController::buttonPressed() {
  // The form drops back down before any message appears.
  restoreView();
  for (const auto& field : {oldPassword, firstNewPW, secondNewPW})
    if (field) field->resignFirstResponder();
  const std::string old = oldPassword ? oldPassword->text() : std::string();
  const std::string first = firstNewPW ? firstNewPW->text() : std::string();
  const std::string second = secondNewPW ? secondNewPW->text() : std::string();
  if (const auto problem = checkPasswords(old, first, second)) return showErrorInfoWithMessage(*problem);
  // Reset for each attempt, so an earlier attempt's report cannot silence this one.
  failureTold_ = false;
  if (!loginService_->modifyUserPasswordWithUserName(commonService_->getCurrentLoginName(), first, old)) {
    // A failure's reason is on its way to onError through the main queue, ahead of this; a plain "no"
    // from the server has none.
    std::weak_ptr<ModifyViewController> weak = sharedAs<ModifyViewController>();
    pf::DispatchQueue::main()->async([weak] {
      if (auto self = weak.lock(); self && !self->failureTold_) self->showErrorInfoWithMessage(kChangeFailed);
    });
    return;
  }
  // Reached only when the service call returned true.
  commonService_->updateLastLoginUserPassword(first);
  showErrorInfoWithMessage(kChanged);
}

void ModifyViewController::onError(const pf::ErrorPtr& error, const std::string& requestUri) {
  // Only an error carrying error info counts as already told; the flag is set before the base
  // class shows it, ahead of the fallback queued in buttonPressed.
  if (error && OpenError::firstOrDefaultErrorInfo(*error)) failureTold_ = true;
  BaseViewController::onError(error, requestUri);
}

// The keyboard's show places the form; a move between fields shows it again at the same place.
bool ModifyViewController::textFieldShouldBeginEditing(pf::TextField&) { return true; }

void ModifyViewController::keyboardWillShow(const pf::Notification& notification) {
  auto superview = view()->superview();
  const auto keyboard = KeyboardAvoiding::keyboardFrame(notification);
  const bool editing = oldPassword && (oldPassword->isFirstResponder() || firstNewPW->isFirstResponder() ||
                                      secondNewPW->isFirstResponder());
  // The view rises only while one of the three fields is editing. The frame saved at the first
  // show is the base for every later show, so repeated shows do not add up.
  if (!superview || !keyboard || !editing) return;
  if (!restFrame_) restFrame_ = view()->frame();
  const double rise = riseOver(superview->convertRectFromView(*keyboard, nullptr).minY());
  pf::Rect frame = *restFrame_;
  frame.origin.y -= rise;
  // The height grows by as much as the top moves up, so the bottom edge stays where it was.
  frame.size.height += rise;
  viewAnimationWithFrame(frame);
}

// Expects restFrame_ to be set. Example with a margin of 10: rest minY 0, fields spanning 100 to
// 260, keyboard top 200 gives needed = 260 + 10 - 200 = 70, within the cap of 100 - 10 = 90, so
// the rise is 70. A keyboard top of 300 gives a negative need, so the rise is 0.
double ModifyViewController::riseOver(double keyboardTop) const {
  double top = restFrame_->height(), bottom = 0;
  for (const auto& field : {oldPassword, firstNewPW, secondNewPW}) {
    if (!field) continue;
    top = std::min(top, field->frame().minY());
    bottom = std::max(bottom, field->frame().maxY());
  }
  const double needed = restFrame_->minY() + bottom + kFieldMargin - keyboardTop;
  return std::clamp(needed, 0.0, std::max(0.0, top - kFieldMargin));
}

bool ModifyViewController::textFieldShouldReturn(pf::TextField& field) {
  restoreView();
  field.resignFirstResponder();
  return true;
}

void ModifyViewController::restoreView() {
  // Does nothing if the view never rose; the reset lets the next show save a fresh frame.
  if (!restFrame_) return;
  viewAnimationWithFrame(*restFrame_);
  restFrame_.reset();
}

void ModifyViewController::viewAnimationWithFrame(const pf::Rect& frame) {
  // The block holds its own pointer to the view for the length of the animation.
  pf::View::animateWithDuration(kMoveSeconds, [view = view(), frame] { view->setFrame(frame); });
}

}  // namespace app
