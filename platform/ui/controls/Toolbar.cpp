/*
 * Lays bar button items out in one row between fixed margins, with gaps between neighbours.
 * Fixed-width items take their widths first, and flexible spaces split what is left equally.
 * setItems replaces the subviews shown for items' views, and each item's change handler asks for a
 * new layout. drawRect fills the bar according to the style, translucency and tint.
 */
#include "platform/ui/controls/Toolbar.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/application/SystemStyle.h"
#include "platform/ui/controls/BarButtonItem.h"
#include "platform/ui/layers/CurrentContext.h"

namespace pf {

namespace {

constexpr double kToolbarMargin = 12;
constexpr double kToolbarGap = 10;

}  // namespace

Toolbar::Toolbar() : Toolbar(Rect()) {}

Toolbar::Toolbar(const Rect& frame) : View(frame) {}

void Toolbar::setItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated) {
  (void)animated;
  // Views from the previous items are removed first, so they do not stay on screen.
  for (const auto& view : shown_) view->removeFromSuperview();
  shown_.clear();
  items_ = std::move(items);
  std::weak_ptr<Toolbar> weak = sharedAs<Toolbar>();
  for (const auto& item : items_) {
    item->setChangeHandler([weak] {
      if (auto bar = weak.lock()) bar->setNeedsLayout();
    });
    // Only items with a view become subviews; shown_ records them for removal on the next
    // setItems.
    if (auto view = item->view()) {
      addSubview(view);
      shown_.push_back(view);
    }
  }
  setNeedsLayout();
}

void Toolbar::setBarStyle(BarStyle style) {
  barStyle_ = style;
  setNeedsDisplay();
}

void Toolbar::setTintColor(std::optional<Color> color) {
  tint_ = color;
  setNeedsDisplay();
}

void Toolbar::setTranslucent(bool translucent) {
  translucent_ = translucent;
  setNeedsDisplay();
}

Size Toolbar::sizeThatFits(Size size) const {
  return {size.width, kHeight};
}

void Toolbar::layoutSubviews() {
  const Rect area = bounds();
  double fixed = 0;
  int flexible = 0;
  std::vector<double> widths;
  for (const auto& item : items_) {
    double width = 0;
    // A flexible space counts toward the share and takes width 0 here. A fixed space uses its
    // width, and a view uses its item width if positive or else its frame width; any other item is
    // 0 wide.
    if (item->systemItem() == BarButtonItem::SystemItem::FlexibleSpace) {
      ++flexible;
    } else if (item->systemItem() == BarButtonItem::SystemItem::FixedSpace) {
      width = item->width();
    } else if (auto view = item->view()) {
      width = item->width() > 0 ? item->width() : view->frame().size.width;
    }
    widths.push_back(width);
    fixed += width;
  }
  // Gaps sit between every pair of items, spaces included. For example, width 320 with a 44 view,
  // a flexible space and a 44 view gives a room of 320 - 24 - 88 - 20 = 188. The second view lands
  // at x 264 and ends at 308.
  const double gaps = items_.empty() ? 0 : kToolbarGap * static_cast<double>(items_.size() - 1);
  // An overfull bar gives flexible spaces zero width, and the items then run past the right
  // margin.
  const double room = std::max(0.0, area.size.width - 2 * kToolbarMargin - fixed - gaps);
  const double share = flexible > 0 ? room / flexible : 0;
  double x = kToolbarMargin;
  for (size_t i = 0; i < items_.size(); ++i) {
    const auto& item = items_[i];
    if (item->systemItem() == BarButtonItem::SystemItem::FlexibleSpace) {
      x += share + kToolbarGap;
      continue;
    }
    if (auto view = item->view()) {
      // Views taller than the bar are cut to its height, then centred vertically on a whole-point
      // y.
      const double height = std::min(view->frame().size.height, area.size.height);
      view->setFrame({{x, std::floor((area.size.height - height) / 2)}, {widths[i], height}});
    }
    x += widths[i] + kToolbarGap;
  }
}

void Toolbar::drawRect(const Rect& rect) {
  (void)rect;
  GraphicsContext* context = CurrentContext::get();
  if (!context) return;
  const Rect area = bounds();
  // Every non-default style is dark; the translucent flag or the BlackTranslucent style lowers its
  // alpha to 0.8.
  const bool dark = barStyle_ != BarStyle::Default;
  Color fill = dark ? Color::fromWhite(0.1, translucent_ || barStyle_ == BarStyle::BlackTranslucent ? 0.8 : 1)
                    : SystemStyle::barBackground();
  // The tint colours only the default style's background.
  if (tint_ && !dark) fill = *tint_;
  context->setFillColor(fill);
  context->fillRect(area);
  context->setFillColor(dark ? Color::fromWhite(0, 1) : SystemStyle::separator());
  context->fillRect({{0, 0}, {area.size.width, 0.5}});
}

}  // namespace pf
