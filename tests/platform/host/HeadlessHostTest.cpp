/*
 * Builds view trees on the UiTest window, renders them through a headless host at the screen's
 * scale of 2, and reads the pixels back to check clipping, corners, alpha, shadows, borders,
 * drawRect content, shape, gradient and mask layers, animations and transitions. Each test adds
 * views, calls host.render() or writePng, then samples points with host.pixelAt or device pixels
 * with Bitmap::pixel, comparing through near. Draw counters on Cross, the GraphicsContext blur and
 * offscreen counters, and each layer's backing store show what was drawn again, copied or kept.
 * Scripted taps, typing and keys go through the same host to gesture recognisers and the first
 * responder.
 */
#include "platform/host/HeadlessHost.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/ui/events/TapGestureRecognizer.h"
#include "platform/ui/layers/CurrentContext.h"
#include "platform/ui/layers/GradientLayer.h"
#include "platform/ui/layers/Layer.h"
#include "platform/ui/layers/ShapeLayer.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/View.h"
#include "tests/platform/ui/UiTest.h"
#include "tests/support/TemporaryFolder.h"

namespace {

using pf::Color;
using pf::Pixel;
using pf::Point;
using pf::Rect;
using pf::View;

// Channels within a tolerance: anti-aliasing and blending round differently between Cairo versions.
testing::AssertionResult near(Pixel actual, Pixel expected, int tolerance = 6) {
  // True when one channel is more than the tolerance away: with the default 6, 249 against 255
  // passes and 248 fails.
  const auto off = [&](int a, int b) { return std::abs(a - b) > tolerance; };
  if (off(actual.red, expected.red) || off(actual.green, expected.green) || off(actual.blue, expected.blue) ||
      off(actual.alpha, expected.alpha)) {
    // The message gives both pixels channel by channel, each cast to int so it prints as a number.
    return testing::AssertionFailure()
           << "pixel (" << int(actual.red) << ", " << int(actual.green) << ", " << int(actual.blue) << ", "
           << int(actual.alpha) << ") expected (" << int(expected.red) << ", " << int(expected.green) << ", "
           << int(expected.blue) << ", " << int(expected.alpha) << ")";
  }
  // All four channels are within the tolerance.
  return testing::AssertionSuccess();
}

// Fully opaque colours that the tests compare against after rendering.
constexpr Pixel kWhite{255, 255, 255, 255};
constexpr Pixel kRed{255, 0, 0, 255};
constexpr Pixel kBlue{0, 0, 255, 255};
constexpr Pixel kGreen{0, 255, 0, 255};

// A plain view filled with its background colour; returned as a shared pointer so tests can hold
// it after adding it as a subview.
std::shared_ptr<View> box(const Rect& frame, const Color& color) {
  auto view = std::make_shared<View>(frame);
  view->setBackgroundColor(color);
  return view;
}

// Draws a black cross through its bounds with drawRect, counting its calls.
class Cross : public View {
 public:
  using View::View;
  // Counts drawRect calls, which tells a test whether the host drew again or reused the kept
  // drawing.
  int draws = 0;
  void drawRect(const Rect& rect) override {
    ++draws;
    auto* context = pf::CurrentContext::get();
    context->setFillColor(Color::black());
    // Two 4-point bars centred on the rect's middle: for the 60-point cross at (150, 380), the
    // vertical bar covers screen x 178 to 182, so (180, 385) is black and (160, 390) white.
    context->fillRect(Rect(rect.midX() - 2, rect.minY(), 4, rect.height()));
    context->fillRect(Rect(rect.minX(), rect.midY() - 2, rect.width(), 4));
  }
};

// Draws a black square at a place in its bounds (nothing when the place is empty).
class Square : public View {
 public:
  // Not opaque, so the parts of the bounds left unpainted stay clear around the square.
  Square(const Rect& frame, const Rect& square) : View(frame), square_(square) { setOpaque(false); }
  void drawRect(const Rect&) override {
    // An empty square paints nothing at all, which the blank case expects to leave the layer with
    // no backing store.
    if (square_.isEmpty()) return;
    auto* context = pf::CurrentContext::get();
    context->setFillColor(Color::black());
    context->fillRect(square_);
  }

