/*
 * Draws a fill meter entirely through the view's backing gradient layer: two colours, two equal
 * stop locations that put a hard edge at the progress point, and start and end points that set the
 * fill direction, all clipped by an optional path mask. setProgress maps the 0–1 value through
 * rescaledProgress, which reads the mask's bounding box and the current gradient direction.
 * setShape and setGradientOrientationAngle do not recompute the stop locations, so progress should
 * be set again after either changes. In gravity mode a display link calls motionRefresh each
 * frame, which smooths the device tilt and rewrites the orientation.
 */
#include "app/components/meter/ShapeMeterView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/application/MotionManager.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/layers/BasicAnimation.h"
#include "platform/ui/layers/DisplayLink.h"
#include "platform/ui/layers/GradientLayer.h"
#include "platform/ui/layers/ShapeLayer.h"
#include "platform/ui/nib/NibRegistry.h"

namespace app {

namespace {

constexpr double kMeterPi = 3.14159265358979323846;
constexpr float kTwoPiFloat = 6.2831855f;
constexpr float kHalfPiFloat = 1.5707964f;
// Angles within this distance of 0, pi/2, pi or 3pi/2 take the exact axis-aligned branches in
// intersectionPointsOfLineOrientedBy, where the tangent would be zero or unbounded.
constexpr double kAngleTolerance = 1e-6;

// The smoothing variance of gravity mode: one value for every meter, used on the main loop only.
float gravityVariance = 0.1f;

float clampUnit(float value) { return std::clamp(value, 0.0f, 1.0f); }

}  // namespace

// Each constructor installs a fresh gradient layer as the backing layer, which gradientLayer()
// later casts back to; this one starts with an empty frame.
ShapeMeterView::ShapeMeterView() : pf::View(pf::Rect{}, pf::GradientLayer::make()) { commonInit(); }

ShapeMeterView::ShapeMeterView(const pf::Rect& frame) : ShapeMeterView(frame, std::nullopt) {}

ShapeMeterView::ShapeMeterView(const pf::Rect& frame, std::optional<pf::Path> shape, bool gravity)
    : pf::View(frame, pf::GradientLayer::make()) {
  commonInit();
  setShape(std::move(shape));
  if (gravity) startGravity();
}

// The link refers to the meter only through a weak pointer; invalidating it here stops further
// callbacks.
ShapeMeterView::~ShapeMeterView() {
  if (motionDisplayLink_) motionDisplayLink_->invalidate();
}

void ShapeMeterView::registerForInterfaceFiles() {
  // Exposes the type and both tint setters to interface files, so these three can be set there by
  // name.
  pf::NibRegistry::define<ShapeMeterView>([](pf::NibClassBuilder<ShapeMeterView>& b) {
    b.property("meterType", &ShapeMeterView::setMeterType);
    b.property("trackTintColor", &ShapeMeterView::setTrackTintColor);
    b.property("progressTintColor", &ShapeMeterView::setProgressTintColor);
  });
}

void ShapeMeterView::commonInit() {
  setBackgroundColor(pf::Color::clear());
  // Track colour first: with no progress colour yet, updateGradientColors leaves the colour list
  // empty, and the next line fills in both.
  setTrackTintColor(pf::Color::green());
  setProgressTintColor(pf::Color::blue());
  // meterType_ starts at 0, so the equality check does not skip this call and the bottom-up
  // orientation is applied.
  setMeterType(1);
  // Both stops at 0, so only the track colour shows until setProgress computes real locations.
  gradientLayer()->setLocations({0, 0});
  setProgress(0);
}

std::shared_ptr<pf::GradientLayer> ShapeMeterView::gradientLayer() const {
  return std::static_pointer_cast<pf::GradientLayer>(layer());
}

void ShapeMeterView::setShape(std::optional<pf::Path> shape) {
  if (!shape) {
    gradientLayer()->setMask(nullptr);
    return;
  }
  // A new shape layer on each call; its path, not the view bounds, drives shapeBounds and so the
  // progress rescaling.
  auto mask = pf::ShapeLayer::make();
  mask->setPath(std::make_shared<const pf::Path>(std::move(*shape)));
  gradientLayer()->setMask(mask);
}

pf::Rect ShapeMeterView::shapeBounds() const {
  // The mask can be any kind of layer; one of another type, or without a path, counts as no
  // outline.
  auto mask = std::dynamic_pointer_cast<pf::ShapeLayer>(gradientLayer()->mask());
  if (!mask || !mask->path()) return pf::Rect::null();
  return mask->path()->boundingBox();
}

void ShapeMeterView::setTrackTintColor(std::optional<pf::Color> color) {
  // An unchanged colour, nullopt to nullopt included, skips the layer update.
  if (color == trackTintColor_) return;
  trackTintColor_ = color;
  updateGradientColors();
}

void ShapeMeterView::setProgressTintColor(std::optional<pf::Color> color) {
  if (color == progressTintColor_) return;
  progressTintColor_ = color;
  updateGradientColors();
}

void ShapeMeterView::updateGradientColors() {
  // The list ends at the first missing colour.
  std::vector<pf::Color> colors;
  // Progress colour before track colour: with both stops at the same location, the layer switches
  // sharply from the first to the second at the edge.
  if (progressTintColor_) {
    colors.push_back(*progressTintColor_);
    if (trackTintColor_) colors.push_back(*trackTintColor_);
  }
  gradientLayer()->setColors(std::move(colors));
  gradientLayer()->setNeedsDisplay();
}

void ShapeMeterView::setMeterType(int type) {
  // Types other than 1 and 2 are stored but leave the current orientation as it is.
  if (type == meterType_) return;
  meterType_ = type;
  initialGradientOrientation();
}

void ShapeMeterView::initialGradientOrientation() {
  if (meterType_ == 1) setGradientOrientationAngle(kHalfPiFloat);
  if (meterType_ == 2) setGradientOrientationAngle(0);
}

void ShapeMeterView::setProgress(float value, bool animated) {
  const float clamped = clampUnit(value);
  const auto locations = gradientLocations(clamped);
  auto gradient = gradientLayer();
  if (animated) {
    // The explicit animation runs from the layer's current locations, read before setLocations
    // below changes them, to the new ones over 0.5 s with ease-in-out.
    pf::View::animateWithDuration(0.5, [&] {
      auto animation = pf::BasicAnimation::make("locations");
      animation->timingFunction = pf::TimingFunction::named(pf::TimingFunction::kEaseInEaseOut);
      animation->duration = 0.5;
      animation->fromValue = gradient->locations();
      animation->toValue = locations;
      gradient->addAnimation(animation, "animateLocations");
    });
  } else {
    gradient->setNeedsDisplay();
  }
  // Set in both paths, so the layer's own value matches the end of the animation.
  gradient->setLocations(locations);
  // The clamped value is stored, so add and minus saturate: progress 0.9 plus 0.3 stores 1.
  progress_ = clamped;
}

std::vector<double> ShapeMeterView::gradientLocations(float value) const {
  const float rescaled = rescaledProgress(value);
  // Two equal stops make a hard edge instead of a blend.
  return {rescaled, rescaled};
}

float ShapeMeterView::rescaledProgress(float value) const {
  const double p = clampUnit(value);
  const pf::Rect shape = shapeBounds();
  const pf::Rect box = bounds();
  // Without an outline, or in an empty view, the edge is the progress itself.
  if (shape.isNull() || shape.isEmpty() || box.size.width <= 0 || box.size.height <= 0) return static_cast<float>(p);
  const pf::Point s = gradientLayer()->startPoint();
  const pf::Point e = gradientLayer()->endPoint();
  // Length of the gradient axis across the outline, in points: a vertical axis (equal x, y
  // differing by 1) over a 100-point-tall outline gives 100.
  const double length =
      std::sqrt(std::pow((s.x - e.x) * shape.size.width, 2) + std::pow((s.y - e.y) * shape.size.height, 2));
  const double angle = gradientOrientationAngle();
  // Up to pi/4 the fill runs left to right, measured from the view's left edge: view width 200,
  // outline minX 50 and width 100, progress 0.5 gives (50 + 50) / 200 = 0.5.
  if (angle <= 0.7853981633974483) return static_cast<float>((p * length + shape.minX()) / box.size.width);
  // Up to 3pi/4 the fill runs bottom to top, measured from the view's bottom: view height 200,
  // outline from y 50 to 150, progress 0.25 gives (25 + 50) / 200 = 0.375.
  if (angle <= 2.356194490192345) {
    return static_cast<float>((p * length + box.size.height - shape.maxY()) / box.size.height);
  }
  // Beyond 3pi/4 the fill runs right to left, measured from the view's right edge.
  return static_cast<float>((p * length + box.size.width - shape.maxX()) / box.size.width);
}

void ShapeMeterView::setGradientOrientationAngle(float angle) {
  // fmod keeps the angle's magnitude below 2pi, so 7 becomes about 0.717; the two border points
  // become the layer's start and end.
  const auto points = gradientPoints(std::fmod(angle, kTwoPiFloat));
  gradientLayer()->setStartPoint(points[0]);
  gradientLayer()->setEndPoint(points[1]);
  gradientLayer()->setNeedsDisplay();
}

float ShapeMeterView::gradientOrientationAngle() const {
  const pf::Point s = gradientLayer()->startPoint();
  const pf::Point e = gradientLayer()->endPoint();
  const float dx = static_cast<float>(s.x - e.x);
  // Equal x means a vertical axis, reported as pi/2 whichever way it points.
  if (dx == 0) return kHalfPiFloat;
  // atan of the slope lies in (-pi/2, pi/2); adding pi to negatives folds it into [0, pi), so
  // opposite directions read back alike: an axis set at 3pi/2 reads as pi/2.
  float angle = std::atan(static_cast<float>(e.y - s.y) / dx);
  if (angle < 0) angle += static_cast<float>(kMeterPi);
  return angle;
}

std::vector<pf::Point> ShapeMeterView::gradientPoints(float angle) {
  // Works in the unit square because start and end points are in the layer's unit coordinates; y
  // is then flipped from the y-up angle convention.
  auto points = intersectionPointsOfLineOrientedBy(angle, {0, 0, 1, 1});
  for (auto& point : points) point.y = 1 - point.y;
  return points;
}

std::vector<pf::Point> ShapeMeterView::intersectionPointsOfLineOrientedBy(float angle, const pf::Rect& box) {
  const double theta = angle;
  const double midX = box.midX(), midY = box.midY();
  // Exact vertical and horizontal directions are handled here; the general branch would use a zero
  // or unbounded tangent.
  if (std::fabs(theta - kMeterPi / 2) < kAngleTolerance) return {{midX, box.minY()}, {midX, box.maxY()}};
  if (std::fabs(theta - 3 * kMeterPi / 2) < kAngleTolerance) return {{midX, box.maxY()}, {midX, box.minY()}};
  if (std::fabs(theta) < kAngleTolerance) return {{box.minX(), midY}, {box.maxX(), midY}};
  if (std::fabs(std::fabs(theta) - kMeterPi) < kAngleTolerance) return {{box.maxX(), midY}, {box.minX(), midY}};
  const double c = std::cos(theta), s = std::sin(theta), t = s / c;
  const double w = box.size.width / 2, h = box.size.height / 2;
  // xa and ya are the border offsets behind the direction, xb and yb those ahead; each point's
  // slope-derived coordinate is clamped to the half-size, so the line stops at whichever side it
  // reaches first.
  const double xa = c >= 0 ? -w : w, xb = -xa;
  const double ya = s >= 0 ? -h : h, yb = -ya;
  // At pi/4 on the unit box t is 1, so a = (0, 0) and b = (1, 1).
  const pf::Point a{std::clamp(ya / t, -w, w) + midX, std::clamp(xa * t, -h, h) + midY};
  const pf::Point b{std::clamp(yb / t, -w, w) + midX, std::clamp(xb * t, -h, h) + midY};
  // Below pi the point with the smaller y is behind the direction, from pi on the one with the
  // larger y; at pi/4 a comes first, and gradientPoints turns the pair into (0, 1) to (1, 0).
  const bool aFirst = theta < kMeterPi ? a.y < b.y : a.y > b.y;
  if (aFirst) return {a, b};
  return {b, a};
}

void ShapeMeterView::startGravity() {
  // Manager and link are made once; a second call while active only restarts motion updates.
  if (!isGravityActive()) {
    motionManager_ = std::make_shared<pf::MotionManager>();
    // 0.02 s, fifty updates a second.
    motionManager_->setDeviceMotionUpdateInterval(0.02);
    // Zero means no reading yet, so the first refresh seeds the smoothed yaw from the raw one.
    motionLastYaw_ = 0;
    // The link keeps only a weak pointer, so it does not keep the meter alive, and the callback
    // does nothing once the meter is gone.
    std::weak_ptr<ShapeMeterView> weakSelf = sharedAs<ShapeMeterView>();
    motionDisplayLink_ = pf::DisplayLink::make(weakSelf, [weakSelf](pf::DisplayLink& link) {
      if (auto self = weakSelf.lock()) self->motionRefresh(link);
    });
    // Scheduled on the calling thread's run loop, so refreshes arrive on the thread that started
    // gravity.
    motionDisplayLink_->addToRunLoop(pf::RunLoop::current(), pf::RunLoop::kDefaultMode);
  }
  // Without motion hardware the link still ticks; motionRefresh then finds no device motion.
  if (motionManager_->isDeviceMotionAvailable()) {
    motionManager_->startDeviceMotionUpdatesUsingReferenceFrame(pf::MotionManager::kXArbitraryZVertical);
  }
}

void ShapeMeterView::stopGravity() {
  if (!isGravityActive()) {
    if (motionManager_) motionManager_->stopDeviceMotionUpdates();
    return;
  }
  motionDisplayLink_->invalidate();
  motionDisplayLink_.reset();
  motionLastYaw_ = 0;
  // Returns the fill to the direction its meter type gives, undoing the last tilt.
  initialGradientOrientation();
  if (motionManager_->isDeviceMotionActive()) motionManager_->stopDeviceMotionUpdates();
  motionManager_.reset();
}

void ShapeMeterView::motionRefresh(pf::DisplayLink& link) {
  (void)link;
  pf::Quaternion q;
  if (motionManager_) {
    if (auto motion = motionManager_->deviceMotion()) q = motion->attitude.quaternion;
  }
  // Tilt from the attitude quaternion, clamped so asin stays defined when rounding pushes it past
  // ±1; with no manager or no reading q keeps its default value.
  const double tilt = std::clamp(2 * (q.x * q.z - q.w * q.y), -1.0, 1.0);
  // Level gives pi/2, the bottom-up direction; tilt 1 gives 0 and tilt -1 gives pi.
  const float raw = static_cast<float>(kMeterPi / 2 - std::asin(tilt));
  if (motionLastYaw_ == 0) motionLastYaw_ = raw;
  // A one-value filter: the shared variance grows by 0.1 per frame, the gain is variance over
  // variance plus 0.1, the yaw moves that share of the way to the raw reading, and the variance
  // shrinks by 1 − gain. From 0.1: variance 0.2, gain 2/3, new variance about 0.067.
  gravityVariance = gravityVariance + 0.1f;
  const float gain = gravityVariance / (gravityVariance + 0.1f);
  const float yaw = motionLastYaw_ + (raw - motionLastYaw_) * gain;
  gravityVariance = gravityVariance * (1 - gain);
  motionLastYaw_ = yaw;
  setGradientOrientationAngle(yaw);
}

// 0.5 minus the start point's x: 0 for the vertical type-1 axis (start x 0.5), 0.5 for the
// left-to-right axis (start x 0).
float ShapeMeterView::currentYaw() const { return static_cast<float>(0.5 - gradientLayer()->startPoint().x); }

// Renders the layer and its mask at the main screen's scale.
void ShapeMeterView::didMoveToWindow() { gradientLayer()->setContentsScale(pf::Screen::mainScreen().scale()); }

}  // namespace app
