/*
 * Gives the text view its keyboard bar the first time it is about to edit. The bar's action holds
 * only a weak pointer to the view, so the bar never keeps the view alive and does nothing once the
 * view is gone. On a tablet no bar is made, so the check runs again each time editing begins.
 */
#include "ui/base/BaseTextView.h"

#include "platform/ui/controls/Toolbar.h"
#include "platform/ui/nib/NibRegistry.h"
#include "ui/base/KeyboardBar.h"

namespace ui {

BaseTextView::BaseTextView() : BaseTextView(pf::Rect()) {}

BaseTextView::BaseTextView(const pf::Rect& frame) : pf::TextView(frame) {}

void BaseTextView::registerForInterfaceFiles() {
  pf::NibRegistry::define<BaseTextView>();
}

void BaseTextView::initCustomKeyboardLayout() {
  // An accessory that is already set, whether the caller's or a bar from earlier editing, is kept.
  if (inputAccessoryView()) return;
  std::weak_ptr<BaseTextView> weak = sharedAs<BaseTextView>();
  setInputAccessoryView(KeyboardBar::makeForInput(weak, [weak] {
    if (const auto textView = weak.lock()) textView->editDone();
  }));
}

void BaseTextView::editDone() {
  resignFirstResponder();
}

bool BaseTextView::becomeFirstResponder() {
  initCustomKeyboardLayout();  // the keyboard takes the accessory as it rises
  return pf::TextView::becomeFirstResponder();
}

}  // namespace ui
