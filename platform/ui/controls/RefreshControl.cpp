/*
 * Builds the pull-to-refresh control that sits above a scroll view's content, at y = −kHeight. The
 * owning scroll view calls scrollViewDidScroll on each scroll; that call sizes the control to the
 * scroll view's width, turns the pull distance into arrow progress and, once the pull passes the
 * full height during a drag, starts refreshing. beginRefreshing and endRefreshing add and remove
 * kHeight on the scroll view's top inset, so the control stays in view while it refreshes. The
 * label and spinner are made in the constructor but are added as subviews only on moving to a
 * superview or on layout.
 */
#include "platform/ui/controls/RefreshControl.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Path.h"
#include "platform/text/Font.h"
#include "platform/ui/layers/CurrentContext.h"
#include "platform/ui/views/ActivityIndicatorView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/ScrollView.h"

namespace pf {

namespace {

// One flag shared by every instance, read through isAvailable.
bool refreshControlAvailable = true;

constexpr double kRefreshArrowRadius = 11;
constexpr double kRefreshArrowLine = 3;
constexpr double kRefreshTitleHeight = 25;
// The arrow starts once the pull passes this share of the control's height.
constexpr double kRefreshArrowStart = 0.3;

Color refreshControlGrey() {
  return Color::fromWhite(0.5, 1.0);
}

}  // namespace

bool RefreshControl::isAvailable() {
  return refreshControlAvailable;
}

void RefreshControl::setAvailable(bool available) {
  refreshControlAvailable = available;
}

RefreshControl::RefreshControl() : Control(Rect(0, -kHeight, 320, kHeight)) {
  setAutoresizingMask(kFlexibleWidth | kFlexibleBottomMargin);
  setBackgroundColor(Color::clear());
  label_ = std::make_shared<Label>();
  label_->setFont(Font::systemFont(13));
  label_->setTextColor(refreshControlGrey());
  label_->setBackgroundColor(Color::clear());
  label_->setTextAlignment(TextAlignment::center);
  spinner_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorView::Style::Gray);
  spinner_->setColor(refreshControlGrey());
}

void RefreshControl::ensureSubviews() {
  // Added once the control is shared: a view cannot be a superview while it is being made.
  if (label_->superview().get() == this) return;
  addSubview(label_);
  addSubview(spinner_);
}

void RefreshControl::didMoveToSuperview() {
  Control::didMoveToSuperview();
  ensureSubviews();
  setNeedsLayout();
}

void RefreshControl::setAttributedTitle(std::optional<std::string> title) {
  title_ = std::move(title);
  label_->setText(title_);
  setNeedsLayout();
}

Point RefreshControl::indicatorCenter() const {
  const Rect b = bounds();
  const bool titled = title_ && !title_->empty();
  // With a non-empty title, the indicator moves 10 points up to leave room for the label along the
  // bottom edge.
  return {b.midX(), titled ? b.midY() - 10 : b.midY()};
}

void RefreshControl::layoutSubviews() {
  ensureSubviews();
  const Rect b = bounds();
  const bool titled = title_ && !title_->empty();
  // An empty rect collapses the label when there is no title or the title is empty.
  label_->setFrame(titled ? Rect(0, b.maxY() - kRefreshTitleHeight, b.width(), kRefreshTitleHeight) : Rect());
  spinner_->setFrame(Rect({0, 0}, spinner_->sizeThatFits({})));
  spinner_->setCenter(indicatorCenter());
  setNeedsDisplay();
}

void RefreshControl::setArrowProgress(double progress) {
  progress = std::clamp(progress, 0.0, 1.0);
  // The clamp comes first, so any value past either end collapses to 0 or 1, and a repeat skips
  // the redraw.
  if (progress == arrowProgress_) return;
  arrowProgress_ = progress;
  setNeedsDisplay();
}

