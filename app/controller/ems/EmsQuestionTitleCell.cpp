/*
 * After the base cell's layout, the title label's frame is reset to fit its text.
 */
#include "app/controller/ems/EmsQuestionTitleCell.h"

#include "platform/ui/views/Label.h"
#include "ui/extension/LabelKivExtension.h"

namespace app {

void EmsQuestionTitleCell::layoutSubviews() {
  BaseQuestionCell::layoutSubviews();
  if (auto label = contentLabel.lock()) LabelKivExtension::resetFrameToFit(*label);
}

}  // namespace app
