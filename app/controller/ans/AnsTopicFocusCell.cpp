/*
 * Keeps a followed topic row's switch, background and label in step with a single flag, and passes
 * each tap on to the delegate.
 */
#include "app/controller/ans/AnsTopicFocusCell.h"

#include "app/controller/ans/AnsTopicFocusCellDelegate.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"

namespace app {

void AnsTopicFocusCell::awakeFromNib() {
  pf::TableViewCell::awakeFromNib();
  setSelectionStyle(SelectionStyle::None);
  // Each row starts as not followed until the list sets its state.
  setFocused(false);
}

void AnsTopicFocusCell::setFocused(bool focused) {
  focused_ = focused;
  if (auto background = cellBgView.lock()) background->setHighlighted(focused);
  if (auto button = focusedBtn.lock()) button->setHighlighted(focused);
  if (auto label = focusLabel.lock()) label->setText(focused ? kFollowedText : kUnfollowedText);
}

void AnsTopicFocusCell::focusedBtnClick(const pf::ObjectPtr&) {
  // The switch flips before the delegate is told, and the delegate may set it back. With no
  // delegate or no topic, the switch still flips but nothing is followed.
  setFocused(!focused_);
  auto listener = delegate.lock();
  if (listener && selectTopic) listener->clickTopic(selectTopic);
}

}  // namespace app
