/*
 * Builds, shows and dismisses an action sheet. The constructor and addButtonWithTitle collect
 * titles in order, and present turns each title into a button wired to
 * dismissWithClickedButtonIndex and inserts the sheet into the view or its window. layoutSubviews
 * and drawRect then place and paint the panel, sized by panelHeight. A file-wide list holds a
 * strong reference to each sheet from present until dismissal, so a showing sheet stays alive
 * without another owner. Cancel and destructive indices are positions in titles_, -1 for none, and
 * they decide a row's font, colour and place.
 */
#include "platform/ui/controls/ActionSheet.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Path.h"
#include "platform/text/StringDrawing.h"
#include "platform/ui/application/Device.h"
#include "platform/ui/application/SystemStyle.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/layers/CurrentContext.h"
#include "platform/ui/textinput/Keyboard.h"
#include "platform/ui/views/Window.h"
#include "platform/ui/views/Label.h"

namespace pf {

namespace {

// Sizes in points: row height, inset from the edges, space before a separate cancel row, title
// band height, and the tablet panel's width.
constexpr double kRow = 44;
constexpr double kMargin = 8;
constexpr double kGap = 8;
constexpr double kTitleHeight = 36;
constexpr double kPopoverWidth = 272;

// A function-local static, so the list exists on first use; visibleSheets hands out a copy of it.
std::vector<std::shared_ptr<ActionSheet>>& showing() {
  static std::vector<std::shared_ptr<ActionSheet>> sheets;
  return sheets;
}

}  // namespace

ActionSheet::ActionSheet(std::optional<std::string> title, std::weak_ptr<ActionSheetDelegate> delegate,
                         std::optional<std::string> cancelButtonTitle,
                         std::optional<std::string> destructiveButtonTitle,
                         std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), delegate_(std::move(delegate)) {
  setOpaque(false);
  // The order of addition sets the indices: with a destructive title, two others and a cancel
  // title, destructive is 0 and cancel is 3.
  if (destructiveButtonTitle) destructiveIndex_ = addButtonWithTitle(*destructiveButtonTitle);
  for (const std::string& other : otherButtonTitles) addButtonWithTitle(other);
  if (cancelButtonTitle) cancelIndex_ = addButtonWithTitle(*cancelButtonTitle);
}

std::vector<std::shared_ptr<ActionSheet>> ActionSheet::visibleSheets() {
  return showing();
}

long ActionSheet::addButtonWithTitle(const std::string& title) {
  titles_.push_back(title);
  // The new button's index is the count after the push minus one.
  return numberOfButtons() - 1;
}

std::optional<std::string> ActionSheet::buttonTitleAtIndex(long index) const {
  if (index < 0 || index >= numberOfButtons()) return std::nullopt;
  return titles_[static_cast<size_t>(index)];
}

void ActionSheet::setCancelButtonIndex(long index) {
  // An out-of-range index clears the role to -1 instead of keeping the old index.
  cancelIndex_ = index >= 0 && index < numberOfButtons() ? index : -1;
}

void ActionSheet::setDestructiveButtonIndex(long index) {
  destructiveIndex_ = index >= 0 && index < numberOfButtons() ? index : -1;
}

// Answers -1 when there are no buttons or every button is the cancel or destructive one.
long ActionSheet::firstOtherButtonIndex() const {
  for (long i = 0; i < numberOfButtons(); ++i) {
    if (i != cancelIndex_ && i != destructiveIndex_) return i;
  }
  return -1;
}

void ActionSheet::showInView(const std::shared_ptr<View>& view) {
  present(view, std::nullopt);
}

void ActionSheet::showFromRect(const Rect& rect, const std::shared_ptr<View>& view, bool animated) {
  (void)animated;
  // On a phone the rect is dropped, so showFromRect acts as showInView.
  const bool tablet = Device::currentDevice().userInterfaceIdiom() == Device::Idiom::Pad;
  present(view, tablet ? std::optional(rect) : std::nullopt);
}

void ActionSheet::present(const std::shared_ptr<View>& view, std::optional<Rect> anchor) {
  // Presenting a sheet that already shows, or presenting into no view, does nothing.
  if (visible_ || !view) return;
  auto self = sharedAs<ActionSheet>();
  visible_ = true;
  anchor_ = anchor;
  showing().push_back(self);
  // Buttons are rebuilt on each present, so titles added since an earlier showing appear.
  for (const auto& button : buttons_) button->removeFromSuperview();
  buttons_.clear();
  // The action holds the sheet weakly, so the buttons the sheet owns do not keep it alive.
  std::weak_ptr<ActionSheet> weak = self;
  for (long index = 0; index < numberOfButtons(); ++index) {
    auto button = Button::buttonWithType(Button::Type::Custom);
    button->setTitle(titles_[static_cast<size_t>(index)], Control::kNormal);
    const Color ink = index == destructiveIndex_ ? SystemStyle::destructive() : SystemStyle::tint();
    button->setTitleColor(ink, Control::kNormal);
    button->setTitleColor(ink.withAlpha(0.3), Control::kHighlighted);
    button->titleLabel()->setFont(index == cancelIndex_ ? Font::boldSystemFont(20) : Font::systemFont(20));
    button->addAction(
        [weak, index](Control&, unsigned) {
          if (auto sheet = weak.lock()) sheet->dismissWithClickedButtonIndex(index, true);
        },
        Control::kTouchUpInside);
    addSubview(button);
    buttons_.push_back(std::move(button));
  }
  // A sheet rises over a desktop's keyboard bar as over a phone's keys: on the window, from the
  // view's top to the bar's bottom, its backdrop dimming the bar too.
  const auto bar = anchor ? nullptr : Keyboard::shared().accessoryOnWindow();
  // Only a bar in the same window widens the sheet; otherwise the sheet covers just the view's
  // bounds.
  if (bar && view->window() && bar->window() == view->window()) {
    const Rect shown = view->convertRectToView(view->bounds(), nullptr);
    // The height runs from the view's top, in window coordinates, to the lower of the two bottoms:
    // a view spanning 0 to 400 over a bar ending at 444 gives 444.
    const double bottom = std::max(shown.maxY(), bar->frame().maxY());
    setFrame({shown.origin, {shown.width(), bottom - shown.minY()}});
    view->window()->addSubview(self);
  } else {
    setFrame(view->bounds());
    view->addSubview(self);
  }
  setNeedsLayout();
  setNeedsDisplay();
}

void ActionSheet::dismissWithClickedButtonIndex(long buttonIndex, bool animated) {
  (void)animated;
  // dismissing_ stops a delegate callback from starting a second dismissal inside this one.
  if (!visible_ || dismissing_) return;
  // Holding self here keeps the sheet alive after erasing it from the list below drops its strong
  // reference.
  auto self = sharedAs<ActionSheet>();
  dismissing_ = true;
  // Locked once, so the same delegate gets all three calls even if the weak reference expires
  // meanwhile.
  const auto delegate = delegate_.lock();
  if (delegate) delegate->clickedButtonAtIndex(*this, buttonIndex);
  if (delegate) delegate->willDismissWithButtonIndex(*this, buttonIndex);
  visible_ = false;
  std::erase(showing(), self);
  removeFromSuperview();
  dismissing_ = false;
  if (delegate) delegate->didDismissWithButtonIndex(*this, buttonIndex);
}

double ActionSheet::panelHeight() const {
  // Only the bottom form sets the cancel row apart; the tablet panel keeps it flush.
  const bool cancelApart = cancelIndex_ >= 0 && !anchor_;
  const double rows = static_cast<double>(numberOfButtons());
  // With a title, four buttons and cancel apart: 36 + 4 × 44 + 8 = 220.
  return (title_ ? kTitleHeight : 0) + rows * kRow + (cancelApart ? kGap : 0);
}

void ActionSheet::layoutSubviews() {
  const Rect area = bounds();
  const double height = panelHeight();
  if (anchor_) {
    // Beside the rect, below it when there is room, else above.
    const double x = std::clamp(anchor_->midX() - kPopoverWidth / 2, kMargin,
                                std::max(kMargin, area.size.width - kPopoverWidth - kMargin));
    const double below = anchor_->maxY() + kMargin;
    // Falls back to above the rect when below does not fit, never closer than kMargin to the top.
    const double y =
        below + height <= area.size.height ? below : std::max(kMargin, anchor_->origin.y - kMargin - height);
    panel_ = {{x, y}, {kPopoverWidth, height}};
  } else {
    panel_ = {{kMargin, area.maxY() - kMargin - height}, {area.size.width - 2 * kMargin, height}};
  }
  double y = panel_.origin.y + (title_ ? kTitleHeight : 0);
  for (long index = 0; index < numberOfButtons(); ++index) {
    // The cancel row is skipped here so it goes last whatever its index.
    if (index == cancelIndex_) continue;
    buttons_[static_cast<size_t>(index)]->setFrame({{panel_.origin.x, y}, {panel_.size.width, kRow}});
    y += kRow;
  }
  // The bounds check covers a cancel index set after present to a title that has no button yet.
  if (cancelIndex_ >= 0 && cancelIndex_ < static_cast<long>(buttons_.size())) {
    if (!anchor_) y += kGap;
    buttons_[static_cast<size_t>(cancelIndex_)]->setFrame({{panel_.origin.x, y}, {panel_.size.width, kRow}});
  }
}

void ActionSheet::drawRect(const Rect& rect) {
  (void)rect;
  GraphicsContext* context = CurrentContext::get();
  if (!context) return;
  // The tablet panel dims the backdrop less than the bottom sheet.
  context->setFillColor(Color::fromWhite(0, anchor_ ? 0.1 : 0.4));
  context->fillRect(bounds());
  const bool cancelApart = cancelIndex_ >= 0 && !anchor_;
  Rect group = panel_;
  // The main group leaves out the cancel row and its gap; the cancel row gets its own rounded rect
  // below it.
  if (cancelApart) group.size.height -= kRow + kGap;
  context->setFillColor(Color::fromWhite(0.97));
  context->fillPath(Path::withRoundedRect(group, 12));
  if (cancelApart) {
    context->fillPath(
        Path::withRoundedRect({{panel_.origin.x, group.maxY() + kGap}, {panel_.size.width, kRow}}, 12));
  }
  if (title_) {
    const auto font = Font::systemFont(13);
    const Size size = StringDrawing::sizeOfText(
        *title_, *font, {panel_.size.width - 2 * kMargin, kTitleHeight}, LineBreakMode::truncatingTail);
    StringDrawing::drawText(
        *context, *title_,
        {{panel_.midX() - size.width / 2, panel_.origin.y + (kTitleHeight - size.height) / 2}, size}, *font,
        Color::fromWhite(0.55), LineBreakMode::truncatingTail, TextAlignment::center);
  }
  context->setFillColor(SystemStyle::separator());
  for (long index = 0; index < numberOfButtons(); ++index) {
    const Rect frame = buttons_[static_cast<size_t>(index)]->frame();
    // The first row is found by position, within half a point of the panel's top, so it gets no
    // separator; with a title the first button sits below the title band and gets one.
    const bool firstRow = std::abs(frame.origin.y - panel_.origin.y) < 0.5;
    const bool cancelRow = cancelApart && index == cancelIndex_;
    if (!firstRow && !cancelRow) context->fillRect({frame.origin, {frame.size.width, 0.5}});
  }
}

}  // namespace pf