 private:
  Rect square_;
};

// Each test gets a fresh window from UiTest and a host that renders it.
class HeadlessHostTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // White is the colour most expectations read wherever no view paints.
    window->setBackgroundColor(Color::white());
  }
  pf::HeadlessHost host;
};

TEST_F(HeadlessHostTest, SnapshotShowsTheTreeAtTheScreenScale) {
  auto rounded = box(Rect(20, 20, 100, 100), Color::red());
  // With radius 20 the corner arc is centred at (40, 40); (22, 22) is about 25.5 points from
  // there, outside the arc, so it stays white.
  rounded->layer()->setCornerRadius(20);
  auto clip = box(Rect(150, 20, 60, 60), Color::blue());
  clip->setClipsToBounds(true);
  // The green child covers screen x 180 to 240, but the clip stops it at 210: 200 is green, 220
  // white.
  clip->addSubview(box(Rect(30, 30, 60, 60), Color::green()));
  auto faded = box(Rect(20, 150, 60, 60), Color::blue());
  // Half of blue over white gives red and green near 127 with blue at 255, the value checked
  // below.
  faded->setAlpha(0.5);
  auto hidden = box(Rect(150, 150, 60, 60), Color::green());
  hidden->setHidden(true);
  auto clear = box(Rect(230, 150, 60, 60), Color::green());
  clear->setAlpha(0);
  // Alpha 0 hides the red subview as well, not just the green box.
  clear->addSubview(box(Rect(10, 10, 20, 20), Color::red()));
  auto turned = box(Rect(0, 0, 40, 40), Color::red());
  turned->setCenter({250, 300});
  // Turned 45 degrees about (250, 300), the 40-point square's corners reach about 28.3 points out:
  // (250, 275) is 25 away along the axis and red, (230, 282) lies outside the diamond.
  turned->setTransform(pf::AffineTransform::makeRotation(M_PI / 4));
  auto card = box(Rect(240, 380, 60, 60), Color::white());
  card->layer()->setCornerRadius(10);
  card->layer()->setShadowOpacity(0.6);
  card->layer()->setShadowRadius(5);
  card->layer()->setShadowOffset({0, 4});
  auto framed = box(Rect(20, 300, 80, 80), Color::white());
  // The 6-point border lies inside the frame, so x 22 falls on it and x 60 is inside.
  framed->layer()->setBorderWidth(6);
  framed->layer()->setBorderColor(Color::blue());
  auto cross = std::make_shared<Cross>(Rect(150, 380, 60, 60));
  // Subviews go in this order, so later ones draw over earlier ones where they overlap.
  for (auto& v :
       {rounded, clip, faded, hidden, clear, turned, framed, card, std::static_pointer_cast<View>(cross)})
    window->addSubview(v);

  // A picture to look at: MARLUNE_SNAPSHOT_DIR=build/test/snapshots.
  if (const char* folder = std::getenv("MARLUNE_SNAPSHOT_DIR"))
    host.writePng(std::string(folder) + "/view-tree.png");
  // render returns the bitmap of the whole screen, 640 by 960 device pixels.
  auto bitmap = host.render();
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->width(), 640);
  EXPECT_EQ(bitmap->height(), 960);

  EXPECT_TRUE(near(host.pixelAt({70, 70}), kRed));
  EXPECT_TRUE(near(host.pixelAt({22, 22}), kWhite)) << "rounded corner";
  EXPECT_TRUE(near(host.pixelAt({200, 70}), kGreen)) << "child inside the clip";
  EXPECT_TRUE(near(host.pixelAt({220, 70}), kWhite)) << "child cut off by the clip";
  EXPECT_TRUE(near(host.pixelAt({50, 180}), Pixel{127, 127, 255, 255}, 3))
      << "half-transparent blue on white";
  EXPECT_TRUE(near(host.pixelAt({180, 180}), kWhite)) << "hidden";
  EXPECT_TRUE(near(host.pixelAt({250, 170}), kWhite)) << "alpha 0, with its subviews";
  EXPECT_TRUE(near(host.pixelAt({250, 275}), kRed)) << "a corner of the turned square reaches up";
  EXPECT_TRUE(near(host.pixelAt({230, 282}), kWhite)) << "beside the turned corner";
  EXPECT_TRUE(near(host.pixelAt({22, 340}), kBlue)) << "border";
  EXPECT_TRUE(near(host.pixelAt({60, 340}), kWhite)) << "inside the border";
  EXPECT_TRUE(near(host.pixelAt({180, 385}), Pixel{0, 0, 0, 255})) << "drawRect content";
  EXPECT_TRUE(near(host.pixelAt({160, 390}), kWhite));
  EXPECT_TRUE(near(host.pixelAt({300, 470}), kWhite));

  // Nothing changed, so this render must reuse the cross's drawing.
  host.render();
  EXPECT_EQ(cross->draws, 1) << "drawing is kept until the view asks again";
  // Marks the cross, so the next render calls drawRect once more.
  cross->setNeedsDisplay();
  host.render();
  EXPECT_EQ(cross->draws, 2);
}

