/*
 * Makes, copies and evaluates a two-value property animation, filling any empty end from the
 * layer's model value.
 */
#include "platform/ui/layers/BasicAnimation.h"

namespace pf {

std::shared_ptr<BasicAnimation> BasicAnimation::make(std::string keyPath) {
  auto animation = std::make_shared<BasicAnimation>();
  animation->keyPath = std::move(keyPath);
  return animation;
}

std::shared_ptr<Animation> BasicAnimation::copy() const {
  return std::make_shared<BasicAnimation>(*this);
}

AnimatableValue BasicAnimation::valueAt(double progress, const AnimatableValue& model) const {
  AnimatableValue from = fromValue, to = toValue;
  if (isEmpty(from)) from = model;
  // Example: fromValue empty, byValue 5, model 10. From becomes 10 and to becomes 15; without a
  // byValue, to is the model itself.
  if (isEmpty(to)) to = isEmpty(byValue) ? model : addValues(from, byValue);
  return interpolate(from, to, progress);
}

}  // namespace pf
