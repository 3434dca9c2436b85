/*
 * Implements what both editors share. viewDidLoad takes the title from the subclass, adds the send
 * button, clears the check flag and makes this screen the text view's delegate. It also starts a
 * KeyboardRoom whose callback resizes the text. Typing cuts the text to BlgEditorText's limit and
 * updates the counter. finishSending marks the post sent, announces it so the detail screen
 * refetches, and shows a message whose hiding pops the editor.
 */
#include "app/controller/blg/detail/BlgEditBaseViewController.h"

#include "app/controller/blg/BlgSentWatcher.h"
#include "app/controller/blg/detail/BlgEditorText.h"
#include "platform/foundation/Notification.h"
#include "platform/graphics/Image.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/textinput/Keyboard.h"
#include "platform/ui/views/Label.h"
#include "ui/hud/ProgressHUD.h"

namespace app {

BlgEditBaseViewController::BlgEditBaseViewController() = default;
BlgEditBaseViewController::BlgEditBaseViewController(std::string nibName) : BlgBaseViewController(std::move(nibName)) {}
BlgEditBaseViewController::~BlgEditBaseViewController() = default;

void BlgEditBaseViewController::viewDidLoad() {
  BlgBaseViewController::viewDidLoad();
  setNavgationItemTitle(editorTitle());
  setRightBtnWithBgImageN("", "", std::string(kSendTitle), std::nullopt);
  checkFlag() = false;
  auto self = sharedAs<BlgEditBaseViewController>();
  if (auto text = textView.lock()) {
    text->setDelegate(std::weak_ptr<pf::TextViewDelegate>(self));
    BlgEditorText::addHideKeyboardBar(text);
  }
  std::weak_ptr<BlgEditBaseViewController> weak = self;
  // Captures weakly, so the room does not keep the editor alive and a keyboard note after it is
  // gone does nothing.
  keyboardRoom_ = std::make_unique<KeyboardRoom>(view(), [weak](const pf::Notification& note) {
    if (auto editor = weak.lock()) editor->keyboardMoved(note);
  });
}

void BlgEditBaseViewController::viewDidAppear(bool animated) {
  BlgBaseViewController::viewDidAppear(animated);
  takeCaret(textView.lock());
}

std::string BlgEditBaseViewController::text() const {
  auto view = textView.lock();
  return view ? view->text() : std::string();
}

void BlgEditBaseViewController::showRemaining(long remaining) {
  if (auto counter = numLabel.lock()) BlgEditorText::showRemaining(*counter, remaining);
}

void BlgEditBaseViewController::placeCleanView() {
  auto text = textView.lock();
  auto clean = cleanView.lock();
  if (!text || !clean) return;
  const pf::Rect frame = clean->frame();
  // Keeps x and size, placing the clear view 10 points above the text's bottom edge. For a text
  // bottom of 300 and a height of 30, y becomes 260.
  clean->setFrame(pf::Rect(frame.minX(), text->frame().maxY() - frame.height() - 10, frame.width(), frame.height()));
}

void BlgEditBaseViewController::keyboardMoved(const pf::Notification& notification) {
  auto text = textView.lock();
  if (!text) return;
  const auto height = BlgEditorText::keyboardHeight(notification);
  // keyboardKey changes only on a will-show note that carries a height.
  if (height && notification.name == pf::Keyboard::kWillShowNotification)
    keyboardKey = pf::Size(pf::Screen::mainScreen().bounds().width(), *height);
  const pf::Rect frame = text->frame();
  // The text height is the view height minus the check row. For a 400-point view, that gives 351.
  text->setFrame(pf::Rect(frame.minX(), frame.minY(), frame.width(), view()->bounds().height() - kCheckRowHeight));
  placeCleanView();
}

bool BlgEditBaseViewController::textViewShouldBeginEditing(pf::TextView&) { return true; }

void BlgEditBaseViewController::textViewDidChange(pf::TextView& view) {
  // Over-limit text is cut first, so the counter is computed from the cut text.
  if (BlgEditorText::remaining(view.text()) < 0) view.setText(BlgEditorText::cut(view.text()));
  showRemaining(BlgEditorText::remaining(view.text()));
}

// The counter follows the emptied text, so it never reads a stale number.
void BlgEditBaseViewController::cleanBtn() {
  if (auto view = textView.lock()) view->setText(std::string());
  // Shows the full kMaxLength as remaining, since the text is now empty.
  showRemaining(static_cast<long>(BlgEditorText::kMaxLength));
}

void BlgEditBaseViewController::checkBoxBtnPressed() {
  // checkFlag refers to the subclass's own flag, so toggling here changes it. Checked shows
  // kCheckedImage and unchecked clears the image.
  bool& flag = checkFlag();
  flag = !flag;
  if (auto box = checkbox.lock())
    box->setImage(flag ? pf::Image::named(kCheckedImage, pf::Screen::mainScreen().scale()) : nullptr,
                  pf::Control::kNormal);
}

void BlgEditBaseViewController::editDone() {
  if (auto view = textView.lock()) view->resignFirstResponder();
}

void BlgEditBaseViewController::finishSending() {
  // sent_ is set before the message shows, so hasSent already holds while the overlay is up.
  sent_ = true;
  BlgSentWatcher::announce();
  showErrorInfoWithMessage(BlgEditorText::kPostedMessage,
                           sharedAs<ProgressHUDDelegate>());
}

void BlgEditBaseViewController::hudWasHidden(ProgressHUD&) {
  // Pops only if the editor is inside a navigation controller.
  if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

}  // namespace app
