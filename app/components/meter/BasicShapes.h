#pragma once
// Closed outlines that fit a frame, to fill, stroke or mask with: a five-pointed star, a row of stars
// and four figures (heart, user, martini, beaker). Each figure is drawn into the largest square
// centred in a rectangle of the frame's size placed at 0,0 (the frame's origin plays no part), so a
// view can pass its own frame and use the path in its own coordinates. Points are computed in double
// precision and rounded to float, as the platform's paths keep them. The four figures are stroked
// with a miter limit of 4, so their sharp joins stay short; stars keep the default. Stateless; any
// thread.

#include "app/Namespace.h"
#include "platform/graphics/Rect.h"
#include "platform/ui/layers/BezierPath.h"

namespace app {

class BasicShapes {
 public:
  static pf::Rect maximumSquareFrameThatFits(const pf::Rect& frame);
  static pf::BezierPath starShape(const pf::Rect& frame);
  // count stars side by side, each in a slot of frame width / count and full height.
  static pf::BezierPath stars(unsigned count, const pf::Rect& frame);
  static pf::BezierPath heartShape(const pf::Rect& frame);
  static pf::BezierPath userShape(const pf::Rect& frame);
  static pf::BezierPath martiniShape(const pf::Rect& frame);
  static pf::BezierPath beakerShape(const pf::Rect& frame);
};

}  // namespace app
