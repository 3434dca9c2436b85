/*
 * Keeps a stack of open view animation blocks and turns layer property changes made inside them
 * into timed animations. open pushes a block with its timing and a CompletionGroup. When an
 * animatable layer key is about to change, actionFor builds a BasicAnimation from the old value,
 * ties it to the innermost block's group and notes the layer, key and time. close pops the block,
 * gives the noted animations the block's final timing, reschedules the Animator and closes the
 * group. withoutAnimation pushes a suspended block for the length of its changes. Blocks nest
 * strictly, innermost at the back.
 */
#include "platform/ui/views/ViewAnimationContext.h"

#include <algorithm>
#include <set>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/ui/layers/Animator.h"
#include "platform/ui/layers/BasicAnimation.h"
#include "platform/ui/layers/Layer.h"
#include "platform/ui/views/CompletionGroup.h"

namespace pf {

namespace {

// One animation a block made; the layer is weak so a layer freed before close is skipped, and
// notedAt lets close re-time the animation without moving its start.
struct Noted {
  std::weak_ptr<Layer> layer;
  std::string key;
  double notedAt;
};

// The group gathers the block's animations for its completion; suspended marks a withoutAnimation
// block, under which no key animates.
struct Block {
  ViewAnimationContext::Timing timing;
  std::shared_ptr<CompletionGroup> group;
  std::vector<Noted> noted;
  bool suspended = false;
  // The begin/commit form: its timing may still change after the changes.
  bool beginCommit = false;
};

// Function-local static, built on first use; the innermost open block is the last element.
std::vector<Block>& blocks() {
  static std::vector<Block> stack;
  return stack;
}

bool& enabledFlag() {
  static bool enabled = true;
  return enabled;
}

// Only these layer keys animate inside a block; a change to any other key gets no animation.
const std::set<std::string>& viewKeys() {
  static const std::set<std::string> keys{"bounds", "position", "transform", "opacity", "backgroundColor"};
  return keys;
}

// EaseInOut, and any value not listed, falls through to ease-in-ease-out.
TimingFunction curveFunction(const ViewAnimationContext::Timing& timing) {
  switch (timing.curve) {
    case View::AnimationCurve::EaseIn:
      return TimingFunction::named(TimingFunction::kEaseIn);
    case View::AnimationCurve::EaseOut:
      return TimingFunction::named(TimingFunction::kEaseOut);
    case View::AnimationCurve::Linear:
      return TimingFunction::named(TimingFunction::kLinear);
    case View::AnimationCurve::EaseInOut:
      break;
  }
  return TimingFunction::named(TimingFunction::kEaseInEaseOut);
}

}  // namespace

void ViewAnimationContext::applyTiming(Animation& animation, const Timing& timing, double notedAt) {
  // A zero duration ends at once, finished, as the platform does without animating.
  animation.duration = timing.duration > 0 ? timing.duration : 1e-9;
  animation.timingFunction = curveFunction(timing);
  animation.repeatCount = timing.repeatCount;
  animation.autoreverses = timing.autoreverses;
  // The delay is counted from when the change was noted and clamped at zero: noted at 10.0 with
  // delay 0.5 gives beginTime 10.5, and the backwards fill shows the from value until then.
  animation.beginTime = notedAt + std::max(timing.delay, 0.0);
  animation.fillMode = timing.delay > 0 ? Animation::FillMode::Backwards : Animation::FillMode::Removed;
  animation.blocksInteraction_ = !(timing.options & View::kAnimationAllowUserInteraction);
}

void ViewAnimationContext::open(const Timing& timing, std::function<void(bool finished)> completion,
                                bool beginCommit) {
  Block block{timing, CompletionGroup::make(std::move(completion)), {}};
  block.beginCommit = beginCommit;
  blocks().push_back(std::move(block));
}

void ViewAnimationContext::close() {
  auto& stack = blocks();
  if (stack.empty()) return;
  // Layout runs while the block is still innermost, so the changes it makes are noted by this
  // block; the list is copied first because those changes append to it.
  if (stack.back().timing.options & View::kAnimationLayoutSubviews) {
    // Layout made now animates with the block.
    const auto noted = stack.back().noted;
    for (auto& n : noted) {
      if (auto layer = n.layer.lock()) layer->layoutIfNeeded();
    }
  }
  // Popped before the group closes, so a change made afterwards belongs to the enclosing block.
  Block block = std::move(stack.back());
  stack.pop_back();
  // The begin/commit form may change its timing after the changes: the animations follow.
  for (auto& noted : block.noted) {
    auto layer = noted.layer.lock();
    if (!layer) continue;
    Animation* animation = layer->mutableAnimationForKey(noted.key);
    // Only animations still owned by this block are re-timed; a key whose animation was replaced
    // by another block keeps that block's timing.
    if (animation && animation->viewBlock_ == block.group.get())
      applyTiming(*animation, block.timing, noted.notedAt);
  }
  if (!block.noted.empty()) Animator::shared().reschedule();
  block.group->close();
}

bool ViewAnimationContext::isOpen() {
  return !blocks().empty();
}

ViewAnimationContext::Timing* ViewAnimationContext::innermost() {
  return blocks().empty() ? nullptr : &blocks().back().timing;
}

void ViewAnimationContext::setCompletion(std::function<void(bool finished)> completion) {
  if (!blocks().empty()) blocks().back().group->setBlock(std::move(completion));
}

std::shared_ptr<Animation> ViewAnimationContext::actionFor(Layer& layer, const std::string& key) {
  auto& stack = blocks();
  // Null means the change lands with no animation: no block open, a suspended block, animations
  // switched off, or a key outside viewKeys.
  if (stack.empty() || stack.back().suspended || !enabledFlag() || !viewKeys().contains(key)) return nullptr;
  Block& block = stack.back();
  // A zero-duration block changes at once, but a begin/commit block still animates because its
  // duration may be set before commit.
  if (block.timing.duration <= 0 && !block.beginCommit) return nullptr;
  // A second change in the block keeps the first animation, which runs to the newest model value.
  const auto same = [&](const Noted& n) { return n.key == key && n.layer.lock().get() == &layer; };
  // A second change of the same key in one block adds nothing; the first animation has no end
  // value, so it runs to the newest model value.
  if (std::any_of(block.noted.begin(), block.noted.end(), same)) return nullptr;
  auto animation = BasicAnimation::make(key);
  // Called before the change lands, so the model value is still the old one; beginning from the
  // current state uses what is on screen instead.
  animation->fromValue = block.timing.beginFromCurrentState ? layer.presentationOrSelf()->valueForKeyPath(key)
                                                            : layer.valueForKeyPath(key);
  const double now = Clock::now();
  applyTiming(*animation, block.timing, now);
  animation->viewBlock_ = block.group.get();
  block.group->add(*animation);
  block.noted.push_back({layer.weak_from_this(), key, now});
  return animation;
}

void ViewAnimationContext::setEnabled(bool enabled) {
  enabledFlag() = enabled;
}

bool ViewAnimationContext::enabled() {
  return enabledFlag();
}

void ViewAnimationContext::withoutAnimation(const std::function<void()>& changes) {
  // The suspended block hides any enclosing block from actionFor; Pop's destructor removes it even
  // when changes throws.
  blocks().push_back(Block{Timing{}, CompletionGroup::make(nullptr), {}, true});
  struct Pop {
    ~Pop() {
      if (!blocks().empty()) blocks().pop_back();
    }
  } pop;
  if (changes) changes();
}

void ViewAnimationContext::reset() {
  blocks().clear();
  enabledFlag() = true;
}

}  // namespace pf
