/*
 * Draws an on/off switch whose frame always has the fixed kSize, whatever frame is passed in. A
 * touch that ends within the bounds plus slop flips the state and sends value changed, whereas
 * setOn alone sends nothing. drawRect paints the track, then the knob, then a dimming veil when
 * disabled.
 */
#include "platform/ui/controls/Switch.h"

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Path.h"
#include "platform/ui/application/SystemStyle.h"
#include "platform/ui/layers/CurrentContext.h"

namespace pf {

Switch::Switch() : Switch(Rect()) {}

// Only the frame's origin is kept; the size is forced to kSize, as setFrame also does.
Switch::Switch(const Rect& frame) : Control({frame.origin, kSize}) {
  setOpaque(false);
}

void Switch::setFrame(const Rect& frame) {
  Control::setFrame({frame.origin, kSize});
}

Size Switch::sizeThatFits(Size size) const {
  (void)size;
  return kSize;
}

void Switch::setOn(bool on, bool animated) {
  (void)animated;
  if (on_ == on) return;
  on_ = on;
  setNeedsDisplay();
}

void Switch::setOnTintColor(std::optional<Color> color) {
  onTint_ = color;
  setNeedsDisplay();
}

void Switch::setThumbTintColor(std::optional<Color> color) {
  thumbTint_ = color;
  setNeedsDisplay();
}

void Switch::endTracking(Point point) {
  // A negative inset grows the rectangle, so a touch may end up to kTrackingSlop outside the
  // bounds and still count; ending further out cancels the flip.
  if (!bounds().insetBy(-kTrackingSlop, -kTrackingSlop).contains(point)) return;
  auto self = sharedAs<Switch>();
  setOn(!on_, true);
  // setOn sends no event, so the value-changed event is sent here for taps.
  sendActionsForControlEvents(kValueChanged);
}

void Switch::drawRect(const Rect& rect) {
  (void)rect;
  GraphicsContext* context = CurrentContext::get();
  if (!context) return;
  const Rect track = bounds().insetBy(0.5, 0.5);
  const double radius = track.size.height / 2;
  const Path outline = Path::withRoundedRect(track, radius);
  if (on_) {
    context->setFillColor(onTint_.value_or(SystemStyle::onTint()));
    context->fillPath(outline);
  } else {
    context->setFillColor(Color::white());
    context->fillPath(outline);
    context->setStrokeColor(SystemStyle::lightTrack());
    context->setLineWidth(1.5);
    context->strokePath(outline);
  }
  // The knob leaves a 1.5-point margin on each side. With height 31 it is 28 across, sitting at x
  // 1.5 when off and 51 - 28 - 1.5 = 21.5 when on.
  const double side = bounds().size.height - 3;
  const double x = on_ ? bounds().maxX() - side - 1.5 : 1.5;
  const Rect knob{{x, 1.5}, {side, side}};
  context->saveGState();
  context->setShadow({0, 2}, 3, Color::fromWhite(0, 0.3));
  context->setFillColor(thumbTint_.value_or(Color::white()));
  context->fillEllipse(knob);
  context->restoreGState();
  // The half-transparent white is painted over track and knob alike, so it dims the whole switch.
  if (!isEnabled()) {
    context->setFillColor(Color::fromWhite(1, 0.5));
    context->fillPath(outline);
  }
}

}  // namespace pf