TEST_F(HeadlessHostTest, ShadowsFallByTheirOffsetAndOpacity) {
  auto card = box(Rect(100, 100, 100, 100), Color::white());
  card->layer()->setShadowOpacity(1);
  card->layer()->setShadowRadius(0);
  // With radius 0 the shadow is a hard black copy shifted 10 points right and down, covering x 200
  // to 210 beside the card and y 200 to 210 below it.
  card->layer()->setShadowOffset({10, 10});
  card->layer()->setShadowColor(Color::black());
  // Grey at 0.5 reads 128 per channel, so any pixel left without shadow is easy to tell apart.
  window->setBackgroundColor(Color::fromWhite(0.5));
  window->addSubview(card);

  host.render();

  EXPECT_TRUE(near(host.pixelAt({150, 150}), kWhite));
  EXPECT_TRUE(near(host.pixelAt({205, 150}), Pixel{0, 0, 0, 255})) << "shadow to the right";
  EXPECT_TRUE(near(host.pixelAt({150, 205}), Pixel{0, 0, 0, 255})) << "shadow below";
  EXPECT_TRUE(near(host.pixelAt({95, 150}), Pixel{128, 128, 128, 255})) << "none to the left";

  // With the shadow cast from a path, half opacity of black over grey 128 gives about 64.
  card->layer()->setShadowPath(std::make_shared<pf::Path>(pf::Path::withRect(Rect(0, 0, 100, 100))));
  card->layer()->setShadowOpacity(0.5);
  host.render();
  EXPECT_TRUE(near(host.pixelAt({205, 150}), Pixel{64, 64, 64, 255}, 8)) << "half-opaque shadow of the path";
}

// A shadow path is cast from the outline: no offscreen picture in any frame, the blur run once for
// the settled outline, and none for a full-window layer, whose shadow falls off the screen.
TEST_F(HeadlessHostTest, ShadowPathsAreCastWithoutOffscreenPictures) {
  // A white view whose shadow path is its own bounds, cast in opaque black with the given blur
  // radius.
  auto shadowed = [](const Rect& frame, double radius) {
    auto view = box(frame, Color::white());
    view->layer()->setShadowPath(std::make_shared<pf::Path>(pf::Path::withRect(view->bounds())));
    view->layer()->setShadowOpacity(1);
    view->layer()->setShadowRadius(radius);
    view->layer()->setShadowColor(Color::black());
    return view;
  };
  window->addSubview(shadowed(window->bounds(), 10));
  window->addSubview(shadowed(Rect(100, 100, 100, 100), 4));

  // The counters are global, so the test measures their change from the values read here.
  const std::uint64_t blurs = pf::GraphicsContext::shadowBlurCount();
  const std::uint64_t passes = pf::GraphicsContext::offscreenPassCount();
  host.render();
  // One blur for the card, none for the full-window layer.
  EXPECT_EQ(pf::GraphicsContext::shadowBlurCount() - blurs, 1u) << "the card's shadow only";
  host.render();
  // The second render leaves the count at one: nothing new is blurred for the unchanged outline.
  EXPECT_EQ(pf::GraphicsContext::shadowBlurCount() - blurs, 1u) << "blurred again for the same outline";
  // No offscreen pass in either frame.
  EXPECT_EQ(pf::GraphicsContext::offscreenPassCount(), passes);
  EXPECT_TRUE(near(host.pixelAt({150, 150}), kWhite));
  // x 201 is one point past the card's edge, within the 4-point blur, so the red channel drops
  // below 240.
  EXPECT_LT(host.pixelAt({201, 150}).red, 240) << "the card's shadow beside it";
  // x 230 is 30 points past the edge, where the 4-point blur no longer reaches.
  EXPECT_TRUE(near(host.pixelAt({230, 150}), kWhite)) << "past the blur";
}

