/*
 * Fills a survey-list row from a survey and swaps the row's background pictures with selection.
 * The status button's title colour falls back to the colour the interface file gave it, captured
 * once in awakeFromNib. Statuses other than the four named ones therefore show in that colour.
 * Pictures are loaded by name at the main screen's scale.
 */
#include "app/controller/qsm/QsmAllTableViewCell.h"

#include <cstdint>

#include "app/model/qsm/QsmSurvey.h"
#include "platform/graphics/Image.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "ui/extension/ColorExpanded.h"

namespace app {

namespace {

std::shared_ptr<const pf::Image> qsmCellPicture(const char* name) {
  return pf::Image::named(name, pf::Screen::mainScreen().scale());
}

}  // namespace

void QsmAllTableViewCell::awakeFromNib() {
  pf::TableViewCell::awakeFromNib();
  // Captured before any fill changes the colour; fillWithSurvey starts from it on every fill.
  if (auto button = statusBtn.lock()) defaultTitleColor_ = button->titleColorForState(pf::Control::kNormal);
}

void QsmAllTableViewCell::fillWithSurvey(const QsmSurvey& survey, long row) {
  if (auto label = titleLabel.lock()) label->setText(survey.surveyName.value_or(""));
  if (auto label = durationLabel.lock()) label->setText(survey.durationText());
  // The mark hides both when the survey has no reply list and when that list is empty.
  if (auto mark = discussImageView.lock()) mark->setHidden(!survey.replyList || survey.replyList->empty());
  auto button = statusBtn.lock();
  if (!button) return;
  const std::string status = survey.statusText.value_or("");
  button->setTitle(status, pf::Control::kNormal);
  // Only the open status takes touches; the other statuses are labels in button form.
  button->setUserInteractionEnabled(status == kEnterStatus);
  // Starting from the captured colour means a reused row that showed a named status loses that
  // colour when the next survey's status is not one of the four.
  std::optional<pf::Color> colour = defaultTitleColor_;
  if (status == "等待")
    colour = pf::Color::gray();
  else if (status == kEnterStatus)
    colour = pf::Color::white();
  else if (status == "完成")
    colour = ColorExpanded::colorWithRGBHex(0x51A361);
  else if (status == "过期")
    colour = ColorExpanded::colorWithRGBHex(0xAC5253);
  button->setTitleColor(colour, pf::Control::kNormal);
  // Clearing the picture for every other status keeps a reused row from keeping the open survey's
  // background.
  button->setBackgroundImage(status == kEnterStatus ? qsmCellPicture("QSM_ALLS_enter_btn_n") : nullptr,
                             pf::Control::kNormal);
  // statusBtnClick in the list reads this tag to know which survey was tapped.
  button->setTag(static_cast<int>(row));
}

void QsmAllTableViewCell::setSelected(bool selected, bool animated) {
  pf::TableViewCell::setSelected(selected, animated);
  // Both halves switch together between the pressed (_p) and normal (_n) pictures.
  if (auto left = bgLeftImageView.lock())
    left->setImage(qsmCellPicture(selected ? "QSM_ALLS_cell_bg_left_p.png" : "QSM_ALLS_cell_bg_left_n.png"));
  if (auto middle = bgMidImageView.lock())
    middle->setImage(
        qsmCellPicture(selected ? "QSM_ALLS_cell_bg_middle_p.png" : "QSM_ALLS_cell_bg_middle_n.png"));
}

}  // namespace app
