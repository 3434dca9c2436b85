/*
 * Shows an alert over the key window and keeps every alert now showing in a main-thread list.
 * show() moves itself to the main queue when called elsewhere, adds the alert to the list, builds
 * the message label and one button per title, then lays out and asks for a redraw. A button press
 * reaches dismissWithClickedButtonIndex through a weak reference. Both dismissal paths go through
 * dismiss, which records an answer only for a click, tells the delegate, drops the alert from the
 * list and its superview, and wakes the main run loop so a showModal wait re-checks.
 * layoutSubviews computes box_, and drawRect fills it.
 */
#include "platform/ui/controls/AlertView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Path.h"
#include "platform/text/StringDrawing.h"
#include "platform/ui/application/Application.h"
#include "platform/ui/application/SystemStyle.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/layers/CurrentContext.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/Window.h"

namespace pf {

namespace {

// Main thread only.
std::vector<std::shared_ptr<AlertView>>& showingAlerts() {
  // Holds a strong reference to each showing alert. An alert made with make_shared and shown, as
  // in showOnMainQueue, stays alive after its maker lets go, until dismiss or resetVisibleAlerts
  // erases it.
  static std::vector<std::shared_ptr<AlertView>> alerts;
  return alerts;
}

// Text wraps at this width minus the padding on both sides, 270 - 2 * 16 = 238 points.
constexpr double kBoxWidth = 270;
constexpr double kPadding = 16;
// One button row; boxHeight and layoutSubviews both count rows in multiples of this.
constexpr double kButtonHeight = 44;
constexpr double kCornerRadius = 12;
// Longer than any wait a test or user makes; the wait ends with the answer.
constexpr double kModalTimeout = 1e9;

std::shared_ptr<const Font> titleFont() {
  return Font::boldSystemFont(17);
}

std::shared_ptr<const Font> messageFont() {
  return Font::systemFont(13);
}

// Answers zero for an absent or empty string, so neither boxHeight nor layout reserves space for
// missing text.
double textHeight(const std::optional<std::string>& text, const Font& font) {
  if (!text || text->empty()) return 0;
  return StringDrawing::sizeOfText(*text, font, {kBoxWidth - 2 * kPadding, 0}, LineBreakMode::wordWrap)
      .height;
}

}  // namespace

AlertView::AlertView() {
  setOpaque(false);
}

// When a cancel title is given it is added first, so it gets index 0 and cancelButtonIndex_
// records it. Without one, cancelButtonIndex_ stays -1 and the other titles start at 0.
AlertView::AlertView(std::optional<std::string> title, std::optional<std::string> message,
                     std::weak_ptr<AlertViewDelegate> delegate, std::optional<std::string> cancelButtonTitle,
                     std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), message_(std::move(message)), delegate_(std::move(delegate)) {
  setOpaque(false);
  if (cancelButtonTitle) cancelButtonIndex_ = addButtonWithTitle(*cancelButtonTitle);
  for (const std::string& other : otherButtonTitles) addButtonWithTitle(other);
}

void AlertView::showOnMainQueue(std::optional<std::string> title, std::optional<std::string> message,
                                std::optional<std::string> cancelButtonTitle) {
  // The strings are moved into the closure. The alert is made on the main thread with no delegate
  // and no other buttons, and the showingAlerts list keeps it alive once the closure ends.
  DispatchQueue::main()->async(
      [title = std::move(title), message = std::move(message), cancel = std::move(cancelButtonTitle)] {
        std::make_shared<AlertView>(title, message, std::weak_ptr<AlertViewDelegate>(), cancel)->show();
      });
}

// Answers a copy of the list, so a caller may dismiss alerts while walking the result.
std::vector<std::shared_ptr<AlertView>> AlertView::visibleAlerts() {
  return showingAlerts();
}

// Each alert is marked not visible before it is detached, so a showModal wait on it ends with -1
// when its predicate is next checked. No delegate hears of this, and the run loop is not woken.
void AlertView::resetVisibleAlerts() {
  for (const auto& alert : showingAlerts()) {
    alert->visible_ = false;
    alert->removeFromSuperview();
  }
  showingAlerts().clear();
}

// The index is the count after the push minus one, so the first title gets 0. Buttons are made
// only in buildButtons, so a title added while showing gets a button only at the next show.
long AlertView::addButtonWithTitle(const std::string& title) {
  buttonTitles_.push_back(title);
  return numberOfButtons() - 1;
}

std::optional<std::string> AlertView::buttonTitleAtIndex(long buttonIndex) const {
  if (buttonIndex < 0 || buttonIndex >= numberOfButtons()) return std::nullopt;
  return buttonTitles_[static_cast<size_t>(buttonIndex)];
}

void AlertView::setCancelButtonIndex(long index) {
  // An out-of-range index clears the cancel button instead of keeping the old one. For example,
  // with 2 buttons, setCancelButtonIndex(5) leaves -1.
  cancelButtonIndex_ = index >= 0 && index < numberOfButtons() ? index : -1;
}

long AlertView::firstOtherButtonIndex() const {
  // Index 0 is skipped only when it is the cancel button. With a cancel button at 0 and no others,
  // first is 1, which is not below 1, so the answer is -1. With cancel at 2 of 3 buttons, the
  // answer is 0.
  const long first = cancelButtonIndex_ == 0 ? 1 : 0;
  return first < numberOfButtons() ? first : -1;
}

void AlertView::show() {
  // The posted closure captures self, which keeps the alert alive until the closure runs on the
  // main thread.
  auto self = sharedAs<AlertView>();
  if (!RunLoop::isMainThread()) {
    DispatchQueue::main()->async([self] { self->show(); });
    return;
  }
  // A second show while visible does nothing, so the alert never enters the list twice.
  if (visible_) return;
  visible_ = true;
  // Clears the answer from an earlier showing so that showModal waits anew.
  answer_.reset();
  showingAlerts().push_back(self);
  // Without a key window the alert still counts as visible and sits in the list, but it has no
  // frame, label or buttons. Only a dismiss or a reset takes it out.
  if (const auto window = Application::sharedApplication().keyWindow()) {
    setFrame(window->bounds());
    // The label and buttons are built before the alert joins the window, and layoutSubviews runs
    // afterwards, so willPresentAlertView sees the box and the frames in place.
    buildMessageLabel();
    buildButtons();
    window->addSubview(self);
    layoutSubviews();
    if (const auto delegate = delegate_.lock()) delegate->willPresentAlertView(*this);
    setNeedsDisplay();
  }
}

// self keeps the alert alive through the nested runs, even after dismiss erases it from the list.
long AlertView::showModal() {
  auto self = sharedAs<AlertView>();
  show();
  const auto loop = RunLoop::main();
  // A stop meant for an outer run does not end this wait; only the answer (or a reset) does.
  while (visible_ && !answer_) {
    loop->runUntilTrue([this] { return answer_.has_value() || !visible_; }, kModalTimeout);
  }
  // Answers -1 after dismissByCode or resetVisibleAlerts, since only a click sets answer_.
  return answer_.value_or(-1);
}

void AlertView::buildMessageLabel() {
  // Detaches the label from an earlier showing before replacing it, so repeated showings do not
  // stack labels.
  if (messageLabel_) messageLabel_->removeFromSuperview();
  messageLabel_.reset();
  if (!message_ || message_->empty()) return;
  messageLabel_ = std::make_shared<Label>();
  messageLabel_->setText(message_);
  messageLabel_->setFont(messageFont());
  messageLabel_->setTextColor(Color::black());
  messageLabel_->setBackgroundColor(Color::clear());
  messageLabel_->setTextAlignment(TextAlignment::center);
  messageLabel_->setLineBreakMode(LineBreakMode::wordWrap);
  messageLabel_->setNumberOfLines(0);
  messageLabel_->setUserInteractionEnabled(false);
  addSubview(messageLabel_);
}

void AlertView::buildButtons() {
  // Buttons from an earlier showing are detached the same way before the set is rebuilt.
  for (const auto& button : buttons_) button->removeFromSuperview();
  buttons_.clear();
  // Actions capture a weak reference, so buttons owned by the alert do not keep it alive in a
  // cycle.
  std::weak_ptr<AlertView> weak = sharedAs<AlertView>();
  for (long index = 0; index < numberOfButtons(); ++index) {
    auto button = Button::buttonWithType(Button::Type::Custom);
    button->setTitle(buttonTitles_[static_cast<size_t>(index)], Control::kNormal);
    button->setTitleColor(SystemStyle::tint(), Control::kNormal);
    button->setTitleColor(SystemStyle::tint().withAlpha(0.3), Control::kHighlighted);
    // The cancel title is bold only when other buttons stand beside it; a lone cancel button uses
    // the regular weight.
    button->titleLabel()->setFont(index == cancelButtonIndex_ && numberOfButtons() > 1
                                      ? Font::boldSystemFont(17)
                                      : Font::systemFont(17));
    button->addAction(
        [weak, index](Control&, unsigned) {
          // A press takes the click path, so the delegate hears clickedButtonAtIndex and a modal
          // wait answers this index.
          if (auto alert = weak.lock()) alert->dismissWithClickedButtonIndex(index, true);
        },
        Control::kTouchUpInside);
    addSubview(button);
    buttons_.push_back(std::move(button));
  }
}

// The height is padding, then title and message heights, a 4-point gap when both title and message
// are set, padding, and the button rows. Two buttons share one row; any other count gives one row
// each. With no text and 2 buttons: 16 + 16 + 44 = 76. With no text and 3 buttons: 16 + 16 + 132 =
// 164.
double AlertView::boxHeight() const {
  const double texts = textHeight(title_, *titleFont()) + textHeight(message_, *messageFont());
  const double rows = numberOfButtons() == 2 ? 1 : static_cast<double>(numberOfButtons());
  return kPadding + texts + (title_ && message_ ? 4 : 0) + kPadding + rows * kButtonHeight;
}

void AlertView::layoutSubviews() {
  const Rect area = bounds();
  // The box is capped at the window height minus 20, so a box of 400 in a 300-point window becomes
  // 280 high and its message is squeezed.
  const double height = std::min(boxHeight(), area.size.height - 20);
  // The box is centred with its origin floored to whole points. For example, a 320-wide window
  // gives x = (320 - 270) / 2 = 25.
  box_ = {{std::floor((area.size.width - kBoxWidth) / 2), std::floor((area.size.height - height) / 2)},
          {kBoxWidth, height}};
  // The buttons fill the bottom of the box, using the same row rule as boxHeight.
  const double buttonsTop = box_.maxY() - (numberOfButtons() == 2 ? 1 : numberOfButtons()) * kButtonHeight;
  if (messageLabel_) {
    const double titleHeight = textHeight(title_, *titleFont());
    // The message starts below the title plus the 4-point gap, or straight after the top padding
    // when there is no title.
    const double top = box_.origin.y + kPadding + (titleHeight > 0 ? titleHeight + 4 : 0);
    // The height is cut to end half a padding (8 points) above the buttons and never goes
    // negative, which matters when the box height was capped.
    messageLabel_->setFrame({{box_.origin.x + kPadding, top},
                             {kBoxWidth - 2 * kPadding, std::max(0.0, std::min(textHeight(message_, *messageFont()),
                                                                               buttonsTop - kPadding / 2 - top))}});
  }
  for (size_t i = 0; i < buttons_.size(); ++i) {
    // Two buttons each take half the width on the same row. Any other count stacks full-width
    // buttons by index.
    if (buttons_.size() == 2) {
      buttons_[i]->setFrame({{box_.origin.x + kBoxWidth / 2 * static_cast<double>(i), buttonsTop},
                             {kBoxWidth / 2, kButtonHeight}});
    } else {
      buttons_[i]->setFrame(
          {{box_.origin.x, buttonsTop + kButtonHeight * static_cast<double>(i)}, {kBoxWidth, kButtonHeight}});
    }
  }
}

// Dims the whole bounds with 40% black and fills the rounded box, then draws the title. The
// message is drawn by its label.
void AlertView::drawRect(const Rect& rect) {
  (void)rect;
  GraphicsContext* context = CurrentContext::get();
  if (!context) return;
  context->setFillColor(Color::fromWhite(0, 0.4));
  context->fillRect(bounds());
  context->setFillColor(Color::fromWhite(0.97));
  context->fillPath(Path::withRoundedRect(box_, kCornerRadius));
  if (title_ && !title_->empty()) {
    const double y = box_.origin.y + kPadding;
    StringDrawing::drawText(*context, *title_,
                            {{box_.origin.x + kPadding, y}, {kBoxWidth - 2 * kPadding, textHeight(title_, *titleFont())}},
                            *titleFont(), Color::black(), LineBreakMode::wordWrap, TextAlignment::center);
  }
  // Hairlines above the buttons and between two side by side.
  context->setFillColor(SystemStyle::separator());
  // Each button gets a 0.5-point line along its top edge, which separates every stacked row from
  // the one above.
  for (const auto& button : buttons_) {
    const Rect frame = button->frame();
    context->fillRect({frame.origin, {frame.size.width, 0.5}});
  }
  // Two side-by-side buttons also get a vertical line at the left edge of the right one.
  if (buttons_.size() == 2) {
    const Rect right = buttons_[1]->frame();
    context->fillRect({right.origin, {0.5, right.size.height}});
  }
}

// animated is ignored. This is the click path, so the index becomes the answer.
void AlertView::dismissWithClickedButtonIndex(long buttonIndex, bool animated) {
  (void)animated;
  dismiss(buttonIndex, true);
}

void AlertView::dismissByCode(long buttonIndex, bool animated) {
  (void)animated;
  dismiss(buttonIndex, false);
}

void AlertView::dismiss(long buttonIndex, bool clicked) {
  // Guards against re-entry: a dismissal started from a delegate callback during dismissal, or one
  // on an alert not showing, does nothing.
  if (!visible_ || dismissing_) return;
  auto self = sharedAs<AlertView>();  // the delegate may drop its own
  dismissing_ = true;
  // Only a click sets answer_; a dismissal by code leaves a modal wait answering -1.
  if (clicked) answer_ = buttonIndex;
  const auto delegate = delegate_.lock();
  // The delegate hears click, then will-dismiss, while the alert is still visible and in its
  // window.
  if (delegate && clicked) delegate->clickedButtonAtIndex(*this, buttonIndex);
  if (delegate) delegate->willDismissWithButtonIndex(*this, buttonIndex);
  visible_ = false;
  auto& alerts = showingAlerts();
  // Erases this alert's entry by pointer equality.
  alerts.erase(std::remove(alerts.begin(), alerts.end(), self), alerts.end());
  removeFromSuperview();
  // Cleared before didDismiss, so a delegate that shows the alert again there can later dismiss
  // it.
  dismissing_ = false;
  if (delegate) delegate->didDismissWithButtonIndex(*this, buttonIndex);
  // Wakes the main loop so a showModal wait blocked in it re-checks its predicate.
  RunLoop::main()->wake();
}

}  // namespace pf