// Frames are drawn into the last frame's bitmap unless a caller still holds it: a kept frame must
// not change under the caller when the window is drawn again.
TEST_F(HeadlessHostTest, DrawingsKeepTheirPaintedPartWhereItWasDrawn) {
  // Opaque black, the square's colour.
  constexpr Pixel kBlack{0, 0, 0, 255};
  // Off whole pixels, so the kept part's place is snapped as the whole drawing's would be.
  auto moved = std::make_shared<Square>(Rect(10.25, 20.5, 200, 100), Rect(150, 60, 10, 10));
  // Scaled twice about its centre, so the kept drawing must be placed through the transform.
  auto scaled = std::make_shared<Square>(Rect(60, 200, 100, 100), Rect(60, 60, 10, 10));
  scaled->setTransform(pf::AffineTransform::makeScale(2, 2));
  auto blank = std::make_shared<Square>(Rect(0, 400, 100, 50), Rect());
  for (const auto& view : {moved, scaled, blank}) window->addSubview(view);
  host.render();

  // The square was painted, so the layer keeps a backing store after the render.
  ASSERT_NE(moved->layer()->backingStore(), nullptr);
  EXPECT_EQ(moved->layer()->backingStore()->size(), (pf::Size{11, 11}))
      << "only the painted part is kept, with a clear pixel round it";
  // The square sits at screen x 160.25 to 170.25 and y 80.5 to 90.5: (165, 85) is inside, 158 and
  // 172 just outside.
  EXPECT_TRUE(near(host.pixelAt({165, 85}), kBlack));
  EXPECT_TRUE(near(host.pixelAt({158, 85}), kWhite));
  EXPECT_TRUE(near(host.pixelAt({172, 85}), kWhite));
  // Scaled twice about its centre (110, 250): the square at 60..70 lands on 130..150 across, 270..290 down.
  EXPECT_TRUE(near(host.pixelAt({140, 280}), kBlack));
  EXPECT_TRUE(near(host.pixelAt({126, 280}), kWhite));
  EXPECT_TRUE(near(host.pixelAt({154, 280}), kWhite));
  EXPECT_EQ(blank->layer()->backingStore(), nullptr) << "nothing painted, nothing kept";

  // At the origin the square lands on 150 to 160 across and 60 to 70 down, so (155, 65) turns
  // black and the old place white.
  moved->setFrame(Rect(0, 0, 200, 100));
  host.render();
  EXPECT_TRUE(near(host.pixelAt({155, 65}), kBlack)) << "moved without drawing again";
  EXPECT_TRUE(near(host.pixelAt({165, 85}), kWhite));
}

