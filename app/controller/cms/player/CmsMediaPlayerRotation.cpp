/*
 * Both helpers replace the view's transform with a π/2 rotation. turnIntoPlace also sets the
 * bounds and the centre.
 */
#include "app/controller/cms/player/CmsMediaPlayerRotation.h"

#include <numbers>

#include "platform/graphics/AffineTransform.h"
#include "platform/ui/views/View.h"

namespace app {

void CmsMediaPlayerRotation::turnIntoPlace(pf::View& view, double width, double height, double x, double y) {
  view.setTransform(pf::AffineTransform::makeRotation(std::numbers::pi / 2));
  view.setBounds(pf::Rect(0, 0, width, height));
  // Example: width 480, height 44 at (0, 0) puts the centre at (22, 240), covering x 0–44 and y
  // 0–480.
  view.setCenter({x + height / 2, y + width / 2});
}

void CmsMediaPlayerRotation::turn(pf::View& view) {
  view.setTransform(pf::AffineTransform::makeRotation(std::numbers::pi / 2));
}

}  // namespace app
