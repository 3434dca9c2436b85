#pragma once
// The error boxes and the session-expiry road that both screen bases share, word for word: a
// self-hiding box on the screen's window, one at a time (a box waits for the one showing to go), and,
// when the server says the session expired, a box "登录信息失效，请重新登录!" after which the root
// navigation controller goes back to the login screen.
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "app/Namespace.h"
#include "platform/foundation/Error.h"
#include "ui/extension/ToastLine.h"

namespace ui { class ProgressHUDDelegate; }
namespace pf {
class Label;
class ViewController;
class Window;
}  // namespace pf

namespace app {

class ScreenErrors {
 public:
  static constexpr char kSessionExpiredCode[] = "open.session.expired";
  static constexpr char kSessionExpiredText[] = "登录信息失效，请重新登录!";
  static constexpr char kLoginScreenClass[] = "LoginViewController";
  // A call wanted while the device has no link.
  static constexpr char kNoNetwork[] = "当前网络不可用";
  static constexpr char kLoadFailed[] = "加载失败";

  // A text-only box on the screen's window (the key window when the screen shows in none) that hides
  // itself after 1.5 seconds.
  // The delegate (may be none) hears when the box has gone.
  static void showErrorInfoWithMessage(pf::ViewController& screen, const std::string& message,
                                       std::weak_ptr<ProgressHUDDelegate> delegate);
  // The same box kept up as long as its text takes to read (one that names a folder's path), never
  // less than 1.5 seconds.
  static void showReadableMessage(pf::ViewController& screen, const std::string& message);
  // Boxes asked for while the hold lives wait until it has gone (a spinner shows over the screen).
  static std::shared_ptr<ToastLine::Hold> holdBoxes(pf::ViewController& screen);
  // A load that failed on this side (its work threw), for a screen's onError as a failed call is: one
  // record whose cause is "加载失败".
  static pf::ErrorPtr failedLoad();
  // The first error record's cause in a box; nothing for an error without records.
  static void showFirstCause(pf::ViewController& screen, const pf::ErrorPtr& error);
  // For "open.session.expired": shows the box, runs backToLogin once it hid (the block keeps the
  // screen alive until then), and answers YES at once. Any other error, or none: NO.
  static bool handleSessionError(pf::ViewController& screen, const pf::ErrorPtr& error,
                                 std::function<void()> backToLogin);
  // Whether a call the screen wants may go to the server. Without a link it may not, and the box says
  // the network is down. With one, a call the learner asked for (a tap, a pull, a search) tries the
  // server even when it was found out of reach (an answer ends offline mode; no answer tells that the
  // server cannot be reached); a call the screen starts itself keeps off it then, quietly.
  static bool callMayStart(pf::ViewController& screen, bool learnerAsked);
  // Pops the root navigation controller to its root; a login screen there stops signing in by itself.
  static void backToLoginViewController();
  // The bold white title of a navigation item, 90 points wide or as wide as its text.
  static std::shared_ptr<pf::Label> navigationTitleLabel(const std::string& title);

 private:
  static std::shared_ptr<pf::Window> windowOf(pf::ViewController& screen);
  // A text-only box on the window that hides itself after 1.5 seconds, then runs the block.
  static void showBoxThen(const std::shared_ptr<pf::Window>& window, const std::string& text,
                          std::function<void()> then);
};

}  // namespace app
