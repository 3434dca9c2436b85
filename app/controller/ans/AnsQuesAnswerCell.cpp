/*
 * Lays out an answer row and routes its two controls. layoutSubviews colours the name and date and
 * places the text under the top image at the height contentHeight measures. touchesBegan checks
 * the grown area of the edit control first, then the praise control, before passing the touch on.
 * Praise goes to agreeDelegate and edit goes to delegate, each with the row's answer.
 */
#include "app/controller/ans/AnsQuesAnswerCell.h"

#include <limits>

#include "app/controller/ans/AnsQuesAnswerCellDelegate.h"
#include "app/controller/ans/AnsQuesDetailCell.h"
#include "app/model/ans/Answer.h"
#include "platform/text/Font.h"
#include "platform/text/StringDrawing.h"
#include "platform/ui/application/Device.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/events/Touch.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "ui/extension/ColorExpanded.h"

namespace app {

// The height limit is infinite, so the result is the full wrapped height of the text at that
// width.
double AnsQuesAnswerCell::measure(const std::string& text, double fontSize, double width) {
  return pf::StringDrawing::sizeOfText(text, *pf::Font::systemFont(fontSize),
                                       {width, std::numeric_limits<double>::infinity()}, pf::LineBreakMode::wordWrap)
      .height;
}

double AnsQuesAnswerCell::contentHeight(const std::string& content) {
  // The text column is 260 points of a 320-point-wide screen: on a 375-point screen it is
  // 304.6875.
  const double width = pf::Screen::mainScreen().bounds().width() / 320 * 260;
  const bool tablet = pf::Device::currentDevice().userInterfaceIdiom() == pf::Device::Idiom::Pad;
  // Font size 26 on a tablet and 14 otherwise. The detail controller uses the same figure for the
  // row height, so the two agree.
  return measure(content, tablet ? 26 : 14, width);
}

void AnsQuesAnswerCell::awakeFromNib() {
  pf::TableViewCell::awakeFromNib();
  setSelectionStyle(SelectionStyle::None);
}

void AnsQuesAnswerCell::layoutSubviews() {
  pf::TableViewCell::layoutSubviews();
  if (auto label = replyerNameLabel.lock())
    label->setTextColor(ColorExpanded::colorWithHexString("105CB6").value_or(pf::Color::fromWhite(0)));
  if (auto label = replyDateLabel.lock()) label->setTextColor(pf::Color::fromWhite(0.5));
  auto content = replyContentLabel.lock();
  auto top = cellTopImgView.lock();
  if (!content || !top) return;
  pf::Rect frame = content->frame();
  // Only y and height change: the text starts at the top image's bottom edge and keeps its x and
  // width.
  frame.origin.y = top->frame().maxY();
  frame.size.height = contentHeight(content->text().value_or(""));
  content->setFrame(frame);
}

void AnsQuesAnswerCell::touchesBegan(const pf::TouchSet& touches, const pf::Event* event) {
  if (!touches.empty()) {
    const pf::Point at = touches.front()->locationInView(this);
    auto edit = editBtn.lock();
    // Edit is tested before praise, so where the two grown areas overlap, the edit wins.
    if (edit && !edit->isHidden() && AnsQuesDetailCell::enlargedTouchArea(*edit, *this).contains(at)) {
      editBtnClick(edit);
      return;
    }
    auto agree = agreeBtn.lock();
    if (agree && !agree->isHidden() && AnsQuesDetailCell::enlargedTouchArea(*agree, *this).contains(at)) {
      agreeBtnClick(agree);
      return;
    }
  }
  pf::TableViewCell::touchesBegan(touches, event);
}

void AnsQuesAnswerCell::agreeBtnClick(const pf::ObjectPtr& sender) {
  auto listener = agreeDelegate.lock();
  auto praised = answer.lock();
  if (!listener || !praised) return;
  // The control hides only when the listener reports the praise taken; nullopt counts as not
  // taken.
  if (listener->agreeAnswer(praised).value_or(false))
    if (auto button = std::dynamic_pointer_cast<pf::Button>(sender)) button->setHidden(true);
}

void AnsQuesAnswerCell::editBtnClick(const pf::ObjectPtr&) {
  auto listener = delegate.lock();
  auto edited = answer.lock();
  if (listener && edited) listener->editAnswer(edited);
}

}  // namespace app