// Only layers overlapping the clip are drawn: one that merely touches its edge (the next page of a paged
// scroll view) gets its drawing when it comes into sight, one reaching in by half a point is drawn now.
TEST_F(HeadlessHostTest, LayersThatOnlyTouchTheClipsEdgeAreNotDrawn) {
  // The 100-point clip at (20, 20); each Cross below is placed against its edges.
  auto pages = box(Rect(20, 20, 100, 100), Color::white());
  pages->setClipsToBounds(true);
  // Starts exactly at the clip's right edge, touching it without overlapping.
  auto beside = std::make_shared<Cross>(Rect(100, 0, 100, 100));
  auto below = std::make_shared<Cross>(Rect(0, 100, 100, 100));
  // Reaches 0.5 points into the clip, which is enough to be drawn now.
  auto reaching = std::make_shared<Cross>(Rect(-99.5, 0, 100, 100));
  for (const auto& page : {beside, below, reaching}) pages->addSubview(page);
  window->addSubview(pages);
  host.render();
  EXPECT_EQ(beside->draws, 0);
  EXPECT_EQ(below->draws, 0);
  EXPECT_EQ(reaching->draws, 1);

  // Scrolled 50 points right, so screen x 100 shows content x 130, beside's x 30, and screen y 70
  // shows beside's middle row, on its horizontal bar.
  pages->setBounds(Rect(50, 0, 100, 100));
  host.render();
  EXPECT_EQ(beside->draws, 1) << "drawn once it comes into sight";
  EXPECT_TRUE(near(host.pixelAt({100, 70}), Pixel{0, 0, 0, 255})) << "its cross, in the part now in sight";
}

// A drawing whose every pixel is opaque is copied onto the window instead of blended; any clear or
// see-through pixel keeps it blended, so what lies under shows there (never black).
TEST_F(HeadlessHostTest, OnlyWhollyOpaqueDrawingsAreCopied) {
  struct Case {
    const char* name;
    std::uint8_t alpha;   // of the whole picture
    bool hole;            // a clear square in its middle
    bool opaque;          // kept as opaque
    Pixel middle, edge;   // shown at the picture's middle and near its edge
  };
  // See-through blue at alpha 128 over red leaves red near 127 and blue near 128.
  const Case cases[]{
      {"opaque", 255, false, true, kBlue, kBlue},
      {"with a hole", 255, true, false, kRed, kBlue},
      {"see-through", 128, false, false, Pixel{127, 0, 128, 255}, Pixel{127, 0, 128, 255}},
  };
  // A red window shows wherever the picture lets what lies under through.
  window->setBackgroundColor(Color::red());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // 100 pixels at scale 2 fill the 50-point image view exactly.
    auto bitmap = pf::Bitmap::create(100, 100);
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) {
        // Pixels 40 to 59 are view points 20 to 30, screen 120 to 130, so (125, 125) falls in the
        // hole and shows the red window.
        const bool inHole = c.hole && x >= 40 && x < 60 && y >= 40 && y < 60;
        // Pixel{} leaves every channel zero, a clear pixel.
        bitmap->setPixel(x, y, inHole ? Pixel{} : Pixel{0, 0, 255, c.alpha});
      }
    auto picture = std::make_shared<pf::ImageView>(Rect(100, 100, 50, 50));
    picture->setImage(pf::Image::withBitmap(bitmap, 2));
    window->addSubview(picture);
    host.render();
    ASSERT_NE(picture->layer()->backingStore(), nullptr);
    // backingPlace().opaque records whether the host copies the drawing instead of blending it.
    EXPECT_EQ(picture->layer()->backingPlace().opaque, c.opaque);
    EXPECT_TRUE(near(host.pixelAt({125, 125}), c.middle, 3));
    EXPECT_TRUE(near(host.pixelAt({102, 102}), c.edge, 3));
    // Removed so the next case starts over an empty red window.
    picture->removeFromSuperview();
  }
}

