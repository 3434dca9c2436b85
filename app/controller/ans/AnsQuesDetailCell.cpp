/*
 * Lays out the question row and keeps its markup string. A touch in the grown area of the shown
 * edit control becomes editQuestion on the delegate; any other touch goes to the table cell. The
 * grown-area helper is shared with the answer row.
 */
#include "app/controller/ans/AnsQuesDetailCell.h"

#include "app/components/richlabel/RichLabel.h"
#include "app/controller/ans/AnsQuesDetailCellDelegate.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/events/Touch.h"
#include "platform/ui/views/Label.h"
#include "ui/extension/ColorExpanded.h"

namespace app {

pf::Rect AnsQuesDetailCell::enlargedTouchArea(const pf::View& control, const pf::View& cell) {
  // The growth is 5 points on a 320-point-wide screen and scales with the width: 375 points gives
  // 5.859375.
  const double grow = pf::Screen::mainScreen().bounds().width() / 320 * 5;
  const pf::Rect frame = control.convertRectToView(control.bounds(), &cell);
  // The origin moves left and up by grow but the size grows only by grow, so the right and bottom
  // edges stay put. On a 320-point screen, a 40×30 control at (100, 10) covers (95, 5) to (140,
  // 40).
  return {frame.minX() - grow, frame.minY() - grow, frame.width() + grow, frame.height() + grow};
}

void AnsQuesDetailCell::awakeFromNib() {
  pf::TableViewCell::awakeFromNib();
  setSelectionStyle(SelectionStyle::None);
}

void AnsQuesDetailCell::setQuestionDetail(const std::string& markup) {
  questionDetail_ = markup;
  // The markup is kept even when the label is gone.
  if (auto label = questionDetailLabel.lock()) label->setText(markup);
}

void AnsQuesDetailCell::layoutSubviews() {
  pf::TableViewCell::layoutSubviews();
  if (auto label = quizerNameLabel.lock())
    label->setTextColor(ColorExpanded::colorWithHexString("105CB6").value_or(pf::Color::fromWhite(0)));
}

void AnsQuesDetailCell::touchesBegan(const pf::TouchSet& touches, const pf::Event* event) {
  auto edit = editbtn.lock();
  if (edit && !edit->isHidden() && !touches.empty() &&
      enlargedTouchArea(*edit, *this).contains(touches.front()->locationInView(this))) {
    editQuesBtnClick(edit);
    return;
  }
  pf::TableViewCell::touchesBegan(touches, event);
}

void AnsQuesDetailCell::editQuesBtnClick(const pf::ObjectPtr&) {
  if (auto listener = delegate.lock()) listener->editQuestion();
}

}  // namespace app
