/*
 * Checks ShapeMeterView, whose gradient layer puts two stops at one location, so the progress
 * colour meets the track colour at a hard edge, optionally masked to a shape. The edge follows
 * from the progress and the shape's bounds. The start and end points follow from the meter type or
 * an angle. The colours come from the tint setters and the appearance proxy. Pixel samples check a
 * star row on both screen profiles, and the last test turns the fill from simulated device motion
 * and then expects the display link to be freed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/components/meter/BasicShapes.h"
#include "app/components/meter/ShapeMeterView.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/application/Appearance.h"
#include "platform/ui/application/MotionManager.h"
#include "platform/ui/layers/BasicAnimation.h"
#include "platform/ui/layers/DisplayLink.h"
#include "platform/ui/layers/GradientLayer.h"
#include "platform/ui/nib/Nib.h"
#include "tests/app/components/ComponentSnapshots.h"
#include "tests/platform/ui/UiTest.h"
#include "tests/support/TemporaryFolder.h"

namespace app {

namespace {

constexpr float kPi = 3.14159265358979f;
// The gold that the pixel checks look for, as 255, 199, 87.
const pf::Color kGold = pf::Color::fromRgba(1.0, 199 / 255.0, 87 / 255.0, 1);

class ShapeMeterViewTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // Lets the interface file below create a ShapeMeterView from its class name.
    ShapeMeterView::registerForInterfaceFiles();
  }
  void TearDown() override {
    // Appearance settings and the simulated attitude are global, so they are cleared before the
    // next test.
    pf::Appearance::reset();
    pf::MotionManager::setSimulatedAttitude(std::nullopt);
    UiTest::TearDown();
  }
  // The course row's star meter: lightGray track through the appearance proxy, five stars, gold fill.
  static std::shared_ptr<ShapeMeterView> starMeter(const pf::Rect& frame) {
    pf::Appearance::of<ShapeMeterView>().set(&ShapeMeterView::setTrackTintColor, pf::Color::lightGray());
    auto meter = std::make_shared<ShapeMeterView>(frame);
    meter->setMeterType(2);
    // Built from the frame, but shapes ignore its origin, so the path lies in the meter's own
    // coordinates.
    meter->setShape(BasicShapes::stars(5, meter->frame()).cgPath());
    meter->setProgressTintColor(kGold);
    return meter;
  }
  // Where the progress colour ends.
  static double location(const ShapeMeterView& meter) { return meter.gradientLayer()->locations().at(0); }
};

TEST_F(ShapeMeterViewTest, StarRowEdgeSitsOnTheStarsOwnExtent) {
  auto meter = starMeter({12, 30, 100, 20});
  struct Case {
    float progress;
    double edge;
  };
  // The stars span x 0.4894 to 99.5106 of a width of 100, so the edge is (0.4894 + p · 99.0212) /
  // 100. A progress of 0.7 gives 0.6980424, 0 gives 0.004894 and 1 gives 0.995106.
  for (const Case& c : {Case{0.7f, 0.6980424}, Case{0, 0.004894}, Case{1, 0.995106}}) {
    meter->setProgress(c.progress);
    EXPECT_NEAR(location(*meter), c.edge, 1e-6) << c.progress;
    // Both stops share one location, so the colours change with no blend between them.
    EXPECT_EQ(meter->gradientLayer()->locations()[1], location(*meter));
    EXPECT_FLOAT_EQ(meter->progress(), c.progress) << "progress keeps the clamped value, not the edge";
  }
}

TEST_F(ShapeMeterViewTest, DrawsGoldUpToTheEdgeLightGreyAfterAndNothingBetweenStars) {
  for (auto profile : {pf::Screen::Profile::Phone, pf::Screen::Profile::Tablet}) {
    pf::Screen::configure(profile);
    // A fresh window for each profile, made after the profile is configured.
    window = std::make_shared<pf::Window>();
    window->makeKeyAndVisible();
    window->setBackgroundColor(pf::Color::white());
    auto meter = starMeter({40, 100, 100, 20});
    window->addSubview(meter);
    EXPECT_EQ(meter->trackTintColor(), pf::Color::lightGray()) << "the appearance proxy's track colour";
    // At 0.7 the edge falls near x 69.8, inside the fourth star's cell from 60 to 80.
    meter->setProgress(3.5f / 5);
    pf::HeadlessHost host(window);
    host.render();
    keepSnapshot(host, profile == pf::Screen::Profile::Phone ? "meter_star_row_phone.png" : "meter_star_row_tablet.png");
    const double mid = 100 + 10;
    EXPECT_TRUE(pixelNear(host.pixelAt({40 + 65, mid}), 255, 199, 87)) << "filled part of the fourth star";
    EXPECT_TRUE(pixelNear(host.pixelAt({40 + 75, mid}), 170, 170, 170)) << "track part of the fourth star";
    // x 60 is the border between the third and fourth cells and lies outside both stars, so the
    // white window shows through.
    EXPECT_TRUE(pixelNear(host.pixelAt({40 + 60, mid}), 255, 255, 255)) << "between stars nothing shows";
    EXPECT_TRUE(pixelNear(host.pixelAt({40 + 10, mid}), 255, 199, 87)) << "first star filled";
    EXPECT_TRUE(pixelNear(host.pixelAt({40 + 90, mid}), 170, 170, 170)) << "last star empty";
  }
}

TEST_F(ShapeMeterViewTest, ProgressIsClampedAndAnimatesOnlyWhenAsked) {
  auto meter = std::make_shared<ShapeMeterView>(pf::Rect{0, 0, 100, 20});
  struct Case {
    float start;
    std::function<void(ShapeMeterView&)> change;
    float want;
  };
  // add and minus clamp to 0..1 just as setProgress does.
  const Case cases[] = {
      {0, [](ShapeMeterView& m) { m.setProgress(-0.3f); }, 0},
      {0, [](ShapeMeterView& m) { m.setProgress(1.7f); }, 1},
      {0.9f, [](ShapeMeterView& m) { m.add(0.2f); }, 1},
      {0.2f, [](ShapeMeterView& m) { m.minus(0.5f); }, 0},
  };
  for (const auto& c : cases) {
    meter->setProgress(c.start);
    c.change(*meter);
    EXPECT_FLOAT_EQ(meter->progress(), c.want);
    EXPECT_FLOAT_EQ(location(*meter), c.want) << "without a mask the edge is the progress";
  }
  EXPECT_FALSE(meter->gradientLayer()->animationForKey("animateLocations"));
  // The second argument asks for animation, and only then does the layer get an animation under
  // this key.
  meter->setProgress(0.4f, true);
  auto animation = std::dynamic_pointer_cast<const pf::BasicAnimation>(
      meter->gradientLayer()->animationForKey("animateLocations"));
  ASSERT_TRUE(animation);
  EXPECT_DOUBLE_EQ(animation->duration, 0.5);
  EXPECT_FLOAT_EQ(location(*meter), 0.4f) << "the model holds the new edge at once";

  // A rectangle of zero width, so the shape has no area.
  meter->setShape(pf::Path::withRect({10, 5, 0, 10}));
  meter->setProgress(0.3f);
  EXPECT_FLOAT_EQ(location(*meter), 0.3f) << "a shape without area counts as none";
  // The edge would divide by the meter's zero width.
  auto empty = std::make_shared<ShapeMeterView>(pf::Rect{0, 0, 0, 0}, BasicShapes::stars(5, {0, 0, 100, 20}).cgPath());
  empty->setProgress(0.5f);
  EXPECT_FALSE(std::isnan(location(*empty))) << "a meter of no size never gives NaN";
}

TEST_F(ShapeMeterViewTest, OrientationAnglesAndTheirReadBack) {
  auto meter = std::make_shared<ShapeMeterView>(pf::Rect{0, 0, 100, 20});
  // Type 1 is the default, and its fill runs from the bottom middle to the top middle.
  EXPECT_EQ(meter->meterType(), 1);
  EXPECT_EQ(meter->gradientLayer()->startPoint(), pf::Point(0.5, 1));
  EXPECT_EQ(meter->gradientLayer()->endPoint(), pf::Point(0.5, 0));
  struct Case {
    float angle;
    pf::Point start, end;
    float readBack;
  };
  // Angle 0 runs left to right and π/2 bottom to top. The angle read back is folded into [0, π),
  // so −π/4 reads 3π/4, and π reads 0 even though π starts on the right.
  const Case cases[] = {
      {0, {0, 0.5}, {1, 0.5}, 0},
      {kPi / 2, {0.5, 1}, {0.5, 0}, kPi / 2},
      {kPi / 4, {0, 1}, {1, 0}, kPi / 4},
      {3 * kPi / 4, {1, 1}, {0, 0}, 3 * kPi / 4},
      {-kPi / 4, {1, 1}, {0, 0}, 3 * kPi / 4},
      {kPi, {1, 0.5}, {0, 0.5}, 0},
      {2 * kPi + kPi / 4, {0, 1}, {1, 0}, kPi / 4},
  };
  for (const auto& c : cases) {
    meter->setGradientOrientationAngle(c.angle);
    const auto s = meter->gradientLayer()->startPoint();
    const auto e = meter->gradientLayer()->endPoint();
    EXPECT_NEAR(s.x, c.start.x, 1e-5) << c.angle;
    EXPECT_NEAR(s.y, c.start.y, 1e-5) << c.angle;
    EXPECT_NEAR(e.x, c.end.x, 1e-5) << c.angle;
    EXPECT_NEAR(e.y, c.end.y, 1e-5) << c.angle;
    EXPECT_NEAR(meter->gradientOrientationAngle(), c.readBack, 1e-5) << c.angle;
  }
  meter->setMeterType(2);
  meter->setGradientOrientationAngle(kPi / 4);
  meter->setMeterType(2);
  // π/4 put the start at y 1, while type 2 on its own starts at y 0.5, as the gravity test shows.
  // A start still at 1 therefore means that re-setting the same type left the angle alone.
  EXPECT_NEAR(meter->gradientLayer()->startPoint().y, 1, 1e-6) << "the same type does not restore its angle";
  meter->setMeterType(3);
  EXPECT_EQ(meter->meterType(), 3);
  EXPECT_NEAR(meter->gradientLayer()->startPoint().y, 1, 1e-6) << "an unknown type keeps the direction";
}

TEST_F(ShapeMeterViewTest, VerticalMeterFillsTheShapeFromItsBottom) {
  auto meter = std::make_shared<ShapeMeterView>(pf::Rect{0, 0, 20, 100}, pf::Path::withRect({0, 20, 20, 60}));
  meter->setProgress(0.5f);
  // The shape spans y 20 to 80, which is 20 above the frame's bottom, and it fills upward: 20 +
  // 0.5 · 60 = 50 of 100, giving 0.5.
  EXPECT_NEAR(location(*meter), (0.5 * 60 + 100 - 80) / 100.0, 1e-6);
}

TEST_F(ShapeMeterViewTest, MaskAndColoursFollowTheirSetters) {
  auto meter = std::make_shared<ShapeMeterView>(pf::Rect{0, 0, 100, 20}, BasicShapes::stars(5, {0, 0, 100, 20}).cgPath());
  EXPECT_TRUE(meter->gradientLayer()->mask());
  EXPECT_NEAR(meter->shapeBounds().minX(), 0.4894, 1e-4);
  meter->setShape(std::nullopt);
  EXPECT_FALSE(meter->gradientLayer()->mask());
  EXPECT_TRUE(meter->shapeBounds().isNull());
  // The layer holds the progress colour then the track colour, here the defaults blue and green.
  EXPECT_EQ(meter->gradientLayer()->colors(), (std::vector<pf::Color>{pf::Color::blue(), pf::Color::green()}));
  meter->setTrackTintColor(std::nullopt);
  EXPECT_EQ(meter->gradientLayer()->colors(), (std::vector<pf::Color>{pf::Color::blue()}));
  meter->setProgressTintColor(std::nullopt);
  // Clearing a tint drops its colour, so nothing is left once both are cleared.
  EXPECT_TRUE(meter->gradientLayer()->colors().empty());
}

TEST_F(ShapeMeterViewTest, AppearanceColourReachesAMeterLoadedFromAnInterfaceFile) {
  pf_test::TemporaryFolder folder;
  std::ofstream(folder.file("StarRow.nib"))
      << "<interface><object class=\"View\" id=\"row\" frame=\"0 0 320 44\">"
         "<object class=\"ShapeMeterView\" id=\"stars\" frame=\"10 12 100 20\" meterType=\"2\"/>"
         "</object></interface>";
  pf::Appearance::of<ShapeMeterView>().set(&ShapeMeterView::setTrackTintColor, pf::Color::lightGray());
  auto objects = pf::Nib::nibWithPath(folder.file("StarRow.nib"))->instantiateWithOwner(nullptr);
  ASSERT_EQ(objects.size(), 1u);
  auto row = std::dynamic_pointer_cast<pf::View>(objects[0]);
  auto meter = std::dynamic_pointer_cast<ShapeMeterView>(row->subviews().at(0));
  ASSERT_TRUE(meter);
  EXPECT_EQ(meter->meterType(), 2);
  // The proxy colour is applied when the meter joins a window, not when the interface file creates
  // it.
  EXPECT_EQ(meter->trackTintColor(), pf::Color::green()) << "its own default until it is shown";
  window->addSubview(row);
  EXPECT_EQ(meter->trackTintColor(), pf::Color::lightGray());
  EXPECT_EQ(meter->gradientLayer()->colors().at(1), pf::Color::lightGray());
  // Once it is in the window, its gradient layer draws at a contents scale of 2.
  EXPECT_EQ(meter->gradientLayer()->contentsScale(), 2);
}

TEST_F(ShapeMeterViewTest, GravityTurnsTheFillAndAReleasedMeterIsFreed) {
  pf::MotionManager::setSimulatedAttitude(pf::Quaternion{0, 0.3, 0, 0.95});
  auto meter = std::make_shared<ShapeMeterView>(pf::Rect{0, 0, 100, 20});
  meter->setMeterType(2);
  meter->startGravity();
  const auto link = meter->motionDisplayLink();
  const auto manager = meter->motionManager();
  meter->startGravity();
  // Starting again while running reuses the same link and motion manager.
  EXPECT_EQ(meter->motionDisplayLink(), link) << "one link however often it starts";
  EXPECT_EQ(meter->motionManager(), manager);
  EXPECT_TRUE(manager->isDeviceMotionActive());
  EXPECT_DOUBLE_EQ(manager->deviceMotionUpdateInterval(), 0.02);
  // Runs long enough for many updates at 0.02 s.
  runUntil(0.5);
  EXPECT_NE(meter->motionLastYaw(), 0);
  EXPECT_GT(std::fabs(meter->currentYaw()), 0.01) << "the fill turned";
  meter->stopGravity();
  // A second stop is allowed. After stopping, the last yaw is back to 0 and the fill returns to
  // type 2's direction.
  meter->stopGravity();
  EXPECT_FALSE(meter->isGravityActive());
  EXPECT_EQ(meter->motionLastYaw(), 0);
  EXPECT_EQ(meter->gradientLayer()->startPoint(), pf::Point(0, 0.5)) << "back to the type's direction";

  meter->startGravity();
  std::weak_ptr<ShapeMeterView> watch = meter;
  std::weak_ptr<pf::DisplayLink> weakLink = meter->motionDisplayLink();
  meter.reset();
  // The running link must not own the meter, or dropping the last owner would not free it.
  EXPECT_TRUE(watch.expired()) << "a running link keeps no meter alive";
  runUntil(1.0);
  // After more run time the link is gone too, so a link whose meter has been freed does not live
  // on.
  EXPECT_TRUE(weakLink.expired());
}

}  // namespace

}  // namespace app