// A picture shown pixel for pixel is the image view's drawing itself: a full-screen background was
// kept twice, decoded and copied. At another size or scale the view's drawing is made as before.
TEST_F(HeadlessHostTest, AnImageViewShowingItsPictureAsIsKeepsNoCopy) {
  // The frames below assume two device pixels per point.
  ASSERT_EQ(pf::Screen::mainScreen().scale(), 2);
  auto pixels = pf::Bitmap::create(40, 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) pixels->setPixel(x, y, x < 20 ? kRed : kBlue);
  // 40 by 20 pixels make a 20 by 10 point picture at scale 2 and a 40 by 20 point one at scale 1.
  const auto picture = pf::Image::withBitmap(pixels, 2);
  const auto atScaleOne = pf::Image::withBitmap(pixels, 1);
  struct Case {
    const char* name;
    std::shared_ptr<pf::Image> image;
    Rect frame;
    bool kept;
  };
  const Case cases[] = {
      {"its own size and scale", picture, Rect(10, 10, 20, 10), true},
      {"stretched", picture, Rect(10, 100, 40, 20), false},
      {"same points, another scale", atScaleOne, Rect(10, 200, 20, 10), false},
  };
  // Kept in case order so the loop below can pair each view with its case.
  std::vector<std::shared_ptr<pf::ImageView>> views;
  for (const Case& c : cases) {
    views.push_back(std::make_shared<pf::ImageView>(c.frame));
    views.back()->setImage(c.image);
    window->addSubview(views.back());
  }
  host.render();
  for (size_t i = 0; i < views.size(); ++i) {
    const Case& c = cases[i];
    ASSERT_NE(views[i]->layer()->backingStore(), nullptr) << c.name;
    // The backing store is the image itself only when the picture is shown pixel for pixel.
    EXPECT_EQ(views[i]->layer()->backingStore() == c.image, c.kept) << c.name;
    const Rect& f = c.frame;
    // Quarter points across sample the red left half and the blue right half whatever the stretch.
    EXPECT_TRUE(near(host.pixelAt({f.minX() + f.width() / 4, f.midY()}), kRed)) << c.name;
    EXPECT_TRUE(near(host.pixelAt({f.maxX() - f.width() / 4, f.midY()}), kBlue)) << c.name;
  }

  // The scale-1 picture does not fit the 20-point frame pixel for pixel, so the view must draw
  // again once highlighted.
  views[0]->setHighlightedImage(atScaleOne);
  views[0]->setHighlighted(true);
  host.render();
  EXPECT_NE(views[0]->layer()->backingStore(), atScaleOne) << "drawn again for the picture shown now";
  // The frame spans x 10 to 30: 12 falls in the red half, 28 in the blue.
  EXPECT_TRUE(near(host.pixelAt({12, 15}), kRed));
  EXPECT_TRUE(near(host.pixelAt({28, 15}), kBlue));
}

TEST_F(HeadlessHostTest, AFrameHeldByTheCallerIsNotDrawnOver) {
  auto card = box(Rect(100, 100, 100, 100), Color::red());
  window->addSubview(card);
  // Only the raw pointer is kept; the returned shared pointer is dropped, freeing that bitmap for
  // the next frame.
  const pf::Bitmap* dropped = host.render().get();
  EXPECT_EQ(host.render().get(), dropped) << "a dropped frame's bitmap is drawn into again";

  // This frame stays held, so the next render has to draw into a different bitmap.
  const auto kept = host.render();
  card->setBackgroundColor(Color::blue());
  const auto next = host.render();
  EXPECT_NE(next.get(), kept.get());
  // Device pixel (300, 300) is point (150, 150) at scale 2, inside the card.
  EXPECT_TRUE(near(kept->pixel(300, 300), kRed)) << "the kept frame";
  EXPECT_TRUE(near(next->pixel(300, 300), kBlue));
  EXPECT_TRUE(near(host.pixelAt({150, 150}), kBlue));
}

