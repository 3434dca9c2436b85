/*
 * Stores a gradient's colours, locations and unit-square end points, draws them clipped to the
 * bounds, and exposes them to key-value access so animations and presentation copies reach them.
 * Setters go through changeProperty, so a change can animate. Colours and locations are passed on
 * without an equality check, while the two points are compared first.
 */
#include "platform/ui/layers/GradientLayer.h"

#include "platform/graphics/Gradient.h"
#include "platform/graphics/GraphicsContext.h"

namespace pf {

void GradientLayer::setColors(std::vector<Color> colors) {
  changeProperty("colors", std::move(colors));
}

void GradientLayer::setLocations(std::vector<double> locations) {
  changeProperty("locations", std::move(locations));
}

void GradientLayer::setStartPoint(Point point) {
  if (point != startPoint_) changeProperty("startPoint", point);
}

void GradientLayer::setEndPoint(Point point) {
  if (point != endPoint_) changeProperty("endPoint", point);
}

void GradientLayer::drawContent(GraphicsContext& context) const {
  // With no colours the layer draws nothing of its own.
  if (colors_.empty()) return;
  const Rect& b = bounds();
  const auto at = [&](Point unit) {
    // Example: bounds (0, 0, 100, 200) and the default points (0.5, 0) and (0.5, 1) give a
    // vertical line from (50, 0) to (50, 200).
    return Point{b.origin.x + unit.x * b.size.width, b.origin.y + unit.y * b.size.height};
  };
  context.saveGState();
  context.clip(b);
  // Both extend flags carry the end colours past the ends of the line, and the clip keeps that
  // fill inside the bounds.
  context.drawLinearGradient(Gradient(colors_, locations_), at(startPoint_), at(endPoint_),
                             kGradientDrawsBeforeStartLocation | kGradientDrawsAfterEndLocation);
  context.restoreGState();
}

AnimatableValue GradientLayer::valueForKeyPath(const std::string& keyPath) const {
  if (keyPath == "colors") return colors_;
  if (keyPath == "locations") return locations_;
  if (keyPath == "startPoint") return startPoint_;
  if (keyPath == "endPoint") return endPoint_;
  return Layer::valueForKeyPath(keyPath);
}

bool GradientLayer::setValueForKeyPath(const std::string& keyPath, const AnimatableValue& value) {
  // The value's kind must match the key, or the call falls through to the base class. The point
  // pointer from the startPoint test is still in scope for the endPoint test.
  if (auto* colors = std::get_if<std::vector<Color>>(&value); colors && keyPath == "colors") {
    colors_ = *colors;
  } else if (auto* numbers = std::get_if<std::vector<double>>(&value); numbers && keyPath == "locations") {
    locations_ = *numbers;
  } else if (auto* point = std::get_if<Point>(&value); point && keyPath == "startPoint") {
    startPoint_ = *point;
  } else if (point && keyPath == "endPoint") {
    endPoint_ = *point;
  } else {
    return Layer::setValueForKeyPath(keyPath, value);
  }
  // A change is noted only when a gradient property was set here; the base class notes its own.
  noteChange();
  return true;
}

// Copies the base properties and then the gradient's own, which copyPropertiesFrom does not reach.
std::shared_ptr<Layer> GradientLayer::makeCopy() const {
  auto copy = std::make_shared<GradientLayer>();
  copy->copyPropertiesFrom(*this);
  copy->colors_ = colors_;
  copy->locations_ = locations_;
  copy->startPoint_ = startPoint_;
  copy->endPoint_ = endPoint_;
  return copy;
}

}  // namespace pf
