/*
 * Runs the Q&A text overlay. It keeps a character limit, shows the characters left on the counter
 * button in all three title states, resizes the text area when the counter or the top title is
 * hidden, and passes the two button taps to its delegate. Every outlet is a weak pointer locked
 * before use, so a setter leaves out any view that is gone. As the text changes, textViewDidChange
 * updates the counter while room is left; once none is left, it shows a self-removing warning,
 * drops the keyboard and cuts the text back to the limit.
 */
#include "app/controller/ans/AnsDistributeView.h"

#include "app/controller/ans/AnsDisTributeViewDelegate.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Utf16.h"
#include "platform/text/Font.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "ui/base/BaseTextView.h"

namespace app {

namespace {

// Counter and left button titles are set for each of these states, so the same text shows while
// pressed or selected.
constexpr unsigned kAnsDistributeTitleStates[] = {pf::Control::kNormal, pf::Control::kHighlighted,
                                                  pf::Control::kSelected};

// Scales against a 320 × 480 layout: a 375-point-wide screen gives 375 / 320 ≈ 1.17.
double ansDistributeWidthScale() { return pf::Screen::mainScreen().bounds().width() / 320; }
double ansDistributeHeightScale() { return pf::Screen::mainScreen().bounds().height() / 480; }

}  // namespace

void AnsDistributeView::awakeFromNib() {
  BaseScrollView::awakeFromNib();
  // With the default limit the counter shows 140 less any text the interface file put in.
  setContentLimitedSize(kDefaultLimit);
}

void AnsDistributeView::setContentLimitedSize(int size) {
  // 0 stores 140 and 400 stores 400; other values are kept as given.
  contentLimitedSize_ = size == 0 ? kDefaultLimit : size;
  showCounter(leftWordQty());
}

std::optional<std::string> AnsDistributeView::content() const {
  auto area = editView.lock();
  // With no text area there is no content, and leftWordQty counts it as 0 units.
  if (!area) return std::nullopt;
  return area->text();
}

void AnsDistributeView::setContent(const std::optional<std::string>& content) {
  if (auto area = editView.lock()) area->setText(content);
  // The counter is refreshed here only for a positive limit.
  if (contentLimitedSize_ > 0) showCounter(leftWordQty());
}

void AnsDistributeView::setContentFont(std::shared_ptr<const pf::Font> font) {
  if (auto area = editView.lock()) area->setFont(std::move(font));
}

void AnsDistributeView::takeCaret() {
  if (auto area = editView.lock()) area->becomeFirstResponder();
}

int AnsDistributeView::leftWordQty() const {
  const auto text = content();
  // Counts UTF-16 units: a limit of 140 with 10 units of text leaves 130.
  return contentLimitedSize_ - static_cast<int>(text ? pf::utf16::length(*text) : 0);
}

void AnsDistributeView::showCounter(int left) {
  auto counter = numBtn.lock();
  if (!counter) return;
  for (unsigned state : kAnsDistributeTitleStates) counter->setTitle(pf::format("%d", left), state);
}

void AnsDistributeView::setLeftItemTittle(const std::optional<std::string>& title) {
  leftItemTittle_ = title;
  auto button = leftBtn.lock();
  if (!button) return;
  for (unsigned state : kAnsDistributeTitleStates) button->setTitle(title, state);
  const double s = ansDistributeWidthScale();
  pf::Rect frame = button->frame();
  // 15 points for each unit plus 30, scaled by width: a two-unit title gives 60 on a 320 screen
  // and about 70.3 on a 375 one. The button only ever widens, and its background gets the same
  // frame.
  const double wanted = static_cast<double>(title ? pf::utf16::length(*title) : 0) * 15 * s + 30 * s;
  frame.size.width = std::max(frame.width(), wanted);
  button->setFrame(frame);
  if (auto background = leftBgItem.lock()) background->setFrame(frame);
}

void AnsDistributeView::setRightItemTittle(const std::optional<std::string>& title) {
  rightItemTittle_ = title;
  // Only the background button's label takes the title; rightBtn is left as it is.
  if (auto background = rightBgItem.lock()) background->titleLabel()->setText(title);
}

void AnsDistributeView::setTopTitle(const std::optional<std::string>& title) {
  topTitle_ = title;
  if (auto label = topTitleLabel.lock()) label->setText(title);
}

void AnsDistributeView::setNumBtnHidden(bool hidden) {
  numBtnHidden_ = hidden;
  auto counter = numBtn.lock();
  if (counter) counter->setHidden(hidden);
  if (auto background = numBgItem.lock()) background->setHidden(hidden);
  auto area = editView.lock();
  auto left = leftBtn.lock();
  if (!area || !left || !counter) return;
  // The text area ends 5 scaled points above the left button when the counter is hidden, or above
  // the counter when it shows. Nothing is resized unless the area, the left button and the counter
  // all exist.
  const double bottom = hidden ? left->frame().minY() : counter->frame().minY();
  pf::Rect frame = area->frame();
  frame.size.height = bottom - frame.minY() - 5 * ansDistributeHeightScale();
  area->setFrame(frame);
}

void AnsDistributeView::setClearWordBtnHidden(bool hidden) {
  // Unlike setNumBtnHidden, hides only the counter: its background and the text area's frame stay
  // as they were.
  numBtnHidden_ = hidden;
  if (auto counter = numBtn.lock()) counter->setHidden(hidden);
}

void AnsDistributeView::setTopTitleHidden(bool hidden) {
  topTitleHidden_ = hidden;
  auto label = topTitleLabel.lock();
  if (!label) return;
  label->setHidden(hidden);
  auto area = editView.lock();
  // Only hiding changes the frame: the area moves up by the label's height and grows by that
  // height less 5 scaled points.
  if (!hidden || !area) return;
  const double h = label->frame().height();
  pf::Rect frame = area->frame();
  frame.origin.y -= h;
  frame.size.height += h - 5 * ansDistributeHeightScale();
  area->setFrame(frame);
}

void AnsDistributeView::layoutSubviews() {
  BaseScrollView::layoutSubviews();
  if (auto panel = contentView.lock()) {
    pf::Rect frame = panel->frame();
    // Centres the panel vertically in the overlay on every layout.
    frame.origin.y = (bounds().height() - frame.height()) * 0.5;
    panel->setFrame(frame);
  }
  // Sets the overlay as the text area's delegate on every layout.
  if (auto area = editView.lock())
    area->setDelegate(sharedAs<pf::TextViewDelegate>());
}

void AnsDistributeView::warnOverLimit(pf::TextView& textView, int limit) {
  auto self = sharedAs<pf::View>();
  auto warning = ProgressHUD::initWithView(self);
  textView.resignFirstResponder();
  addSubview(warning);
  warning->setMode(ProgressHUD::kCustomView);
  warning->setLabelFont(pf::Font::systemFont(ansDistributeWidthScale() * 15));
  warning->setLabelText(pf::format(kOverLimitMessage, limit));
  // Made for this one warning: it leaves the view once hidden.
  warning->setRemoveFromSuperViewOnHide(true);
  warning->show(true);
  // Shows the warning animated, then hides it after 0.8; once hidden it removes itself from the
  // view.
  warning->hide(true, 0.8);
}

void AnsDistributeView::textViewDidChange(pf::TextView& textView) {
  currentTextView = textView.sharedAs<pf::TextView>();
  // With a limit of 140, 139 units leave 1 and only update the counter; 140 units leave 0 and
  // warn.
  if (leftWordQty() > 0) {
    showCounter(leftWordQty());
    return;
  }
  warnOverLimit(textView, contentLimitedSize_);
  const auto text = content().value_or("");
  // Keeps at most the limit's count of units, with a negative limit taken as 0; setContent then
  // sets the counter to 0.
  setContent(pf::utf16::prefix(text, static_cast<size_t>(std::max(contentLimitedSize_, 0))));
}

void AnsDistributeView::leftTouchDown(const pf::ObjectPtr&) {
  // Both touch-down actions only highlight; nothing is sent to the delegate until the tap ends.
  if (auto background = leftBgItem.lock()) background->setHighlighted(true);
}

void AnsDistributeView::rightTouchDown(const pf::ObjectPtr&) {
  if (auto background = rightBgItem.lock()) background->setHighlighted(true);
}

void AnsDistributeView::selectedLeftBtn(const pf::ObjectPtr&) {
  if (auto background = leftBgItem.lock()) background->setHighlighted(false);
  // A delegate that is gone makes the tap do nothing beyond clearing the highlight.
  if (auto listener = delegate.lock()) listener->selectedLeftBtnItem();
}

void AnsDistributeView::selectedRightBtn(const pf::ObjectPtr&) {
  if (auto background = rightBgItem.lock()) background->setHighlighted(false);
  if (auto listener = delegate.lock()) listener->selectedRightBtnItem();
}

}  // namespace app