// Each frame is drawn over the last one's bitmap: wherever the window does not paint opaquely (smaller
// than the screen, see-through, faded, rounded, turned, in a fade), the screen shows black, never
// the red of the frame before.
TEST_F(HeadlessHostTest, TheScreenLeftUncoveredByTheWindowIsBlack) {
  constexpr Pixel kBlack{0, 0, 0, 255};
  constexpr Pixel kHalfWhite{128, 128, 128, 255};
  struct Case {
    const char* name;
    std::function<void()> change;
    Point at;
    Pixel expected;
  };
  const std::vector<Case> cases{
      {"covering", [] {}, {160, 240}, kRed},
      {"smaller", [&] { window->setFrame(Rect(0, 0, 160, 240)); }, {200, 300}, kBlack},
      {"moved", [&] { window->setFrame(Rect(0.5, 0, 320, 480)); }, {0.2, 100}, kBlack},
      {"clear", [&] { window->setBackgroundColor(Color::clear()); }, {160, 240}, kBlack},
      {"see-through", [&] { window->setBackgroundColor(Color::white().withAlpha(0.5)); }, {160, 240}, kHalfWhite},
      {"faded", [&] { window->setBackgroundColor(Color::white()); window->setAlpha(0.5); }, {160, 240}, kHalfWhite},
      {"hidden", [&] { window->setHidden(true); }, {160, 240}, kBlack},
      {"rounded", [&] { window->layer()->setCornerRadius(40); }, {2, 2}, kBlack},
      {"turned", [&] { window->setTransform(pf::AffineTransform::makeRotation(0.3)); }, {2, 2}, kBlack},
      {"in a fade",
       [&] {
         // A one-second transition, advanced halfway.
         View::transitionWithView(window, 1.0, 0, [&] { window->setBackgroundColor(Color::white()); });
         clock->advance(0.5);
       },
       {160, 240},
       kHalfWhite},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a full-screen, opaque red window with no corner or turn.
    window->setTransform(pf::AffineTransform::identity());
    window->setFrame(Rect(0, 0, 320, 480));
    window->setBackgroundColor(Color::red());
    window->setAlpha(1);
    window->setHidden(false);
    window->layer()->setCornerRadius(0);
    // Lets any animation left by an earlier case finish before the red frame is drawn.
    host.advance(2);
    // Red is drawn into the bitmap the next frame reuses, so any red showing after the change
    // would come from this frame.
    host.render();
    c.change();
    host.render();
    EXPECT_TRUE(near(host.pixelAt(c.at), c.expected, 8));
  }
}

TEST_F(HeadlessHostTest, ShapeGradientAndMaskLayersDraw) {
  auto shape = pf::ShapeLayer::make();
  shape->setFrame(Rect(0, 0, 100, 100));
  // A flat rect along y 50 from x 10 to 90 has a perimeter of 160; strokeEnd 0.25 stops the stroke
  // 40 points in, at x 50, so 20 is blue and 70 white.
  shape->setPath(std::make_shared<pf::Path>(pf::Path::withRect(Rect(10, 50, 80, 0))));
  // No fill, only the stroke.
  shape->setFillColor(std::nullopt);
  shape->setStrokeColor(Color::blue());
  shape->setLineWidth(10);
  shape->setStrokeEnd(0.25);
  auto gradient = pf::GradientLayer::make();
  gradient->setFrame(Rect(100, 0, 100, 100));
  // Red to blue across the layer's width, so x 102 is near red and 197 near blue within a
  // tolerance of 12.
  gradient->setColors({Color::red(), Color::blue()});
  gradient->setStartPoint({0, 0.5});
  gradient->setEndPoint({1, 0.5});
  auto masked = box(Rect(0, 200, 100, 100), Color::green());
  auto mask = pf::ShapeLayer::make();
  // The oval mask leaves the box's corners out: (3, 203) is local (3, 3), outside the circle.
  mask->setPath(std::make_shared<pf::Path>(pf::Path::withOval(Rect(0, 0, 100, 100))));
  masked->layer()->setMask(mask);
  window->layer()->addSublayer(shape);
  window->layer()->addSublayer(gradient);
  window->addSubview(masked);

  host.render();

  EXPECT_TRUE(near(host.pixelAt({20, 50}), kBlue)) << "stroke within its first quarter";
  EXPECT_TRUE(near(host.pixelAt({70, 50}), kWhite)) << "past strokeEnd";
  EXPECT_TRUE(near(host.pixelAt({102, 50}), kRed, 12));
  EXPECT_TRUE(near(host.pixelAt({197, 50}), kBlue, 12));
  EXPECT_TRUE(near(host.pixelAt({50, 250}), kGreen));
  EXPECT_TRUE(near(host.pixelAt({3, 203}), kWhite)) << "outside the oval mask";
}

