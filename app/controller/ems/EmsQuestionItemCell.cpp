/*
 * Draws one option's mark. The picture name comes from the cell type, the selection and the
 * read-only flag, and the picture is looked up again whenever the selection changes.
 */
#include "app/controller/ems/EmsQuestionItemCell.h"

#include "platform/graphics/Image.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "ui/extension/LabelKivExtension.h"

namespace app {

// A read-only selected check box gives EMS_PROC_check_selected_d.png. A writable unselected radio
// gives EMS_PROC_radio_unselect_n.png.
std::string EmsQuestionItemCell::selectionImageName(unsigned type, bool selected, bool readonly) {
  if (type != kRadio && type != kCheckBox) return "";
  return std::string("EMS_PROC_") + (type == kCheckBox ? "check" : "radio") + (selected ? "_selected" : "_unselect") +
         (readonly ? "_d.png" : "_n.png");
}

void EmsQuestionItemCell::setOptionSeleted(bool selected) {
  // An unchanged selection skips looking up the picture again.
  if (selected == optionSeleted_) return;
  optionSeleted_ = selected;
  refreshSelectionImageView();
}

void EmsQuestionItemCell::refreshSelectionImageView() {
  auto mark = selectionImageView.lock();
  if (!mark) return;
  const std::string name = selectionImageName(cellType, optionSeleted_, readonly());
  // An empty name clears the image rather than looking up a picture.
  mark->setImage(name.empty() ? nullptr : pf::Image::named(name, pf::Screen::mainScreen().scale()));
}

void EmsQuestionItemCell::layoutSubviews() {
  BaseQuestionCell::layoutSubviews();
  if (auto label = contentLabel.lock()) LabelKivExtension::resetFrameToFit(*label);
}

}  // namespace app
