/*
 * Tracks the centroid of the fingers in window space. Translation is the centroid minus origin_
 * plus offset_. Both are rebased when fingers join or leave or setTranslation is called, so the
 * reported translation does not jump. Recent (time, centroid) samples give the velocity. Results
 * reach a view as vectors, converted without the view's offset.
 */
#include "platform/ui/events/PanGestureRecognizer.h"

#include <cmath>

#include <algorithm>

#include "platform/ui/events/Event.h"
#include "platform/ui/events/Touch.h"
#include "platform/ui/views/View.h"

namespace pf {

namespace {

// Seconds of recent movement the velocity is measured over.
constexpr double kVelocityWindow = 0.1;

// A vector of window space in a view's space: the transform without its translation.
Point vectorInView(Point vector, const View* view) {
  if (!view) return vector;
  const Point origin = view->convertPointFromView({0, 0}, nullptr);
  const Point tip = view->convertPointFromView(vector, nullptr);
  return {tip.x - origin.x, tip.y - origin.y};
}

Point vectorFromView(Point vector, const View* view) {
  // The reverse of vectorInView: takes a vector given in a view back into window space.
  if (!view) return vector;
  const Point origin = view->convertPointToView({0, 0}, nullptr);
  const Point tip = view->convertPointToView(vector, nullptr);
  return {tip.x - origin.x, tip.y - origin.y};
}

}  // namespace

Point PanGestureRecognizer::windowTranslation() const {
  const Point here = locationInView(nullptr);
  // Origin (50,50), offset (0,0) and centroid (62,55) give a translation of (12,5).
  return {here.x - origin_.x + offset_.x, here.y - origin_.y + offset_.y};
}

Point PanGestureRecognizer::translationInView(const View* view) const {
  return vectorInView(windowTranslation(), view);
}

void PanGestureRecognizer::setTranslation(Point translation, const View* view) {
  const Point inWindow = vectorFromView(translation, view);
  // The current centroid becomes the origin, so the translation reads exactly the given value
  // until the fingers move. Velocity reads zero until two new samples arrive.
  origin_ = locationInView(nullptr);
  offset_ = inWindow;
  samples_.clear();
}

Point PanGestureRecognizer::velocityInView(const View* view) const {
  if (samples_.size() < 2) return {0, 0};
  const Sample& first = samples_.front();
  const Sample& last = samples_.back();
  const double span = last.time - first.time;
  // Samples with equal timestamps would divide by zero, so they give no velocity.
  if (span <= 0) return {0, 0};
  return vectorInView(
      {(last.location.x - first.location.x) / span, (last.location.y - first.location.y) / span}, view);
}

void PanGestureRecognizer::rebase() {
  // The last sample holds the centroid from before the new finger landed. The translation at that
  // point is carried into offset_ while origin_ moves to the new centroid.
  const Point before = samples_.empty() ? origin_ : samples_.back().location;
  const Point translation{before.x - origin_.x + offset_.x, before.y - origin_.y + offset_.y};
  samples_.clear();
  origin_ = locationInView(nullptr);
  offset_ = translation;
}

void PanGestureRecognizer::sample(double time) {
  // The oldest sample is dropped while the second-oldest is already a full window old. For samples
  // at 0, 0.05 and 0.12 plus a new one at 0.16, the sample at 0 goes (0.16 − 0.05 ≥ 0.1) and the
  // rest stay, spanning 0.11 s.
  samples_.push_back({time, locationInView(nullptr)});
  while (samples_.size() > 2 && time - samples_[1].time >= kVelocityWindow) samples_.pop_front();
}

void PanGestureRecognizer::touchesBegan(const TouchSet& touches, const Event& event) {
  // Equal counts mean every tracked finger arrived in this event, so the pan starts from zero.
  if (trackedTouches().size() == touches.size()) {
    origin_ = locationInView(nullptr);
    offset_ = {0, 0};
    samples_.clear();
  } else {
    // The centroid jumps when another finger lands; keep the translation where it was.
    rebase();
  }
  // Too many fingers fail only a pan that has not begun; a running pan carries on.
  if (trackedTouches().size() > maximumTouches_) {
    if (state() == State::Possible) return setState(State::Failed);
  }
  sample(event.timestamp());
}

void PanGestureRecognizer::touchesMoved(const TouchSet&, const Event& event) {
  sample(event.timestamp());
  if (state() == State::Possible) {
    if (trackedTouches().size() < minimumTouches_) return;
    const Point t = windowTranslation();
    // A translation of (12,5), length 13, begins the pan; (6,8), length exactly 10, begins it too,
    // since only lengths under 10 return.
    if (std::hypot(t.x, t.y) < kHysteresis) return;
    setState(State::Began);
    return;
  }
  setState(State::Changed);
}

void PanGestureRecognizer::touchesEnded(const TouchSet& touches, const Event& event) {
  sample(event.timestamp());
  // When fewer fingers lift than are tracked, some remain. Their centroid becomes the origin, with
  // the current translation as the offset.
  if (touches.size() < trackedTouches().size()) {
    // Some fingers stay: carry on from the remaining centroid.
    const Point translation = windowTranslation();
    TouchSet staying;
    for (const auto& t : trackedTouches()) {
      if (std::find(touches.begin(), touches.end(), t) == touches.end()) staying.push_back(t);
    }
    double x = 0, y = 0;
    for (const auto& t : staying) {
      const Point p = t->locationInView(nullptr);
      x += p.x;
      y += p.y;
    }
    origin_ = {x / staying.size(), y / staying.size()};
    offset_ = translation;
    return;
  }
  if (state() == State::Possible) {
    setState(State::Failed);
  } else {
    setState(State::Ended);
  }
}

// origin_ is left as it is because the next first touchesBegan sets it.
void PanGestureRecognizer::reset() {
  GestureRecognizer::reset();
  samples_.clear();
  offset_ = {0, 0};
}

}  // namespace pf