TEST_F(HeadlessHostTest, RenderingShowsTheAnimationInBetween) {
  auto moving = box(Rect(0, 0, 40, 40), Color::red());
  window->addSubview(moving);
  // A linear move over one second from x 0 to x 200.
  View::animateWithDuration(1.0, 0, View::kAnimationCurveLinear,
                            [&] { moving->setFrame(Rect(200, 0, 40, 40)); });

  // Halfway the box spans x 100 to 140, so 120 is red and its starting place 20 white.
  clock->advance(0.5);
  host.render();
  EXPECT_TRUE(near(host.pixelAt({120, 20}), kRed));
  EXPECT_TRUE(near(host.pixelAt({20, 20}), kWhite));
  // Past the animation's end the box rests at 200 to 240.
  host.advance(1);
  host.render();
  EXPECT_TRUE(near(host.pixelAt({220, 20}), kRed));

  View::transitionWithView(moving, 1.0, 0, [&] { moving->setBackgroundColor(Color::blue()); });
  clock->advance(0.5);
  host.render();
  EXPECT_TRUE(near(host.pixelAt({220, 20}), Pixel{127, 127, 255, 255}, 3)) << "the new look fades in";
  host.advance(1);
  host.render();
  EXPECT_TRUE(near(host.pixelAt({220, 20}), kBlue));
}

TEST_F(HeadlessHostTest, ScriptedInputReachesRecognisersAndTextInput) {
  auto target = box(Rect(0, 0, 100, 100), Color::red());
  window->addSubview(target);
  auto tapper = std::make_shared<pf::TapGestureRecognizer>();
  std::vector<Point> taps;
  // The target sits at the window's origin, so the tap lands at the same point in its own
  // coordinates.
  tapper->addTarget([&](pf::GestureRecognizer& r) { taps.push_back(r.locationInView(target.get())); });
  target->addGestureRecognizer(tapper);

  host.tap({30, 40});
  EXPECT_THAT(taps, testing::ElementsAre(Point{30, 40}));

  struct Field : View, pf::TextInput {
    std::string text;
    bool canBecomeFirstResponder() const override { return true; }
    bool hasText() const override { return !text.empty(); }
    void insertText(const std::string& typed) override { text += typed; }
    void deleteBackward() override {
      while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
      if (!text.empty()) text.pop_back();
    }
  };
  auto field = std::make_shared<Field>();
  window->addSubview(field);
  // typeText returns false while no responder takes text.
  EXPECT_FALSE(host.typeText("x")) << "nobody takes text yet";
  ASSERT_TRUE(field->becomeFirstResponder());
  // After the backspace and return below, "k" is gone and a newline follows.
  host.typeText("学习ok");
  host.pressBackspace();
  host.pressReturn();
  EXPECT_EQ(field->text, "学习o\n");
}

TEST_F(HeadlessHostTest, WritesAPngThatReadsBack) {
  window->addSubview(box(Rect(10, 10, 50, 50), Color::red()));
  // The folder gives the test somewhere to write the picture.
  pf_test::TemporaryFolder folder;
  const std::string path = folder.path() + "/window.png";

  ASSERT_TRUE(host.writePng(path));

  auto image = pf::Image::withContentsOfFile(path);
  ASSERT_NE(image, nullptr);
  // The file holds the screen's 640 device pixels across.
  EXPECT_EQ(image->bitmap()->width(), 640);
  // Device pixel (60, 60) is point (30, 30), inside the red box.
  EXPECT_EQ(image->bitmap()->pixel(60, 60), kRed);
  // The folder named does not exist, and writePng reports the failure by returning false.
  EXPECT_FALSE(host.writePng(folder.path() + "/missing/window.png"));
}

}  // namespace
