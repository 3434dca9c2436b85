/*
 * Implements the grid's additions: a keyed, endless rotation wobble on a view's layer, a pre-order
 * walk over a view's descendants, and two helpers for gesture recognisers.
 */
#include "ui/grid/GridViewAdditions.h"

#include <limits>
#include <memory>
#include <vector>

#include "platform/ui/events/GestureRecognizer.h"
#include "platform/ui/layers/BasicAnimation.h"
#include "platform/ui/layers/Layer.h"
#include "platform/ui/views/View.h"

namespace ui {

void GridViewAdditions::shakeStatus(pf::View& view, bool on) {
  const auto& layer = view.layer();
  if (!on) {
    layer->removeAnimationForKey(kShakeAnimationKey);
    return;
  }
  auto shake = pf::BasicAnimation::make("transform");
  shake->duration = kShakeDuration;
  shake->autoreverses = true;
  // Float max as the repeat count keeps the wobble going until it is removed by its key.
  shake->repeatCount = std::numeric_limits<float>::max();
  // Keeps the animation on the layer so the keyed removal above is what ends it.
  shake->removedOnCompletion = false;
  // Both ends are relative to the layer's current transform, so an already rotated or scaled view
  // wobbles about its own pose.
  shake->fromValue = layer->transform().rotated(-kShakeAngle);
  shake->toValue = layer->transform().rotated(kShakeAngle);
  layer->addAnimation(shake, kShakeAnimationKey);
}

void GridViewAdditions::recursiveEnumerateSubviewsUsingBlock(pf::View& view, const SubviewVisitor& block) {
  // A copy: the block may move views around.
  const std::vector<std::shared_ptr<pf::View>> subviews = view.subviews();
  for (const auto& subview : subviews) {
    // Fresh for each subview, so one stop affects only the current level.
    bool stop = false;
    block(*subview, stop);
    // Returning before the recursion also skips this subview's own descendants.
    if (stop) return;
    recursiveEnumerateSubviewsUsingBlock(*subview, block);
  }
}

void GridViewAdditions::end(pf::GestureRecognizer& recognizer) {
  const bool enabled = recognizer.isEnabled();
  // Disabling a recogniser cancels its gesture; restoring the old flag right after keeps it
  // usable.
  recognizer.setEnabled(false);
  recognizer.setEnabled(enabled);
}

bool GridViewAdditions::hasRecognizedValidGesture(const pf::GestureRecognizer& recognizer) {
  const auto state = recognizer.state();
  return state == pf::GestureRecognizer::State::Began || state == pf::GestureRecognizer::State::Changed;
}

}  // namespace ui
