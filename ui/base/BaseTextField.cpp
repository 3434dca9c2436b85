/*
 * Gives the field its keyboard bar the first time it is about to edit. The bar's action holds only
 * a weak pointer to the field, so the bar never keeps the field alive and does nothing once the
 * field is gone. On a tablet no bar is made, so the check runs again each time editing begins.
 */
#include "ui/base/BaseTextField.h"

#include "platform/ui/controls/Toolbar.h"
#include "platform/ui/nib/NibRegistry.h"
#include "ui/base/KeyboardBar.h"

namespace ui {

BaseTextField::BaseTextField() : BaseTextField(pf::Rect()) {}

BaseTextField::BaseTextField(const pf::Rect& frame) : pf::TextField(frame) {}

void BaseTextField::registerForInterfaceFiles() {
  pf::NibRegistry::define<BaseTextField>();
}

void BaseTextField::initCustomKeyboardLayout() {
  // An accessory that is already set, whether the caller's or a bar from earlier editing, is kept.
  if (inputAccessoryView()) return;
  std::weak_ptr<BaseTextField> weak = sharedAs<BaseTextField>();
  setInputAccessoryView(KeyboardBar::makeForInput(weak, [weak] {
    if (const auto field = weak.lock()) field->editDone();
  }));
}

void BaseTextField::editDone() {
  resignFirstResponder();
}

bool BaseTextField::becomeFirstResponder() {
  initCustomKeyboardLayout();  // the keyboard takes the accessory as it rises
  return pf::TextField::becomeFirstResponder();
}

}  // namespace ui
