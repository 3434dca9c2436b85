/*
 * Draws the overlay's round indicator into the current graphics context. Each setter stores its
 * value and asks for a redraw, and drawRect picks the ring or the pie from the annular flag. Both
 * shapes start a quarter turn back from zero (the top) and sweep clockwise by progress times a
 * full turn.
 */
#include "ui/hud/RoundProgressView.h"

#include <numbers>

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Path.h"
#include "platform/ui/layers/CurrentContext.h"

namespace ui {

RoundProgressView::RoundProgressView() : RoundProgressView(pf::Rect{{0, 0}, {kSide, kSide}}) {}

RoundProgressView::RoundProgressView(const pf::Rect& frame) : pf::View(frame) {
  setBackgroundColor(pf::Color::clear());
  setOpaque(false);
}

void RoundProgressView::setProgress(float progress) {
  progress_ = progress;
  setNeedsDisplay();
}

void RoundProgressView::setAnnular(bool annular) {
  annular_ = annular;
  setNeedsDisplay();
}

void RoundProgressView::setProgressTintColor(const pf::Color& color) {
  progressTint_ = color;
  setNeedsDisplay();
}

void RoundProgressView::setBackgroundTintColor(const pf::Color& color) {
  backgroundTint_ = color;
  setNeedsDisplay();
}

void RoundProgressView::drawRect(const pf::Rect& rect) {
  (void)rect;
  pf::GraphicsContext* context = pf::CurrentContext::get();
  // With no current context nothing is drawn.
  if (!context) return;
  if (annular_) {
    drawRing(*context);
  } else {
    drawPie(*context);
  }
}

void RoundProgressView::drawPie(pf::GraphicsContext& context) const {
  const pf::Rect area = bounds();
  // The 2-point inset keeps the 2-point outline inside the bounds.
  const pf::Rect circle = area.insetBy(2, 2);
  context.setStrokeColor(progressTint_);
  context.setFillColor(backgroundTint_);
  context.setLineWidth(2);
  context.fillEllipse(circle);
  context.strokeEllipse(circle);

  const pf::Point centre{area.midX(), area.midY()};
  const double start = -std::numbers::pi / 2;
  pf::Path sector;
  sector.moveTo(centre);
  // The sector ends at progress·2π − π/2; for example 0.25 ends at 0, the right-hand side. Its
  // radius of (width − 4)/2 is 16.5 for a 37-point view.
  sector.addArc(centre, (area.size.width - 4) / 2, start, double(progress_) * 2 * std::numbers::pi + start, true);
  sector.closeSubpath();
  context.setFillColor(pf::Color::fromWhite(1, 1));
  context.fillPath(sector);
}

void RoundProgressView::drawRing(pf::GraphicsContext& context) const {
  const pf::Rect area = bounds();
  const pf::Point centre{area.midX(), area.midY()};
  // A 37-point view gives a radius of 16, so the 5-point line's outer edge lies at 18.5, half the
  // width.
  const double radius = (area.size.width - 5) / 2;
  const double start = -std::numbers::pi / 2;
  context.setLineWidth(5);
  context.setLineCap(pf::LineCap::round);
  context.setStrokeColor(backgroundTint_);
  // The track runs from −π/2 to 3π/2, which is one full circle.
  context.strokePath(pf::Path::withArc(centre, radius, start, 3 * std::numbers::pi / 2, true));
  context.setStrokeColor(progressTint_);
  context.strokePath(
      pf::Path::withArc(centre, radius, start, double(progress_) * 2 * std::numbers::pi + start, true));
}

}  // namespace ui
