/*
 * Makes the answer count row unselectable and, on each layout, colours its label from a fixed hex
 * string, falling back to black when no colour results.
 */
#include "app/controller/ans/AnsQuesAnswerCountCell.h"

#include "platform/ui/views/Label.h"
#include "ui/extension/ColorExpanded.h"

namespace app {

void AnsQuesAnswerCountCell::awakeFromNib() {
  pf::TableViewCell::awakeFromNib();
  setSelectionStyle(SelectionStyle::None);
}

void AnsQuesAnswerCountCell::layoutSubviews() {
  pf::TableViewCell::layoutSubviews();
  if (auto label = answerCountLabel.lock())
    label->setTextColor(ColorExpanded::colorWithHexString("105CB6").value_or(pf::Color::fromWhite(0)));
}

}  // namespace app
