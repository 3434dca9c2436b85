/*
 * Lays out the top navigation item of the stack whenever layout runs. It places left or back,
 * right and title views from the edges inward, and removes any view it placed last time but not
 * this time. Pushes and pops ask the delegate first and tell it afterwards. Each item in the stack
 * gets a change handler that only requests another layout, so edits to an item take effect on the
 * next layout pass.
 */
#include "platform/ui/controls/NavigationBar.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/application/SystemStyle.h"
#include "platform/ui/controls/BarButtonItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/NavigationItem.h"
#include "platform/ui/layers/CurrentContext.h"
#include "platform/ui/views/Label.h"

namespace pf {

namespace {

// Space between the bar's edges and the outermost items.
constexpr double kBarMargin = 8;
// Space left after each placed item view and after the back button.
constexpr double kItemGap = 6;

}  // namespace

NavigationBar::NavigationBar() : NavigationBar(Rect()) {}

NavigationBar::NavigationBar(const Rect& frame)
    : View(frame),
      titleLabel_(std::make_shared<Label>()),
      backButton_(Button::buttonWithType(Button::Type::Custom)) {
  // The back button's highlighted title is the tint at 30% alpha; left alignment keeps its title
  // against the leading edge.
  titleLabel_->setFont(SystemStyle::barTitleFont());
  titleLabel_->setTextAlignment(TextAlignment::center);
  titleLabel_->setLineBreakMode(LineBreakMode::truncatingTail);
  backButton_->titleLabel()->setFont(SystemStyle::barItemFont());
  backButton_->setTitleColor(SystemStyle::tint(), Control::kNormal);
  backButton_->setTitleColor(SystemStyle::tint().withAlpha(0.3), Control::kHighlighted);
  backButton_->setContentHorizontalAlignment(Control::ContentHorizontalAlignment::Left);
}

std::shared_ptr<NavigationItem> NavigationBar::topItem() const {
  return items_.empty() ? nullptr : items_.back();
}

std::shared_ptr<NavigationItem> NavigationBar::backItem() const {
  return items_.size() < 2 ? nullptr : items_[items_.size() - 2];
}

void NavigationBar::watch(const std::shared_ptr<NavigationItem>& item) {
  std::weak_ptr<NavigationBar> weak = sharedAs<NavigationBar>();
  // Captures the bar weakly, since the bar owns the item and a strong capture would keep both
  // alive.
  item->setChangeHandler([weak] {
    if (auto bar = weak.lock()) bar->setNeedsLayout();
  });
}

void NavigationBar::setItems(std::vector<std::shared_ptr<NavigationItem>> items, bool animated) {
  (void)animated;
  // Null entries are dropped, so topItem and backItem never return a null taken from the stack.
  std::erase(items, nullptr);
  items_ = std::move(items);
  for (const auto& item : items_) watch(item);
  setNeedsLayout();
}

void NavigationBar::pushNavigationItem(const std::shared_ptr<NavigationItem>& item, bool animated) {
  (void)animated;
  // Null items and items already in the stack are ignored, and the delegate is not asked about
  // them.
  if (!item || std::find(items_.begin(), items_.end(), item) != items_.end()) return;
  // Keeps the bar alive through the delegate callbacks.
  auto self = sharedAs<NavigationBar>();
  const auto delegate = delegate_.lock();
  if (delegate && !delegate->shouldPushItem(*this, *item)) return;
  items_.push_back(item);
  watch(item);
  setNeedsLayout();
  if (delegate) delegate->didPushItem(*this, *item);
}

std::shared_ptr<NavigationItem> NavigationBar::popNavigationItemAnimated(bool animated) {
  (void)animated;
  // The bottom item is never popped.
  if (items_.size() < 2) return nullptr;
  auto self = sharedAs<NavigationBar>();
  const auto item = items_.back();
  const auto delegate = delegate_.lock();
  if (delegate && !delegate->shouldPopItem(*this, *item)) return nullptr;
  // The delegate may have changed the stack itself (a navigation controller popping its screen).
  if (!items_.empty() && items_.back() == item) items_.pop_back();
  // The popped item no longer triggers layout of this bar.
  item->setChangeHandler({});
  setNeedsLayout();
  if (delegate) delegate->didPopItem(*this, *item);
  return item;
}

void NavigationBar::setBarStyle(BarStyle style) {
  barStyle_ = style;
  setNeedsDisplay();
  // Layout is needed too, since the title label's colour is picked from the style during layout.
  setNeedsLayout();
}

void NavigationBar::setTintColor(std::optional<Color> color) {
  tint_ = color;
  setNeedsDisplay();
}

void NavigationBar::setTranslucent(bool translucent) {
  translucent_ = translucent;
  setNeedsDisplay();
}

Size NavigationBar::sizeThatFits(Size size) const {
  // Keeps the offered width; the height is always 44.
  return {size.width, kHeight};
}

void NavigationBar::show(const std::shared_ptr<View>& view) {
  if (view->superview().get() != this) addSubview(view);
  shown_.push_back(view);
}

void NavigationBar::removeUnshown(const std::vector<std::shared_ptr<View>>& before) {
  for (const auto& view : before) {
    if (std::find(shown_.begin(), shown_.end(), view) == shown_.end() && view->superview().get() == this) {
      view->removeFromSuperview();
    }
  }
}

void NavigationBar::layoutSubviews() {
  // The views placed by the previous pass; layoutTopItem rebuilds shown_ and anything from this
  // list it did not show is then removed.
  const std::vector<std::shared_ptr<View>> before = std::move(shown_);
  shown_.clear();
  layoutTopItem();
  removeUnshown(before);
}

void NavigationBar::layoutTopItem() {
  backButtonShown_ = false;
  const auto top = topItem();
  if (!top) return;
  const Rect area = bounds();
  const double height = area.size.height;
  auto placeRow = [&](const std::vector<std::shared_ptr<BarButtonItem>>& row, double x, bool fromRight) {
    for (const auto& item : row) {
      auto view = item->view();
      // An item without a view only reserves its width as empty space.
      if (!view) {
        x += fromRight ? -item->width() : item->width();
        continue;
      }
      Size size = view->frame().size;
      size.height = std::min(size.height, height);
      const double left = fromRight ? x - size.width : x;
      // Each view keeps its width, is capped at the bar height and centred vertically: from x 8,
      // views of width 30 and 40 go at 8 and 44, returning 90.
      view->setFrame({{left, std::floor((height - size.height) / 2)}, size});
      show(view);
      // The returned edge includes a trailing gap, on the left or on the right.
      x = fromRight ? left - kItemGap : left + size.width + kItemGap;
    }
    return x;
  };
  double leftEdge = kBarMargin;
  if (!top->leftBarButtonItems().empty()) {
    leftEdge = placeRow(top->leftBarButtonItems(), kBarMargin, false);
  } else if (const auto below = backItem(); below && !top->hidesBackButton()) {
    const auto back = below->backBarButtonItem();
    // The title comes from the item below's back item, else the item below's own title, else
    // "Back".
    std::string title = back && back->title() ? *back->title() : below->title().value_or("Back");
    backButton_->setTitle("‹ " + title, Control::kNormal);
    backButton_->sizeToFit();
    Size size = backButton_->frame().size;
    // The back button takes at most a third of the bar's width.
    size.width = std::min(size.width, area.size.width / 3);
    backButton_->setFrame({{kBarMargin, std::floor((height - size.height) / 2)}, size});
    // Clears every action, untargeted ones included, so repeated layouts leave exactly one pop
    // action.
    backButton_->removeTarget(nullptr, {}, Control::kAllEvents);
    std::weak_ptr<NavigationBar> weak = sharedAs<NavigationBar>();
    backButton_->addAction(
        [weak](Control&, unsigned) {
          if (auto bar = weak.lock()) bar->popNavigationItemAnimated(true);
        },
        Control::kTouchUpInside);
    show(backButton_);
    backButtonShown_ = true;
    leftEdge = kBarMargin + size.width + kItemGap;
  }
  const double rightEdge = placeRow(top->rightBarButtonItems(), area.size.width - kBarMargin, true);
  // The title is centred on the bar when it fits there, else in the room between the items.
  const double room = std::max(0.0, rightEdge - leftEdge);
  std::shared_ptr<View> title = top->titleView();
  if (!title) {
    titleLabel_->setText(top->title());
    titleLabel_->setTextColor(barStyle_ == BarStyle::Default ? Color::black() : Color::white());
    title = titleLabel_;
    const Size fitted = titleLabel_->sizeThatFits({0, 0});
    titleLabel_->setFrame({{0, 0}, {std::min(fitted.width, room), height}});
  }
  Rect frame = title->frame();
  frame.size.width = std::min(frame.size.width, room);
  frame.size.height = std::min(frame.size.height, height);
  double x = std::floor((area.size.width - frame.size.width) / 2);
  // Centred unless that crosses an item: with width 320, edges 90 and 256, a 150-wide title
  // centres at 85 and is moved to 90, while a 100-wide one stays at 110.
  x = std::clamp(x, leftEdge, std::max(leftEdge, rightEdge - frame.size.width));
  frame.origin = {x, std::floor((height - frame.size.height) / 2)};
  title->setFrame(frame);
  show(title);
}

void NavigationBar::drawRect(const Rect& rect) {
  (void)rect;
  GraphicsContext* context = CurrentContext::get();
  if (!context) return;
  const Rect area = bounds();
  const bool dark = barStyle_ != BarStyle::Default;
  // Dark styles fill near-black, at 0.8 alpha for the translucent one; a tint colour replaces
  // either fill entirely.
  Color fill = dark ? Color::fromWhite(0.1, barStyle_ == BarStyle::BlackTranslucent ? 0.8 : 1)
                    : SystemStyle::barBackground();
  if (tint_) fill = *tint_;
  context->setFillColor(fill);
  context->fillRect(area);
  context->setFillColor(dark ? Color::black() : SystemStyle::separator());
  // A half-point line along the bottom edge, black for the dark styles.
  context->fillRect({{0, area.size.height - 0.5}, {area.size.width, 0.5}});
}

}  // namespace pf
