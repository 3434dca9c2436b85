/*
 * Keeps a layer's model properties in p_, its sublayers (held by shared pointer, each with a raw
 * pointer back up) and its animations under keys. Most animatable setters go through
 * changeProperty. It asks for an action while the old value is still in place, stores the new
 * value, and then adds the action so it runs from the old value to the new. A presentation layer
 * is a copy of the model with each animation's value at the clock's time applied. Every change
 * bumps one counter shared by all layers and calls one observer. The Animator ends animations and
 * calls removeFinished.
 */
#include "platform/ui/layers/Layer.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

#include "platform/foundation/Clock.h"
#include "platform/ui/layers/Animation.h"
#include "platform/ui/layers/Animator.h"
#include "platform/ui/layers/BasicAnimation.h"
#include "platform/ui/layers/LayerDelegate.h"
#include "platform/ui/layers/Transaction.h"

namespace pf {

namespace {

// Counts every noted change across all layers; changeCount() reads it, so two readings differ
// whenever any layer changed in between.
std::uint64_t layerChanges = 0;

// One observer for all layers, replaced by setChangeObserver and called synchronously on each
// change.
std::function<void()>& changeObserver() {
  static std::function<void()> observer;
  return observer;
}

// Keys whose changes run an implicit animation on a layer in a tree.
const std::set<std::string>& implicitKeys() {
  // Only these keys get the default implicit animation. A key path such as "position.x" or
  // "hidden" gets none unless the delegate supplies one.
  static const std::set<std::string> keys{
      "bounds",       "position",    "anchorPoint", "transform",   "opacity",      "backgroundColor",
      "cornerRadius", "borderWidth", "borderColor", "shadowColor", "shadowOffset", "shadowOpacity",
      "shadowRadius", "shadowPath",  "contents",    "path",        "fillColor",    "strokeColor",
      "lineWidth",    "strokeStart", "strokeEnd",   "colors",      "locations",    "startPoint",
      "endPoint"};
  return keys;
}

template <typename T>
const T* as(const AnimatableValue& value) {
  return std::get_if<T>(&value);
}

// The length of the first column is the x scale whatever the rotation. Example: scale 2 turned a
// quarter gives a = 0, b = 2, so 2.
double transformScale(const AffineTransform& t) {
  return std::hypot(t.a, t.b);
}

}  // namespace

Layer::Layer() = default;

Layer::~Layer() {
  // Each animation still on the layer is reported as not finished, on a later loop turn. Sublayers
  // may outlive this layer through other owners, so their back pointers are cleared.
  for (auto& entry : animations_) Animator::shared().stopped(entry.animation, false);
  for (auto& sublayer : sublayers_) sublayer->superlayer_ = nullptr;
  noteChange();
}

std::uint64_t Layer::changeCount() {
  return layerChanges;
}

void Layer::noteChange() {
  ++layerChanges;
  // The observer runs inside the setter, before the caller continues.
  if (auto& observer = changeObserver()) observer();
}

void Layer::setChangeObserver(std::function<void()> observer) {
  changeObserver() = std::move(observer);
}

void Layer::changeProperty(const std::string& key, const AnimatableValue& newValue) {
  // The action is fetched before the new value is set. The default action reads its fromValue from
  // the current presentation, so asking afterwards would animate from the new value to itself.
  auto action = actionForKey(key);
  setValueForKeyPath(key, newValue);
  // The animation is added under the property's key, so a newer change replaces a running one for
  // the same property.
  if (action) addAnimation(action, key);
}

void Layer::setBounds(const Rect& bounds) {
  if (bounds == p_.bounds) return;
  // Only a size change needs layout; moving the origin alone does not.
  const bool resized = bounds.size != p_.bounds.size;
  changeProperty("bounds", bounds);
  if (resized) setNeedsLayout();
}

void Layer::setPosition(Point position) {
  if (position != p_.position) changeProperty("position", position);
}

void Layer::setAnchorPoint(Point anchor) {
  if (anchor != p_.anchorPoint) changeProperty("anchorPoint", anchor);
}

void Layer::setTransform(const AffineTransform& transform) {
  if (transform != p_.transform) changeProperty("transform", transform);
}

Rect Layer::frame() const {
  // Example: bounds (0, 0, 100, 50), anchor (0.5, 0.5), position (200, 100) and no transform give
  // the frame (150, 75, 100, 50).
  const AffineTransform toSuper = transformToSuperlayer();
  return toSuper.apply(p_.bounds);
}

namespace {

// The size whose box under the transform is the given one: found for scales and quarter turns; a
// slanted transform has none and is answered empty.
std::optional<Size> sizeBeforeTransform(const AffineTransform& t, Size box) {
  // Absolute values make quarter turns work. A turn has a = d = 0 and |b| = |c| = 1, so a 320 × 50
  // box gives det = -1, width 50 and height 320.
  const double a = std::abs(t.a), b = std::abs(t.b), c = std::abs(t.c), d = std::abs(t.d);
  const double det = a * d - b * c;
  // A zero scale on an axis leaves no size that could fill the box.
  if (std::abs(det) < 1e-9) return std::nullopt;
  const double width = (box.width * d - box.height * c) / det;
  const double height = (box.height * a - box.width * b) / det;
  // A negative length means the transform slants, and no rectangle fits the box exactly.
  if (width < -1e-6 || height < -1e-6) return std::nullopt;
  // Without the inverse's rounding noise: a quarter turn of 320 wide is 320 high, not 319.99999.
  auto tidy = [](double length) { return std::max(0.0, std::round(length * 1e6) / 1e6); };
  return Size{tidy(width), tidy(height)};
}

}  // namespace

// As frame() reads the transformed bounds, a transformed layer keeps its transform and takes the
// bounds and position that make its transformed box the frame (a slanted one keeps its size).
void Layer::setFrame(const Rect& frame) {
  // Standardizing turns a frame with negative width or height into its positive equivalent first.
  const Rect r = frame.standardized();
  const AffineTransform& t = p_.transform;
  const Size size = t.isIdentity() ? r.size : sizeBeforeTransform(t, r.size).value_or(p_.bounds.size);
  // The new bounds are placed with the anchor at the origin, and box is where the transform puts
  // them. The position then moves that box's origin onto the frame's. Example: no transform,
  // anchor (0.5, 0.5), frame (10, 20, 100, 40) give box (-50, -20, 100, 40) and position (60, 40).
  const Rect aroundAnchor(-p_.anchorPoint.x * size.width, -p_.anchorPoint.y * size.height, size.width, size.height);
  const Rect box = t.apply(aroundAnchor);
  setPosition({r.origin.x - box.origin.x, r.origin.y - box.origin.y});
  // The bounds origin is kept; only the size comes from the frame. Both calls go through the
  // setters, so each change can animate.
  setBounds(Rect(p_.bounds.origin, size));
}

void Layer::setOpacity(double opacity) {
  if (opacity != p_.opacity) changeProperty("opacity", opacity);
}

void Layer::setHidden(bool hidden) {
  if (hidden == p_.hidden) return;
  // Hidden, masksToBounds, contents gravity and contents scale are set directly, so they never
  // animate.
  p_.hidden = hidden;
  noteChange();
}

void Layer::setBackgroundColor(std::optional<Color> color) {
  if (color == p_.backgroundColor) return;
  // optionalColor turns no colour into the empty value, which setOwnValue reads as clearing the
  // colour.
  changeProperty("backgroundColor", optionalColor(color));
}

void Layer::setCornerRadius(double radius) {
  if (radius != p_.cornerRadius) changeProperty("cornerRadius", radius);
}

void Layer::setMasksToBounds(bool masks) {
  p_.masksToBounds = masks;
  noteChange();
}

void Layer::setBorderWidth(double width) {
  if (width != p_.borderWidth) changeProperty("borderWidth", width);
}

void Layer::setBorderColor(const Color& color) {
  if (!(color == p_.borderColor)) changeProperty("borderColor", color);
}

void Layer::setShadowColor(std::optional<Color> color) {
  if (color != p_.shadowColor) changeProperty("shadowColor", optionalColor(color));
}

void Layer::setShadowOffset(Size offset) {
  if (offset != p_.shadowOffset) changeProperty("shadowOffset", offset);
}

void Layer::setShadowOpacity(double opacity) {
  if (opacity != p_.shadowOpacity) changeProperty("shadowOpacity", opacity);
}

void Layer::setShadowRadius(double radius) {
  if (radius != p_.shadowRadius) changeProperty("shadowRadius", radius);
}

void Layer::setShadowPath(std::shared_ptr<const Path> path) {
  // Paths and images compare by pointer, so a new object with the same geometry or pixels still
  // counts as a change.
  if (path != p_.shadowPath) changeProperty("shadowPath", AnimatableValue(std::move(path)));
}

void Layer::setContents(std::shared_ptr<const Image> image) {
  if (image != p_.contents) changeProperty("contents", AnimatableValue(std::move(image)));
}

void Layer::setContentsGravity(ContentMode gravity) {
  p_.contentsGravity = gravity;
  noteChange();
}

void Layer::setBackingStore(std::shared_ptr<const Image> backing, BackingPlace place) {
  // Records the drawn backing and clears the needs-display flag without noting a change.
  backing_ = std::move(backing);
  backingPlace_ = place;
  needsDisplay_ = false;
}

void Layer::setContentsScale(double scale) {
  p_.contentsScale = scale;
  noteChange();
}

void Layer::setOpaque(bool opaque) {
  p_.opaque = opaque;
}

void Layer::adopt(const std::shared_ptr<Layer>& layer) {
  if (!layer || layer.get() == this) return;
  // keep holds its own reference because layer may refer to an entry in the old parent's list.
  // Erasing that entry could otherwise free the layer mid-call. adopt only detaches the layer and
  // sets its parent; the caller inserts it.
  auto keep = layer;
  keep->removeFromSuperlayer();
  keep->superlayer_ = this;
}

void Layer::addSublayer(const std::shared_ptr<Layer>& layer) {
  insertSublayer(layer, sublayers_.size());
}

void Layer::insertSublayer(const std::shared_ptr<Layer>& layer, size_t index) {
  if (!layer || layer.get() == this) return;
  // The layer is adopted before the index is clamped, since adopt may take the layer out of this
  // very list. Example: a layer at 0 of 3 inserted at 3 is first removed, leaving 2, so it lands
  // at index 2, the top.
  adopt(layer);
  index = std::min(index, sublayers_.size());
  sublayers_.insert(sublayers_.begin() + static_cast<std::ptrdiff_t>(index), layer);
  setNeedsLayout();
  noteChange();
}

void Layer::insertSublayerBelow(const std::shared_ptr<Layer>& layer, const Layer* sibling) {
  if (!layer || layer.get() == sibling) return;
  // The layer is adopted first so the sibling search runs on a list without it. An unknown sibling
  // puts the layer at the bottom.
  adopt(layer);
  auto at = std::find_if(sublayers_.begin(), sublayers_.end(), [&](auto& l) { return l.get() == sibling; });
  insertSublayer(layer, at == sublayers_.end() ? 0 : static_cast<size_t>(at - sublayers_.begin()));
}

void Layer::insertSublayerAbove(const std::shared_ptr<Layer>& layer, const Layer* sibling) {
  if (!layer || layer.get() == sibling) return;
  // The same order as insertSublayerBelow, but an unknown sibling puts the layer at the top.
  adopt(layer);
  auto at = std::find_if(sublayers_.begin(), sublayers_.end(), [&](auto& l) { return l.get() == sibling; });
  insertSublayer(
      layer, at == sublayers_.end() ? sublayers_.size() : static_cast<size_t>(at - sublayers_.begin()) + 1);
}

void Layer::removeFromSuperlayer() {
  Layer* parent = superlayer_;
  if (!parent) return;
  // The parent's list may be the last owner, so keep holds the layer until this call ends.
  auto keep = shared_from_this();
  superlayer_ = nullptr;
  auto& siblings = parent->sublayers_;
  siblings.erase(std::remove_if(siblings.begin(), siblings.end(), [&](auto& l) { return l.get() == this; }),
                 siblings.end());
  // A mask also has its owner as superlayer, so removing it clears the owner's mask slot.
  if (parent->mask_.get() == this) parent->mask_.reset();
  noteChange();
}

void Layer::setMask(std::shared_ptr<Layer> mask) {
  if (mask == mask_) return;
  // The old mask loses its back pointer, and the new one is detached from wherever it was before
  // it is attached here.
  if (mask_) mask_->superlayer_ = nullptr;
  if (mask) {
    mask->removeFromSuperlayer();
    mask->superlayer_ = this;
  }
  mask_ = std::move(mask);
  noteChange();
}

void Layer::setNeedsDisplay() {
  needsDisplay_ = true;
  noteChange();
}

void Layer::setNeedsLayout() {
  needsLayout_ = true;
  noteChange();
}

void Layer::layoutIfNeeded() {
  // Held alive while the delegate runs, since the delegate may remove this layer from its parent.
  auto keep = shared_from_this();
  if (needsLayout_) {
    // The flag is cleared before the delegate runs, so a setNeedsLayout made during layout stays
    // set for the next pass.
    needsLayout_ = false;
    if (delegate_) delegate_->layoutSublayersOfLayer(*this);
  }
  // The walk runs over a copy, so children added or removed during layout do not disturb it. A
  // parent lays out before its children.
  const auto children = sublayers_;
  for (auto& sublayer : children) sublayer->layoutIfNeeded();
}

void Layer::addAnimation(const std::shared_ptr<Animation>& animation, const std::string& key) {
  if (!animation) return;
  // The layer runs its own copy, so later changes to the caller's object do not reach it. stopped_
  // is reset so that a copy of a stopped animation can be reported again.
  auto copy = animation->copy();
  copy->stopped_ = false;
  if (copy->duration <= 0) copy->duration = Transaction::animationDuration();
  // A begin time of zero or below counts from now. Example: -0.2 added at clock 5 begins at 4.8,
  // already partway through.
  if (copy->beginTime <= 0) copy->beginTime = Clock::now() + copy->beginTime;
  const std::string name =
      key.empty() ? "animation." + std::to_string(reinterpret_cast<std::uintptr_t>(copy.get())) : key;
  // An animation already under the name is removed first and reported as not finished.
  removeAnimationForKey(name);
  Transaction::animationAdded(copy);
  animations_.push_back({name, copy});
  Animator::shared().started(shared_from_this(), copy);
  noteChange();
}

std::shared_ptr<const Animation> Layer::animationForKey(const std::string& key) const {
  for (const auto& entry : animations_) {
    // The first entry with the key answers; nothing answers when no entry has it.
    if (entry.key == key) return entry.animation;
  }
  return nullptr;
}

Animation* Layer::mutableAnimationForKey(const std::string& key) {
  for (auto& entry : animations_) {
    if (entry.key == key) return entry.animation.get();
  }
  return nullptr;
}

std::vector<std::string> Layer::animationKeys() const {
  std::vector<std::string> keys;
  for (const auto& entry : animations_) keys.push_back(entry.key);
  return keys;
}

void Layer::detachAnimation(size_t index, bool finished) {
  // The entry is erased before the stop is reported, so the layer no longer lists the animation
  // when the report is posted.
  auto animation = animations_[index].animation;
  animations_.erase(animations_.begin() + static_cast<std::ptrdiff_t>(index));
  noteChange();
  Animator::shared().stopped(animation, finished);
}

void Layer::removeAnimationForKey(const std::string& key) {
  for (size_t i = 0; i < animations_.size(); ++i) {
    if (animations_[i].key == key) return detachAnimation(i, false);
  }
}

void Layer::removeAllAnimations() {
  while (!animations_.empty()) detachAnimation(animations_.size() - 1, false);
}

// Called by the Animator at an animation's end. It reports nothing, since the Animator reports the
// end itself.
void Layer::removeFinished(const Animation* animation) {
  for (size_t i = 0; i < animations_.size(); ++i) {
    if (animations_[i].animation.get() == animation) {
      animations_.erase(animations_.begin() + static_cast<std::ptrdiff_t>(i));
      noteChange();
      return;
    }
  }
}

std::shared_ptr<Layer> Layer::makeCopy() const {
  auto copy = std::make_shared<Layer>();
  copy->copyPropertiesFrom(*this);
  return copy;
}

void Layer::copyPropertiesFrom(const Layer& other) {
  // Only model properties are copied; sublayers, mask, animations and delegate are not.
  p_ = other.p_;
}

void Layer::applyAnimations(Layer& target) const {
  const double now = Clock::now();
  // Applied in list order, and each animation reads its model value from the target as left by the
  // ones before. A later animation on the same key builds on an earlier one's result.
  for (const auto& entry : animations_) {
    const Animation& animation = *entry.animation;
    // A transition has no key path and no single property to set.
    if (animation.keyPath.empty()) continue;
    const auto progress = animation.progressAt(now);
    // No progress, before the begin without a backwards fill or after the end without a forwards
    // fill, leaves the model value in place.
    if (!progress) continue;
    const AnimatableValue model = target.valueForKeyPath(animation.keyPath);
    target.setValueForKeyPath(animation.keyPath, animation.valueAt(*progress, model));
  }
}

std::shared_ptr<Layer> Layer::presentationLayer() const {
  auto copy = makeCopy();
  applyAnimations(*copy);
  return copy;
}

std::shared_ptr<const Layer> Layer::presentationOrSelf() const {
  // Without animations the model is the presentation, so no copy is made.
  if (animations_.empty()) return shared_from_this();
  return presentationLayer();
}

std::shared_ptr<Animation> Layer::actionForKey(const std::string& key) {
  // The order is: actions disabled by the transaction, then the delegate's answer, then the
  // default. Only layers in a tree get a default, and only for implicit keys.
  if (Transaction::disableActions()) return nullptr;
  if (delegate_) {
    // An answer holding an empty pointer still wins, which lets a delegate turn off the default
    // for a key.
    if (auto answer = delegate_->actionForLayer(*this, key)) return *answer;
  }
  if (!superlayer_ || !implicitKeys().contains(key)) return nullptr;
  auto animation = BasicAnimation::make(key);
  // The animation starts from what is on screen now, so a change during a running animation
  // continues from its current value. The to-value is left empty, so it ends at the new model
  // value.
  animation->fromValue = presentationOrSelf()->valueForKeyPath(key);
  animation->duration = Transaction::animationDuration();
  animation->timingFunction =
      Transaction::animationTimingFunction().value_or(TimingFunction::named(TimingFunction::kDefault));
  return animation;
}

AnimatableValue Layer::valueForKeyPath(const std::string& keyPath) const {
  const Properties& p = p_;
  if (keyPath == "bounds") return p.bounds;
  if (keyPath == "bounds.size") return p.bounds.size;
  if (keyPath == "bounds.origin") return p.bounds.origin;
  if (keyPath == "bounds.size.width") return p.bounds.size.width;
  if (keyPath == "bounds.size.height") return p.bounds.size.height;
  if (keyPath == "position") return p.position;
  if (keyPath == "position.x") return p.position.x;
  if (keyPath == "position.y") return p.position.y;
  if (keyPath == "anchorPoint") return p.anchorPoint;
  if (keyPath == "transform") return p.transform;
  // Scale and rotation are read back from the matrix. Example: a transform scaled by 2 and turned
  // a quarter reads scale 2 and rotation π/2.
  if (keyPath == "transform.scale" || keyPath == "transform.scale.x") return transformScale(p.transform);
  if (keyPath == "transform.scale.y") return std::hypot(p.transform.c, p.transform.d);
  if (keyPath == "transform.rotation" || keyPath == "transform.rotation.z")
    return std::atan2(p.transform.b, p.transform.a);
  if (keyPath == "transform.translation.x") return p.transform.tx;
  if (keyPath == "transform.translation.y") return p.transform.ty;
  if (keyPath == "opacity") return p.opacity;
  if (keyPath == "backgroundColor") return optionalColor(p.backgroundColor);
  if (keyPath == "cornerRadius") return p.cornerRadius;
  if (keyPath == "borderWidth") return p.borderWidth;
  if (keyPath == "borderColor") return p.borderColor;
  if (keyPath == "shadowColor") return optionalColor(p.shadowColor);
  if (keyPath == "shadowOffset") return p.shadowOffset;
  if (keyPath == "shadowOpacity") return p.shadowOpacity;
  if (keyPath == "shadowRadius") return p.shadowRadius;
  if (keyPath == "shadowPath") return p.shadowPath;
  if (keyPath == "contents") return p.contents;
  // An unknown key path answers the empty value.
  return {};
}

bool Layer::setValueForKeyPath(const std::string& keyPath, const AnimatableValue& value) {
  const bool done = setOwnValue(keyPath, value);
  // A change is noted only when a property was actually set.
  if (done) noteChange();
  return done;
}

bool Layer::setOwnValue(const std::string& keyPath, const AnimatableValue& value) {
  Properties& p = p_;
  // Dispatch goes on the value's kind first and then on the key, so a mismatch returns false.
  // Example: a double for "position" sets nothing. Each comma expression assigns and then yields
  // true.
  if (auto* r = as<Rect>(value)) {
    if (keyPath == "bounds") return p.bounds = *r, true;
  }
  if (auto* pt = as<Point>(value)) {
    if (keyPath == "position") return p.position = *pt, true;
    if (keyPath == "anchorPoint") return p.anchorPoint = *pt, true;
    if (keyPath == "bounds.origin") return p.bounds.origin = *pt, true;
  }
  if (auto* s = as<Size>(value)) {
    if (keyPath == "bounds.size") return p.bounds.size = *s, true;
    if (keyPath == "shadowOffset") return p.shadowOffset = *s, true;
  }
  if (auto* t = as<AffineTransform>(value)) {
    if (keyPath == "transform") return p.transform = *t, true;
  }
  if (auto* c = as<Color>(value)) {
    if (keyPath == "backgroundColor") return p.backgroundColor = *c, true;
    if (keyPath == "borderColor") return p.borderColor = *c, true;
    if (keyPath == "shadowColor") return p.shadowColor = *c, true;
  }
  // The empty value clears only the optional colours. It sets nothing for borderColor, which
  // always has a colour.
  if (std::holds_alternative<std::monostate>(value)) {
    if (keyPath == "backgroundColor") return p.backgroundColor.reset(), true;
    if (keyPath == "shadowColor") return p.shadowColor.reset(), true;
  }
  if (auto* path = as<std::shared_ptr<const Path>>(value)) {
    if (keyPath == "shadowPath") return p.shadowPath = *path, true;
  }
  if (auto* image = as<std::shared_ptr<const Image>>(value)) {
    if (keyPath == "contents") return p.contents = *image, true;
  }
  auto* d = as<double>(value);
  if (!d) return false;
  if (keyPath == "position.x") return p.position.x = *d, true;
  if (keyPath == "position.y") return p.position.y = *d, true;
  if (keyPath == "bounds.size.width") return p.bounds.size.width = *d, true;
  if (keyPath == "bounds.size.height") return p.bounds.size.height = *d, true;
  if (keyPath == "opacity") return p.opacity = *d, true;
  if (keyPath == "cornerRadius") return p.cornerRadius = *d, true;
  if (keyPath == "borderWidth") return p.borderWidth = *d, true;
  if (keyPath == "shadowOpacity") return p.shadowOpacity = *d, true;
  if (keyPath == "shadowRadius") return p.shadowRadius = *d, true;
  AffineTransform& t = p.transform;
  // The scale keys rebuild the matrix from scale, rotation and translation, so any slant in the
  // old transform is lost. Example: scale 2 turned a quarter, then "transform.scale.x" set to 3,
  // gives scales 3 and 2 with the quarter turn kept.
  if (keyPath == "transform.scale" || keyPath == "transform.scale.x" || keyPath == "transform.scale.y") {
    // Keep the rotation and translation, set the scale on the named axes.
    const double angle = std::atan2(t.b, t.a);
    const double sx = keyPath == "transform.scale.y" ? std::hypot(t.a, t.b) : *d;
    const double sy = keyPath == "transform.scale.x" ? std::hypot(t.c, t.d) : *d;
    t = AffineTransform::makeScale(sx, sy)
            .concatenated(AffineTransform::makeRotation(angle))
            .concatenated(AffineTransform::makeTranslation(t.tx, t.ty));
    return true;
  }
  if (keyPath == "transform.rotation" || keyPath == "transform.rotation.z") {
    // Both scales and the translation are kept, and only the angle is replaced.
    const double sx = std::hypot(t.a, t.b), sy = std::hypot(t.c, t.d);
    t = AffineTransform::makeScale(sx, sy)
            .concatenated(AffineTransform::makeRotation(*d))
            .concatenated(AffineTransform::makeTranslation(t.tx, t.ty));
    return true;
  }
  if (keyPath == "transform.translation.x") return t.tx = *d, true;
  if (keyPath == "transform.translation.y") return t.ty = *d, true;
  return false;
}

AffineTransform Layer::transformToSuperlayer() const {
  const Point anchor{p_.bounds.origin.x + p_.anchorPoint.x * p_.bounds.size.width,
                     p_.bounds.origin.y + p_.anchorPoint.y * p_.bounds.size.height};
  // The anchor point is moved to the origin, transformed, and then moved to position, so the
  // anchor always lands on position. Example: bounds (0, 0, 100, 50) with anchor (0.5, 0.5) put
  // bounds point (50, 25) at position.
  return AffineTransform::makeTranslation(-anchor.x, -anchor.y)
      .concatenated(p_.transform)
      .concatenated(AffineTransform::makeTranslation(p_.position.x, p_.position.y));
}

namespace {

// The transform from a layer's bounds space to its root's.
AffineTransform toRoot(const Layer* layer) {
  AffineTransform t;
  // Walks up through the raw superlayer pointers, composing each layer's step into its parent.
  for (; layer; layer = layer->superlayer()) t = t.concatenated(layer->transformToSuperlayer());
  return t;
}

}  // namespace

Point Layer::convertPointToLayer(Point point, const Layer* layer) const {
  const Point inRoot = toRoot(this).apply(point);
  // A null layer means the root's space. Otherwise the point goes up to the root and back down
  // through the other layer's inverse.
  return layer ? toRoot(layer).inverted().apply(inRoot) : inRoot;
}

Point Layer::convertPointFromLayer(Point point, const Layer* layer) const {
  const Point inRoot = layer ? toRoot(layer).apply(point) : point;
  return toRoot(this).inverted().apply(inRoot);
}

Rect Layer::convertRectToLayer(const Rect& rect, const Layer* layer) const {
  AffineTransform t = toRoot(this);
  // Without a layer the rect ends in the root's space.
  if (layer) t = t.concatenated(toRoot(layer).inverted());
  return t.apply(rect);
}

bool Layer::containsPoint(Point point) const {
  // The point is in this layer's own bounds space, not its superlayer's.
  return p_.bounds.contains(point);
}

}  // namespace pf
