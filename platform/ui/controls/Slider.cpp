/*
 * Keeps a value clamped to [minimum, maximum] and maps touches and drawing onto a horizontal
 * track. Touch tracking converts a touch's x position along trackRectForBounds into a value
 * through track(). drawRect splits the track at the thumb's centre into a filled part and a
 * remaining part, then draws the thumb. Each part comes from a per-state image, which falls back
 * to the normal state's image, or else from a colour. Because trackRectForBounds is virtual and
 * used by both tracking and drawing, an override moves both together.
 */
#include "platform/ui/controls/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Path.h"
#include "platform/ui/application/SystemStyle.h"
#include "platform/ui/layers/CurrentContext.h"

namespace pf {

namespace {

constexpr double kThumbSide = 28;
constexpr double kTrackHeight = 2;

}  // namespace

Slider::Slider() : Slider(Rect()) {}

Slider::Slider(const Rect& frame) : Control(frame) {
  setOpaque(false);
}

void Slider::setValue(float value, bool animated) {
  (void)animated;
  // The upper bound max(minimum, maximum) keeps std::clamp's low-not-above-high requirement. For
  // example, with range 0 to 10, a value of 12 becomes 10 and -3 becomes 0.
  const float clamped = std::clamp(value, minimum_, std::max(minimum_, maximum_));
  // An unchanged value skips the redraw.
  if (clamped == value_) return;
  value_ = clamped;
  setNeedsDisplay();
}

void Slider::setMinimumValue(float minimum) {
  minimum_ = minimum;
  // The range never inverts, and the current value is re-clamped. For example, with range 0 to 1
  // and value 0.5, setMinimumValue(2) raises the maximum to 2 and the value to 2.
  if (maximum_ < minimum_) maximum_ = minimum_;
  setValue(value_);
}

void Slider::setMaximumValue(float maximum) {
  maximum_ = maximum;
  // This mirrors setMinimumValue: lowering the maximum below the minimum pulls the minimum down
  // with it.
  if (minimum_ > maximum_) minimum_ = maximum_;
  setValue(value_);
}

void Slider::setMinimumTrackTintColor(std::optional<Color> color) {
  minimumTint_ = color;
  setNeedsDisplay();
}

void Slider::setMaximumTrackTintColor(std::optional<Color> color) {
  maximumTint_ = color;
  setNeedsDisplay();
}

void Slider::setThumbImage(std::shared_ptr<const Image> image, unsigned state) {
  thumbImages_[state] = std::move(image);
  setNeedsDisplay();
}

void Slider::setMinimumTrackImage(std::shared_ptr<const Image> image, unsigned state) {
  minimumTrackImages_[state] = std::move(image);
  setNeedsDisplay();
}

void Slider::setMaximumTrackImage(std::shared_ptr<const Image> image, unsigned state) {
  maximumTrackImages_[state] = std::move(image);
  setNeedsDisplay();
}

std::shared_ptr<const Image> Slider::lookUp(const ImageMap& images, unsigned state) {
  // A null image stored for the state falls through to the normal state's entry; with no entry at
  // all the result is null.
  if (auto it = images.find(state); it != images.end() && it->second) return it->second;
  if (auto it = images.find(kNormal); it != images.end()) return it->second;
  return nullptr;
}

std::shared_ptr<const Image> Slider::currentThumbImage() const {
  return lookUp(thumbImages_, state());
}

Size Slider::thumbSize() const {
  const auto image = currentThumbImage();
  // With no thumb image the thumb is the 28-point default square.
  return image ? image->size() : Size{kThumbSide, kThumbSide};
}

Rect Slider::trackRectForBounds(const Rect& bounds) const {
  // Insetting by half the thumb width lets the thumb's centre reach both ends without leaving the
  // bounds. For example, bounds width 200 and thumb 28 give a track at x 14, width 172. The width
  // is floored at 0.
  const double inset = thumbSize().width / 2;
  return {{bounds.origin.x + inset, bounds.midY() - kTrackHeight / 2},
          {std::max(0.0, bounds.size.width - 2 * inset), kTrackHeight}};
}

Rect Slider::thumbRectForBounds(const Rect& bounds, const Rect& trackRect, float value) const {
  (void)bounds;
  const Size size = thumbSize();
  // This is the value's fraction of the range; an empty range (minimum equals maximum) puts the
  // thumb at the track's start.
  const double span = maximum_ > minimum_ ? (value - minimum_) / (maximum_ - minimum_) : 0;
  const double x = trackRect.origin.x + span * trackRect.size.width;
  return {{x - size.width / 2, trackRect.midY() - size.height / 2}, size};
}

void Slider::track(Point point) {
  const Rect trackRect = trackRectForBounds(bounds());
  // For example, with the track at x 14, width 172, a touch at x 100 gives 0.5. The clamp to 0..1
  // pins drags beyond either end to the minimum or maximum.
  const double span = trackRect.size.width > 0 ? (point.x - trackRect.origin.x) / trackRect.size.width : 0;
  const float before = value_;
  setValue(minimum_ + static_cast<float>(std::clamp(span, 0.0, 1.0)) * (maximum_ - minimum_));
  // A continuous slider sends an event only when the value actually moved, not for every touch
  // sample.
  if (continuous_ && value_ != before) sendActionsForControlEvents(kValueChanged);
}

bool Slider::beginTracking(Point point) {
  // Holds a shared reference to the slider until the method returns, covering any action handlers
  // run from track().
  auto self = sharedAs<Slider>();
  // Remembered so that endTracking can tell whether a non-continuous drag changed anything.
  valueAtStart_ = value_;
  track(point);
  return true;
}

bool Slider::continueTracking(Point point) {
  auto self = sharedAs<Slider>();
  track(point);
  return true;
}

void Slider::endTracking(Point point) {
  auto self = sharedAs<Slider>();
  track(point);
  // Dragging away and back to the starting value sends nothing.
  if (!continuous_ && value_ != valueAtStart_) sendActionsForControlEvents(kValueChanged);
}

Size Slider::sizeThatFits(Size size) const {
  // The height is at least 34, or the thumb height if taller; the width is passed through
  // unchanged.
  return {size.width, std::max(thumbSize().height, 34.0)};
}

void Slider::drawRect(const Rect& rect) {
  (void)rect;
  GraphicsContext* context = CurrentContext::get();
  if (!context) return;
  const Rect trackRect = trackRectForBounds(bounds());
  const Rect thumb = thumbRectForBounds(bounds(), trackRect, value_);
  // The filled part runs from the track's start to the thumb's centre, and the rest runs from the
  // thumb's centre to the track's end.
  const Rect filled{trackRect.origin, {thumb.midX() - trackRect.origin.x, trackRect.size.height}};
  const Rect rest{{thumb.midX(), trackRect.origin.y},
                  {trackRect.maxX() - thumb.midX(), trackRect.size.height}};
  if (const auto image = lookUp(minimumTrackImages_, state())) {
    // Track images keep their own height, centred on the bounds, and are stretched only
    // horizontally.
    image->draw(*context, {{filled.origin.x, bounds().midY() - image->size().height / 2},
                           {filled.size.width, image->size().height}});
  } else {
    context->setFillColor(
        minimumTint_.value_or(isEnabled() ? SystemStyle::tint() : SystemStyle::disabledText()));
    context->fillPath(Path::withRoundedRect(filled, kTrackHeight / 2));
  }
  if (const auto image = lookUp(maximumTrackImages_, state())) {
    image->draw(*context, {{rest.origin.x, bounds().midY() - image->size().height / 2},
                           {rest.size.width, image->size().height}});
  } else {
    context->setFillColor(maximumTint_.value_or(Color::fromRgba(183 / 255.0, 183 / 255.0, 183 / 255.0)));
    context->fillPath(Path::withRoundedRect(rest, kTrackHeight / 2));
  }
  // A custom thumb image is drawn as is, without the default shadow or outline.
  if (const auto image = currentThumbImage()) {
    image->draw(*context, thumb);
    return;
  }
  // Saving and restoring the state confines the shadow to the white fill, so the outline stroke is
  // drawn without it.
  context->saveGState();
  context->setShadow({0, 2}, 3, Color::fromWhite(0, 0.25));
  context->setFillColor(Color::white());
  context->fillEllipse(thumb.insetBy(0.5, 0.5));
  context->restoreGState();
  context->setStrokeColor(Color::fromWhite(0, 0.08));
  context->setLineWidth(0.5);
  context->strokeEllipse(thumb.insetBy(0.5, 0.5));
}

}  // namespace pf