// Three quarters of a circle at full progress, from the top clockwise, with a head at its end.
void RefreshControl::drawRect(const Rect&) {
  GraphicsContext* context = CurrentContext::get();
  // While refreshing, the spinner takes the arrow's place, so no arrow is drawn.
  if (!context || refreshing_ || arrowProgress_ <= 0) return;
  const Point center = indicatorCenter();
  const double start = -std::numbers::pi / 2;
  // Progress 0.5 gives an arc of 0.75π, running from the top (−π/2) to π/4.
  const double end = start + arrowProgress_ * 1.5 * std::numbers::pi;
  context->setStrokeColor(refreshControlGrey());
  context->setFillColor(refreshControlGrey());
  context->setLineWidth(kRefreshArrowLine);
  context->setLineCap(LineCap::round);
  context->strokePath(Path::withArc(center, kRefreshArrowRadius, start, end, true));
  const Point tip{center.x + std::cos(end) * kRefreshArrowRadius, center.y + std::sin(end) * kRefreshArrowRadius};
  // along is the tangent in the drawing direction and out is the radial direction. The head is a
  // triangle with its point 5 ahead of the tip along the tangent and its base 5 to either side of
  // the tip, across the line.
  const Point along{-std::sin(end), std::cos(end)};
  const Point out{std::cos(end), std::sin(end)};
  const double head = 5;
  Path arrowHead;
  arrowHead.moveTo({tip.x + along.x * head, tip.y + along.y * head});
  arrowHead.lineTo({tip.x + out.x * head, tip.y + out.y * head});
  arrowHead.lineTo({tip.x - out.x * head, tip.y - out.y * head});
  arrowHead.closeSubpath();
  context->fillPath(arrowHead);
}

void RefreshControl::beginRefreshing() {
  if (refreshing_) return;
  refreshing_ = true;
  spinner_->startAnimating();
  setNeedsDisplay();
  // The inset changes only when the superview is a ScrollView; otherwise only the state and the
  // spinner change.
  if (auto scroll = std::dynamic_pointer_cast<ScrollView>(superview())) {
    EdgeInsets inset = scroll->contentInset();
    inset.top += kHeight;
    scroll->setContentInset(inset);
  }
}

void RefreshControl::endRefreshing() {
  if (!refreshing_) return;
  refreshing_ = false;
  spinner_->stopAnimating();
  setNeedsDisplay();
  if (auto scroll = std::dynamic_pointer_cast<ScrollView>(superview())) {
    EdgeInsets inset = scroll->contentInset();
    inset.top -= kHeight;
    scroll->setContentInset(inset);
    // A load that ends before the pull's animation has moved the content still sends it home.
    const auto heading = scroll->animatedOffsetTarget();
    // The content counts as above its resting place if either its offset or a running animation's
    // target is above −inset.top.
    const bool above = scroll->contentOffset().y < -inset.top || (heading && heading->y < -inset.top);
    // While a finger drags, the content is left where it is.
    if (!scroll->isDragging() && above)
      scroll->setContentOffset({scroll->contentOffset().x, -inset.top}, true);
  }
}

void RefreshControl::scrollViewDidScroll(ScrollView& scrollView) {
  // The frame follows the scroll view's width on every scroll.
  setFrame(Rect(0, -kHeight, scrollView.bounds().width(), kHeight));
  // Any scroll without a drag, such as the bounce after the finger lifts, arms the next refresh.
  if (!scrollView.isDragging()) armed_ = true;
  const double pull = -(scrollView.contentOffset().y + scrollView.contentInset().top);
  // Progress starts at 30 % of the height: a pull of 18 gives 0, 39 gives (0.65 − 0.3) / 0.7 =
  // 0.5, and 60 or more gives 1 after the clamp.
  setArrowProgress((pull / kHeight - kRefreshArrowStart) / (1 - kRefreshArrowStart));
  // A refresh starts only during an armed drag, when none is running and the pull has reached the
  // full 60.
  if (refreshing_ || !armed_ || !scrollView.isDragging() || pull < kHeight) return;
  armed_ = false;
  beginRefreshing();
  sendActionsForControlEvents(kValueChanged);
}

}  // namespace pf
