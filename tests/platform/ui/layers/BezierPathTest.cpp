#include "platform/ui/layers/BezierPath.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/layers/CurrentContext.h"

namespace {

// A narrow wedge pointing right with its tip at (90, 20): its mitred join reaches about 8 half-widths
// past the tip, so a limit of 10 draws it and a limit of 4 cuts it flat.
pf::BezierPath bezierWedge() {
  pf::Path wedge;
  wedge.moveTo({10, 10});
  wedge.lineTo({90, 20});
  wedge.lineTo({10, 30});
  pf::BezierPath path(wedge);
  path.setLineWidth(8);
  return path;
}

std::shared_ptr<pf::Bitmap> bezierStroked(const pf::BezierPath& path) {
  auto bitmap = pf::Bitmap::create(140, 40);
  pf::GraphicsContext context(bitmap);
  context.setStrokeColor(pf::Color::black());
  context.setLineWidth(1);
  pf::CurrentContext::Scope current(context);
  path.stroke();
  return bitmap;
}

// Catches a stroke that ignores the path's width or miter limit, or leaves them on the context.
TEST(BezierPathTest, StrokesWithItsOwnWidthAndMiterLimit) {
  pf::BezierPath path = bezierWedge();
  EXPECT_EQ(path.miterLimit(), pf::BezierPath::kDefaultMiterLimit);
  auto mitred = bezierStroked(path);
  EXPECT_EQ(mitred->pixel(110, 20).alpha, 255) << "the join reaches past the tip";
  EXPECT_EQ(mitred->pixel(50, 12).alpha, 255) << "the line is 8 wide";

  path.setMiterLimit(4);
  auto cut = bezierStroked(path);
  EXPECT_EQ(cut->pixel(110, 20).alpha, 0) << "the join is cut at the limit";
  EXPECT_EQ(cut->pixel(50, 12).alpha, 255);

  auto bitmap = pf::Bitmap::create(10, 10);
  pf::GraphicsContext context(bitmap);
  {
    pf::CurrentContext::Scope current(context);
    path.stroke();
  }
  pf::Path line;
  line.moveTo({0, 5});
  line.lineTo({10, 5});
  context.setStrokeColor(pf::Color::black());
  context.strokePath(line);
  EXPECT_EQ(bitmap->pixel(5, 1).alpha, 0) << "the path's width stayed on the context";
}

TEST(BezierPathTest, OutsideAnyDrawingNothingHappens) {
  bezierWedge().stroke();
  bezierWedge().fill();
}

}  // namespace
