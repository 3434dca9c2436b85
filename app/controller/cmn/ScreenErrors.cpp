/*
 * Puts error and notice boxes on a screen's window through ToastLine. It falls back to the key
 * window when the screen's view is not loaded or is in no window, and does nothing when there is
 * no window at all. handleSessionError reads the first error record's code; for the
 * session-expired code it shows a box whose end runs the caller's block, and
 * backToLoginViewController then pops the root navigation controller. callMayStart gates server
 * calls on the link and on online state, and navigationTitleLabel builds a title label centred at
 * a fixed x.
 */
#include "app/controller/cmn/ScreenErrors.h"

#include <algorithm>
#include <cmath>

#include "app/util/ViewUtil.h"
#include "core/open/OpenError.h"
#include "core/util/CommonUtil.h"
#include "platform/text/Font.h"
#include "platform/text/StringDrawing.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"
#include "platform/ui/views/Window.h"
#include "ui/extension/ProgressHUDKivExtension.h"
#include "ui/extension/ToastLine.h"
#include "ui/hud/ProgressHUD.h"

namespace app {

namespace {

// Minimum title width and the x of its centre, in points: a label w wide starts at 100 − w/2, so
// the default 90 spans 55 to 145.
constexpr double kScreenErrorsTitleWidth = 90;
constexpr double kScreenErrorsTitleCentre = 100;

}  // namespace

// The window is read only when the view is loaded; otherwise, or when the view is in no window,
// the key window is used, which may itself be null.
std::shared_ptr<pf::Window> ScreenErrors::windowOf(pf::ViewController& screen) {
  if (screen.isViewLoaded()) {
    if (auto window = screen.view()->window()) return window;
  }
  return ViewUtil::getKeyWindow();
}

// With no window the caller gets null rather than a hold.
std::shared_ptr<ToastLine::Hold> ScreenErrors::holdBoxes(pf::ViewController& screen) {
  auto window = windowOf(screen);
  return window ? std::make_shared<ToastLine::Hold>(window) : nullptr;
}

pf::ErrorPtr ScreenErrors::failedLoad() {
  return OpenError::serviceErrorWithMsg(kLoadFailed);
}

void ScreenErrors::showFirstCause(pf::ViewController& screen, const pf::ErrorPtr& error) {
  if (!error) return;
  const auto info = OpenError::firstOrDefaultErrorInfo(*error);
  // A record without a cause gives an empty message.
  if (info) showErrorInfoWithMessage(screen, info->cause.value_or(""), {});
}

bool ScreenErrors::handleSessionError(pf::ViewController& screen, const pf::ErrorPtr& error,
                                      std::function<void()> backToLogin) {
  if (!error) return false;
  const auto info = OpenError::firstOrDefaultErrorInfo(*error);
  // Only a first (or default) record carrying exactly the session-expired code is taken; any other
  // code, or a record without one, leaves the error to the caller with false.
  if (!info || !info->errorCode || *info->errorCode != kSessionExpiredCode) return false;
  // With no window found, showBoxThen runs backToLogin at once, so the caller's block still runs.
  showBoxThen(windowOf(screen), kSessionExpiredText, std::move(backToLogin));
  return true;
}

bool ScreenErrors::callMayStart(pf::ViewController& screen, bool learnerAsked) {
  // Link down: refused, with the no-network box. Link up: a learner-started call goes whatever the
  // online state; a screen-started one goes only when online.
  if (!CommonUtil::linkIsUp()) {
    showErrorInfoWithMessage(screen, kNoNetwork, {});
    return false;
  }
  return learnerAsked || CommonUtil::isOnline();
}

void ScreenErrors::backToLoginViewController() {
  auto root = std::dynamic_pointer_cast<pf::NavigationController>(ViewUtil::getWindowRootViewController());
  // Nothing happens unless the root is a navigation controller with more than one screen stacked.
  if (!root || root->viewControllers().size() <= 1) return;
  const auto& first = root->viewControllers().front();
  // The root screen is matched by class name and its logout flag is set by key before the pop.
  if (first->className() == kLoginScreenClass) first->setValueForKey("isLogout", pf::Value(true));
  root->popToRootViewControllerAnimated(true);
}

std::shared_ptr<pf::Label> ScreenErrors::navigationTitleLabel(const std::string& title) {
  auto font = pf::Font::boldSystemFont(21);
  // Four characters fit the usual width; a longer title widens about the same centre rather than
  // losing its last character.
  const double width =
      std::max(kScreenErrorsTitleWidth, std::ceil(pf::StringDrawing::sizeOfText(title, *font).width));
  // Worked: text 120 wide gives width 120 and x = 100 − 60 = 40; text 50 wide keeps width 90 and x
  // = 55. Height is 44.
  auto label = std::make_shared<pf::Label>(pf::Rect(kScreenErrorsTitleCentre - width / 2, 0, width, 44));
  label->setBackgroundColor(pf::Color::clear());
  label->setTextColor(pf::Color::white());
  label->setFont(std::move(font));
  label->setTextAlignment(pf::TextAlignment::center);
  label->setText(title);
  return label;
}

void ScreenErrors::showErrorInfoWithMessage(pf::ViewController& screen, const std::string& message,
                                            std::weak_ptr<ProgressHUDDelegate> delegate) {
  auto window = windowOf(screen);
  // No window, no box.
  if (!window) return;
  ToastLine::show(window, message, std::move(delegate), {});
}

void ScreenErrors::showReadableMessage(pf::ViewController& screen, const std::string& message) {
  auto window = windowOf(screen);
  if (!window) return;
  // Passes a display time taken from the text's reading length instead of the default.
  ToastLine::show(window, message, {}, {}, ProgressHUDKivExtension::readingDelay(message));
}

void ScreenErrors::showBoxThen(const std::shared_ptr<pf::Window>& window, const std::string& text,
                               std::function<void()> then) {
  if (!window) {
    // With no window the block still runs at once, so a caller waiting on the box's end goes on.
    if (then) then();
    return;
  }
  ToastLine::show(window, text, {}, std::move(then));
}

}  // namespace app
