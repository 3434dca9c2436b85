/*
 * Checks the meter's shape builders against fixed geometry. Shapes sit in the largest square
 * centred in the frame, with the frame's origin ignored, and a row of stars splits the width into
 * equal cells. Each figure has a fixed command sequence, first point and control-point extent. The
 * last test strokes the figures into bitmaps to show that the drawing uses their miter limit of 4.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/components/meter/BasicShapes.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/layers/CurrentContext.h"

namespace app {

namespace {

using pf::Path;
using pf::Rect;

// Reads the element list from the BezierPath's underlying path.
std::vector<Path::Element> elementsOf(const pf::BezierPath& path) { return path.cgPath().elements(); }

// Each star opens with its own moveTo, so this counts the separate shapes in a path.
int subpathCount(const Path& path) {
  int count = 0;
  for (const auto& e : path.elements()) count += e.type == Path::ElementType::moveTo;
  return count;
}

void expectPoint(pf::Point got, double x, double y) {
  EXPECT_NEAR(got.x, x, 1e-4);
  EXPECT_NEAR(got.y, y, 1e-4);
}

TEST(BasicShapesTest, FittedSquareIgnoresTheFramesOrigin) {
  // The frame is 100 by 20, so the square's side is 20 and it sits (100 − 20) / 2 = 40 in from the
  // left, at 0, 0 rather than the frame's 12, 30.
  const Rect square = BasicShapes::maximumSquareFrameThatFits({12, 30, 100, 20});
  EXPECT_EQ(square, Rect(40, 0, 20, 20));
  EXPECT_EQ(BasicShapes::maximumSquareFrameThatFits({5, 5, 10, 40}), Rect(0, 15, 10, 10));
  // In a 10 by 40 frame the square sits at y 15, and the star begins half a point below that
  // square's top, at its middle x of 5.
  const auto star = elementsOf(BasicShapes::starShape({0, 0, 10, 40}));
  ASSERT_EQ(star.size(), 11u) << "move, nine lines, close";
  expectPoint(star[0].points[0], 5, 15.5);
}

TEST(BasicShapesTest, RowOfStarsFromTheOrigin) {
  const Path row = BasicShapes::stars(5, {12, 30, 100, 20}).cgPath();
  EXPECT_EQ(subpathCount(row), 5);
  const Rect box = row.boundingBox();
  EXPECT_NEAR(box.minX(), 0.4894, 1e-4);
  EXPECT_NEAR(box.maxX(), 99.5106, 1e-4);
  EXPECT_NEAR(box.minY(), 1, 1e-4);
  EXPECT_NEAR(box.maxY(), 19.0902, 1e-4);
  const auto elements = row.elements();
  // Each star takes 11 elements, so element i·11 is star i's moveTo. Five stars in a width of 100
  // get 20-wide cells, and each starts at its cell's middle, 20·i + 10.
  for (int i = 0; i < 5; ++i) expectPoint(elements[static_cast<std::size_t>(i) * 11].points[0], 20.0 * i + 10, 1);

  const auto narrow = elementsOf(BasicShapes::stars(5, {0, 0, 60, 20}));
  // At width 60 each cell and square is 12 wide and sits (20 − 12) / 2 = 4 down, so the first star
  // begins at x 6.
  expectPoint(narrow[0].points[0], 6, 4.6);
  expectPoint(narrow[1].points[0], 8.1161, 7.6875);
  expectPoint(narrow[2].points[0], 11.7064, 8.7459);
  // Coordinates are float values, as the platform's paths keep them.
  EXPECT_EQ(narrow[1].points[0].x, static_cast<double>(static_cast<float>(narrow[1].points[0].x)));

  // No stars gives an empty path, while a frame with no width still gives points but no area.
  EXPECT_TRUE(BasicShapes::stars(0, {0, 0, 100, 20}).isEmpty());
  EXPECT_TRUE(BasicShapes::stars(5, {0, 0, 0, 20}).cgPath().boundingBox().isEmpty());
}

TEST(BasicShapesTest, FiguresFollowTheirCommandsFirstPointsAndExtents) {
  struct Figure {
    const char* name;
    pf::BezierPath path;
    std::string sequence;
    pf::Point first;
    Rect extent;
  };
  const Rect unit{0, 0, 1, 1};
  const Figure figures[] = {
      {"heart", BasicShapes::heartShape(unit), "MCCCCCCCCCZ", {0.74182, 0.04948},
       {0.00709, 0.04848, 0.99308 - 0.00709, 0.92498 - 0.04848}},
      {"user", BasicShapes::userShape(unit), "MCCCCCCCLCCLCCCCCCCCCCCLLLCCCCCCZ", {0.59723, 0.53216},
       {0.05796, 0.10878, 0.94992 - 0.05796, 0.87769 - 0.10878}},
      {"martini", BasicShapes::martiniShape(unit), "M" + std::string(32, 'C') + "Z", {0.3398, 0.99174},
       {0.1532, 0.01653, 0.87303 - 0.1532, 0.99174 - 0.01653}},
      {"beaker", BasicShapes::beakerShape(unit), "MCLCCLLCLCCLLCLCCLLLLCCLLLCCLCLCLLCLCZ", {0.8919, 0.77619},
       {0.05262, 0.01163, 0.97211 - 0.05262, 0.99201 - 0.01163}},
  };
  for (const auto& f : figures) {
    SCOPED_TRACE(f.name);
    std::string sequence;
    // The integer value of the element type indexes "MLCZ", so a figure's commands read as one
    // string.
    for (const auto& e : f.path.cgPath().elements()) sequence += "MLCZ"[static_cast<int>(e.type)];
    EXPECT_EQ(sequence, f.sequence);
    expectPoint(f.path.cgPath().elements().front().points[0], f.first.x, f.first.y);
    // This compares the control-point box rather than the drawn curve's box, so the expected
    // extents include Bézier handles.
    const Rect extent = f.path.cgPath().controlPointBoundingBox();
    EXPECT_NEAR(extent.minX(), f.extent.minX(), 1e-5);
    EXPECT_NEAR(extent.maxX(), f.extent.maxX(), 1e-5);
    EXPECT_NEAR(extent.minY(), f.extent.minY(), 1e-5);
    EXPECT_NEAR(extent.maxY(), f.extent.maxY(), 1e-5);
  }
}

// The figures' sharp joins are cut at 4 line widths when stroked; stars keep the default of 10.
// Catches a figure drawn with the default limit: its pixels then match a stroke at 10, not at 4.
TEST(BasicShapesTest, FiguresAreStrokedWithAMiterLimitOfFour) {
  EXPECT_EQ(BasicShapes::starShape({0, 0, 20, 20}).miterLimit(), pf::BezierPath::kDefaultMiterLimit);
  EXPECT_EQ(BasicShapes::stars(5, {0, 0, 100, 20}).miterLimit(), pf::BezierPath::kDefaultMiterLimit);
  const Rect frame{0, 0, 120, 120};
  const double width = 6;
  // Draws into a 140 square shifted by 10, which leaves room for joins to stick out of the 120
  // frame. The Scope makes stroke(), which takes no context, draw into this context.
  const auto drawn = [&](const std::function<void(pf::GraphicsContext&)>& draw) {
    auto bitmap = pf::Bitmap::create(140, 140);
    pf::GraphicsContext context(bitmap);
    context.translate(10, 10);
    context.setStrokeColor(pf::Color::black());
    pf::CurrentContext::Scope current(context);
    draw(context);
    return bitmap;
  };
  const auto samePixels = [](const pf::Bitmap& a, const pf::Bitmap& b) {
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x)
        if (!(a.pixel(x, y) == b.pixel(x, y))) return false;
    return true;
  };
  const struct {
    const char* name;
    pf::BezierPath (*make)(const Rect&);
  } figures[] = {{"heart", &BasicShapes::heartShape},
                 {"user", &BasicShapes::userShape},
                 {"martini", &BasicShapes::martiniShape},
                 {"beaker", &BasicShapes::beakerShape}};
  int cutSomewhere = 0;
  for (const auto& f : figures) {
    SCOPED_TRACE(f.name);
    pf::BezierPath figure = f.make(frame);
    EXPECT_EQ(figure.miterLimit(), 4);
    figure.setLineWidth(width);
    const auto stroked = drawn([&](pf::GraphicsContext&) { figure.stroke(); });
    // Strokes the bare path with the context's own limit, ignoring the one the BezierPath carries.
    const auto atLimit = [&](double limit) {
      return drawn([&](pf::GraphicsContext& context) {
        context.setLineWidth(width);
        context.setMiterLimit(limit);
        context.strokePath(figure.cgPath());
      });
    };
    EXPECT_TRUE(samePixels(*stroked, *atLimit(4)));
    // Counts figures whose stroke differs from the one at the default limit. Such a figure has
    // joins sharp enough for the limit to matter.
    cutSomewhere += !samePixels(*stroked, *atLimit(pf::BezierPath::kDefaultMiterLimit));
  }
  EXPECT_GT(cutSomewhere, 0) << "no figure has a join sharp enough to show the limit";
}

}  // namespace

}  // namespace app
