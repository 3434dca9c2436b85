/*
 * Draws a progress bar as two fills. The whole bounds are filled in the track colour, then a
 * left-aligned part as wide as progress times the width in the progress colour. Setters store the
 * value and request a redraw. Unset colours fall back to the system style's defaults.
 */
#include "platform/ui/views/ProgressView.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/application/SystemStyle.h"
#include "platform/ui/layers/CurrentContext.h"

namespace pf {

// The default frame is 150 by 2 points.
ProgressView::ProgressView() : ProgressView(Rect({0, 0}, {150, 2})) {}

ProgressView::ProgressView(Style style) : ProgressView() {
  style_ = style;
}

ProgressView::ProgressView(const Rect& frame) : View(frame) {
  setOpaque(false);
}

void ProgressView::setProgressViewStyle(Style style) {
  style_ = style;
  setNeedsDisplay();
}

void ProgressView::setProgress(float progress, bool animated) {
  (void)animated;
  // NaN becomes 0 and any other value is clamped, so 1.7 becomes 1 and -0.2 becomes 0. The
  // animated flag has no effect.
  progress_ = std::isnan(progress) ? 0.0f : std::clamp(progress, 0.0f, 1.0f);
  setNeedsDisplay();
}

void ProgressView::setProgressTintColor(std::optional<Color> color) {
  progressTint_ = color;
  setNeedsDisplay();
}

void ProgressView::setTrackTintColor(std::optional<Color> color) {
  trackTint_ = color;
  setNeedsDisplay();
}

Size ProgressView::sizeThatFits(Size size) const {
  // Keeps the proposed width, and the height is always 2.
  return {size.width, 2};
}

void ProgressView::drawRect(const Rect& rect) {
  (void)rect;
  GraphicsContext* context = CurrentContext::get();
  if (!context) return;
  const Rect area = bounds();
  context->setFillColor(
      trackTint_.value_or(style_ == Style::Bar ? Color::clear() : SystemStyle::lightTrack()));
  context->fillRect(area);
  context->setFillColor(progressTint_.value_or(SystemStyle::tint()));
  context->fillRect({area.origin, {area.size.width * progress_, area.size.height}});
}

}  // namespace pf
