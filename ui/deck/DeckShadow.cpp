/*
 * Gives the deck's sliding view a shadow, rounded corners and a centre opacity. The shadow is a
 * layer of its own placed under the sliding view's layer, and its shadow path is the path of the
 * sliding layer's ShapeLayer mask. applyCornerRadius builds that mask from the corner radius and
 * the sides that have controllers, then realigns the shadow layer to match. Animated changes
 * borrow the duration and timing of a running "bounds" animation on the sliding layer, so that
 * shadow and mask move with the slide.
 */
#include "ui/deck/DeckShadow.h"

#include "platform/foundation/Log.h"
#include "platform/graphics/Path.h"
#include "platform/ui/layers/BasicAnimation.h"
#include "platform/ui/layers/Layer.h"
#include "platform/ui/layers/ShapeLayer.h"
#include "ui/deck/PanelDeckController.h"

namespace ui {

namespace {

using pf::Rect;
using pf::View;

}  // namespace

// Masking to bounds is off, since the shadow is drawn outside the layer's bounds; the zero offset
// spreads the shadow evenly on every side.
DeckShadow::DeckShadow(PanelDeckController& deck) : deck_(deck), layer_(pf::Layer::make()) {
  layer_->setMasksToBounds(false);
  layer_->setShadowRadius(10.0);
  layer_->setShadowOpacity(0.5);
  layer_->setShadowColor(pf::Color::black());
  layer_->setShadowOffset({0, 0});
}

void DeckShadow::setEnabled(bool enabled, bool animated) {
  enabled_ = enabled;
  if (enabled) {
    apply(animated);
  } else {
    remove();
  }
}

void DeckShadow::remove() {
  if (deck_.slidingControllerView()) layer_->removeFromSuperlayer();
}

// Reports the first basic animation keyed "bounds" on the sliding layer. On false the outputs are
// left untouched, so callers can preset defaults.
bool DeckShadow::currentAnimationDuration(double& duration, std::optional<pf::TimingFunction>& timing) const {
  View* sliding = deck_.slidingControllerView();
  if (!sliding) return false;
  for (const auto& key : sliding->layer()->animationKeys()) {
    if (key != "bounds") continue;
    auto basic = std::dynamic_pointer_cast<const pf::BasicAnimation>(sliding->layer()->animationForKey(key));
    if (!basic) continue;
    duration = basic->duration;
    timing = basic->timingFunction;
    return true;
  }
  return false;
}

// A delegate that returns true from applyShadow takes over the placement entirely. Otherwise the
// shadow path is the sliding layer's mask path, or null when the mask is not a ShapeLayer.
void DeckShadow::apply(bool animated) {
  View* sliding = deck_.slidingControllerView();
  if (!enabled_ || !sliding) return;
  if (auto d = deck_.delegate().lock()) {
    if (d->applyShadow(deck_, *layer_, deck_.referenceBounds())) return;
  }
  auto& layer = *sliding->layer();
  std::shared_ptr<const pf::Path> path;
  if (auto mask = std::dynamic_pointer_cast<pf::ShapeLayer>(layer.mask())) path = mask->path();
  if (!animated) {
    // The shadow layer is inserted only when the sliding layer has a superlayer, directly beneath
    // it so the shadow shows around the view.
    if (auto* parent = layer.superlayer()) parent->insertSublayerBelow(layer_, &layer);
    layer_->setFrame(layer.frame());
    layer_->setShadowPath(path);
    return;
  }
  double duration = 0;
  std::optional<pf::TimingFunction> timing;
  // The animated branch follows the slide only while one is running and no earlier path animation
  // is still held. The Forwards fill keeps each animation's end value once it finishes.
  if (currentAnimationDuration(duration, timing) && !layer_->animationForKey("animateShadowPath")) {
    auto pathAnimation = pf::BasicAnimation::make("shadowPath");
    pathAnimation->fromValue = layer_->shadowPath();
    pathAnimation->toValue = path;
    auto boundsAnimation = pf::BasicAnimation::make("bounds");
    boundsAnimation->fromValue = layer_->bounds();
    boundsAnimation->toValue = layer.bounds();
    for (auto& animation : {pathAnimation, boundsAnimation}) {
      animation->duration = duration;
      animation->timingFunction = timing;
      animation->fillMode = pf::Animation::FillMode::Forwards;
    }
    layer_->addAnimation(pathAnimation, "animateShadowPath");
    layer_->addAnimation(boundsAnimation, "animateBounds");
  }
  // When nothing is animating on the shadow layer, for instance with no slide under way, the
  // shadow fades in from zero over one second instead.
  if (!layer_->hasAnimations()) {
    auto fade = pf::BasicAnimation::make("shadowOpacity");
    fade->fromValue = 0.0;
    fade->duration = 1.0;
    fade->timingFunction = pf::TimingFunction::named("easeInEaseOut");
    fade->fillMode = pf::Animation::FillMode::Forwards;
    layer_->addAnimation(fade, "animateShadowOpacity");
  }
}

void DeckShadow::setCornerRadius(double radius) {
  cornerRadius_ = radius;
  applyCornerRadius(false);
}

std::shared_ptr<pf::Path> DeckShadow::cornerPath() const {
  View* sliding = deck_.slidingControllerView();
  const Rect rect = sliding ? sliding->layer()->bounds() : Rect{};
  // A zero radius gives a plain rectangle over the sliding layer's bounds, or an empty rect when
  // there is no sliding view.
  if (cornerRadius_ == 0) return std::make_shared<pf::Path>(pf::Path::withRect(rect));
  // Corner bits: top-left 1, top-right 2, bottom-left 4, bottom-right 8.
  unsigned corners = 0;
  // Only corners facing an existing side are rounded. With left and top controllers, corners is
  // 1|4|2 = 7, so every corner but the bottom-right is rounded.
  if (deck_.leftController()) corners |= 1 | 4;
  if (deck_.rightController()) corners |= 2 | 8;
  if (deck_.topController()) corners |= 1 | 2;
  if (deck_.bottomController()) corners |= 4 | 8;
  return std::make_shared<pf::Path>(pf::Path::withRoundedRect(rect, corners, {cornerRadius_, cornerRadius_}));
}

void DeckShadow::applyCornerRadius(bool animated) {
  View* sliding = deck_.slidingControllerView();
  if (!sliding) return;
  auto& layer = *sliding->layer();
  std::shared_ptr<const pf::Path> path = cornerPath();
  auto mask = std::dynamic_pointer_cast<pf::ShapeLayer>(layer.mask());
  if (!mask) {
    mask = pf::ShapeLayer::make();
    mask->setFillColor(pf::Color::black());
    mask->setPath(path);
    layer.setMask(mask);
  }
  // An empty path gives a zero frame rather than its bounding box.
  const Rect pathBounds = path->isEmpty() ? Rect{} : path->boundingBox();
  if (!animated) {  // an earlier animation's held end would hide the new size
    for (const char* key : {"animateBounds", "animatePath"}) mask->removeAnimationForKey(key);
    for (const char* key : {"animatePosition", "animateBounds", "animateShadowPath"})
      layer_->removeAnimationForKey(key);
  }
  if (animated) {
    double duration = 0.3;
    std::optional<pf::TimingFunction> timing = pf::TimingFunction::named("easeInEaseOut");
    // With no slide running, the 0.3 second ease-in-ease-out preset stays in place.
    currentAnimationDuration(duration, timing);
    const auto animate = [duration, timing](pf::Layer& target, const char* keyPath, pf::AnimatableValue from,
                                            pf::AnimatableValue to, const char* key) {
      auto animation = pf::BasicAnimation::make(keyPath);
      animation->fromValue = std::move(from);
      animation->toValue = std::move(to);
      animation->duration = duration;
      animation->timingFunction = timing;
      animation->fillMode = pf::Animation::FillMode::Forwards;
      target.addAnimation(animation, key);
    };
    animate(*mask, "bounds", mask->bounds(), pathBounds, "animateBounds");
    animate(*mask, "path", mask->path(), path, "animatePath");
    animate(*layer_, "position", layer_->position(), layer.position(), "animatePosition");
    animate(*layer_, "bounds", layer_->bounds(), layer.bounds(), "animateBounds");
    animate(*layer_, "shadowPath", layer_->shadowPath(), path, "animateShadowPath");
  }
  // The model values are set after the animations are added, so they are already in place when the
  // animations end.
  mask->setPath(path);
  mask->setFrame(pathBounds);
  layer_->setShadowPath(path);
  layer_->setFrame(layer.frame());
}

void DeckShadow::setOpacity(double opacity) {
  opacity_ = opacity;
  // The value is stored even when it is refused, so a later applyOpacity uses it once at most one
  // side remains.
  if (opacity < 1 && deck_.sideControllerCount() > 1) {
    pf::logf("PanelDeckController: warning: setting centerViewOpacity to value different than 1 with more than one "
             "side controller. Value will be ignored.");
    return;
  }
  applyOpacity();
}

void DeckShadow::applyOpacity() {
  if (!deck_.centerController()) return;
  auto centerControllerView = deck_.centerController()->view();
  // With two or more sides, alpha is restored to 1 only if it was lowered earlier.
  if (deck_.sideControllerCount() < 2) {
    centerControllerView->setAlpha(opacity_);
    centerControllerView->setOpaque(false);
  } else if (centerControllerView->alpha() < 1) {
    centerControllerView->setAlpha(1.0);
    centerControllerView->setOpaque(true);
  }
}

}  // namespace ui
