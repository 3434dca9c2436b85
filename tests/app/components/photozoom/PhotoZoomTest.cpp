// The zoom onto a tapped picture: its opening and closing, the delegate's optional answers, the full
// picture replacing the thumbnail, the zoom's scales and the device's turns. Full pictures loading while
// screens open and close are in PhotoZoomConcurrencyTest.cpp.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/components/photozoom/PhotoZoomManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/ImageContext.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/application/Device.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/events/GestureRecognizer.h"
#include "platform/ui/layers/Animation.h"
#include "platform/ui/layers/Layer.h"
#include "tests/app/components/ComponentSnapshots.h"
#include "tests/app/components/photozoom/PhotoZoomTest.h"
#include "tools/devserver/Answers.h"
#include "tools/devserver/DevServer.h"

namespace app {

namespace {

using photo_zoom_test::pictureOf;

// Each pass rebuilds the window, host and screen for one screen profile. The 0.8 s opening is
// played as 0.5 s then 0.31 s, so the first check falls inside the elastic settle and the second
// falls after it.
TEST_F(PhotoZoomTest, OpensInPointEightSecondsAndTheBackButtonClosesOntoTheThumbnail) {
  for (const bool tablet : {false, true}) {
    SCOPED_TRACE(tablet ? "tablet" : "phone");
    pf::Screen::configure(tablet ? pf::Screen::Profile::Tablet : pf::Screen::Profile::Phone);
    window = std::make_shared<pf::Window>();
    window->makeKeyAndVisible();
    pf::HeadlessHost screenHost(window);
    makeScreen();
    delegate->title = "第一章 插图";
    // makeScreen already installed the manager on this thumbnail, so this second install checks
    // that a repeat adds no second recognizer.
    manager->installOnView(thumbnail);
    EXPECT_EQ(thumbnail->gestureRecognizers().size(), 1u) << "installed once however often";
    // The point (60,130) lies inside the thumbnail's frame {20,100,80,60}, which spans x 20–100
    // and y 100–160.
    screenHost.tap({60, 130});
    auto focus = manager->focusViewController;
    ASSERT_TRUE(focus);
    EXPECT_TRUE(manager->isZooming);
    EXPECT_TRUE(thumbnail->isHidden());
    // The zoom screen is added as a child of the host screen and is removed again when it closes.
    EXPECT_EQ(screen->childViewControllers().size(), 1u);
    screenHost.advance(0.5);
    EXPECT_TRUE(manager->isZooming) << "settling after the overshoot";
    screenHost.advance(0.31);
    EXPECT_FALSE(manager->isZooming);
    ASSERT_TRUE(focus->scrollView);
    EXPECT_TRUE(focus->mainImageView->isHidden());
    EXPECT_TRUE(focus->isObservingOrientation());
    EXPECT_EQ(focus->titleLabel->text(), "第一章 插图");
    EXPECT_EQ(focus->mainImageView->frame(), focus->contentView->bounds());
    screenHost.render();
    keepSnapshot(screenHost, tablet ? "photozoom_open_tablet.png" : "photozoom_open_phone.png");
    const pf::Rect screenBounds = pf::Screen::mainScreen().bounds();
    // The expected colour is the thumbnail's fromRgba(0.1, 0.5, 0.9) times 255, about (25.5,
    // 127.5, 229.5). The zoomed picture is still the thumbnail here, since no URL was set.
    EXPECT_TRUE(pixelNear(screenHost.pixelAt({screenBounds.midX(), screenBounds.midY()}), 25, 128, 230))
        << "the picture fills the middle";
    auto back = std::dynamic_pointer_cast<pf::Button>(focus->accessoryView);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->titleForState(pf::Control::kNormal), "返回");
    const pf::Rect backFrame = back->frame();
    // The back button sits 10 points in from the screen's right edge and 10 points down from its
    // top, within a point.
    EXPECT_NEAR(backFrame.maxX(), screenBounds.maxX() - 10, 1);
    EXPECT_NEAR(backFrame.minY(), 10, 1);
    // The tap takes window points, so the button's bounds are converted with a null target view.
    const pf::Rect onScreen = back->convertRectToView(back->bounds(), nullptr);
    screenHost.tap({onScreen.midX(), onScreen.midY()});
    screenHost.advance(0.5);
    EXPECT_TRUE(manager->focusViewController) << "still settling onto the thumbnail";
    screenHost.advance(0.31);
    EXPECT_FALSE(manager->focusViewController);
    EXPECT_FALSE(thumbnail->isHidden());
    EXPECT_TRUE(screen->childViewControllers().empty());
    EXPECT_FALSE(focus->view()->superview()) << "nothing of the screen is left behind";
    EXPECT_FALSE(focus->isObservingOrientation());
    // Once the test's own reference is dropped the controller must be freed, so nothing else may
    // still hold it after closing.
    std::weak_ptr<PhotoZoomController> gone = focus;
    focus.reset();
    EXPECT_TRUE(gone.expired());
  }
}

// With the default settings, a close asked for 0.2 s into the 0.8 s opening is dropped, not
// queued. After 1.0 s more the opening has ended, so the second close is taken and finishes within
// 0.8 s.
TEST_F(PhotoZoomTest, ClosingIsRefusedWhileOpeningUnlessAllowed) {
  host.tap({60, 130});
  host.advance(0.2);
  manager->handleDefocusGesture();
  host.advance(1.0);
  EXPECT_TRUE(manager->focusViewController) << "refused while opening";
  manager->handleDefocusGesture();
  host.advance(0.8);
  EXPECT_FALSE(manager->focusViewController);

  // With the flag off, the same early close is accepted. The 1.5 s covers whatever remains of the
  // opening as well as the close.
  manager->gestureDisabledDuringZooming = false;
  host.tap({60, 130});
  host.advance(0.2);
  manager->handleDefocusGesture();
  host.advance(1.5);
  EXPECT_FALSE(manager->focusViewController) << "accepted when allowed";
  EXPECT_FALSE(thumbnail->isHidden());
}

// Without the elastic overshoot each way takes one animation, so 0.51 s suffices where the elastic
// tests wait 0.81 s.
TEST_F(PhotoZoomTest, WithoutElasticityOneAnimationEachWay) {
  manager->elasticAnimation = false;
  host.tap({60, 130});
  host.advance(0.51);
  ASSERT_TRUE(manager->focusViewController);
  EXPECT_FALSE(manager->isZooming);
  EXPECT_TRUE(manager->focusViewController->scrollView);
  manager->handleDefocusGesture();
  host.advance(0.51);
  EXPECT_FALSE(manager->focusViewController);
}

// (300,460) lies on the zoom screen far from the back button's corner and the thumbnail, so any
// tap on the screen closes it.
TEST_F(PhotoZoomTest, TapToCloseHasNoBackButton) {
  manager->isDefocusingWithTap = true;
  open();
  ASSERT_TRUE(manager->focusViewController);
  EXPECT_FALSE(manager->focusViewController->accessoryView);
  host.tap({300, 460});
  host.advance(0.81);
  EXPECT_FALSE(manager->focusViewController);
}

// With declares false the manager must skip every optional question, even though each field holds
// an answer. So the title stays empty and the frame is the screen's. Port 1 on the loopback
// refuses connections, so a started load would log the failure that is checked as absent.
TEST_F(PhotoZoomTest, AnUndeclaredDelegateGetsNoOptionalCalls) {
  delegate->declares = false;
  delegate->title = "caption";
  delegate->finalFrame = pf::Rect{0, 0, 100, 100};
  delegate->url = "http://127.0.0.1:1/never.png";
  pf::Log::Capture log;
  manager->elasticAnimation = false;
  host.tap({60, 130});
  auto focus = manager->focusViewController;
  ASSERT_TRUE(focus);
  EXPECT_EQ(focus->titleLabel->text(), "");
  host.advance(0.2);
  focus->scrollView.reset();
  host.advance(0.4);
  EXPECT_EQ(focus->mainImageView->frame(), pf::Screen::mainScreen().bounds()) << "the screen, not the answered frame";
  EXPECT_FALSE(log.contains("Unable to load image")) << "no load started";
}

// A thumbnail without an image opens nothing. Resetting the delegate's weak host makes the parent
// controller come back null, so the tap opens nothing and the thumbnail is not left hidden.
TEST_F(PhotoZoomTest, NoPictureOrNoHostOpensNothing) {
  thumbnail->setImage(nullptr);
  host.tap({60, 130});
  EXPECT_FALSE(manager->focusViewController);
  thumbnail->setImage(pictureOf({8, 8}, pf::Color::red()));
  delegate->host.reset();
  host.tap({60, 130});
  host.advance(1);
  EXPECT_FALSE(manager->focusViewController);
  EXPECT_FALSE(thumbnail->isHidden());
}

// The 2000×1500 PNG is served locally. The wait sees the main image view take it before the
// opening ends, and once the zoom view is installed it fits at min(320/2000, 480/1500) = 0.16.
TEST_F(PhotoZoomTest, FullPictureReplacesTheThumbnail) {
  const auto png = pictureOf({2000, 1500}, pf::Color::fromRgba(0.9, 0.3, 0.1))->pngData();
  ASSERT_TRUE(png);
  const std::string bytes(png->begin(), png->end());
  devserver::DevServer server;
  server.route("/blog/large.png", devserver::answers::text(200, bytes, {{"Content-Type", "image/png"}}));
  ASSERT_TRUE(server.start());

  delegate->url = server.url("/blog/large.png");
  host.tap({60, 130});
  auto focus = manager->focusViewController;
  ASSERT_TRUE(focus);
  EXPECT_TRUE(waitFor([&] { return focus->mainImageView->image()->size().width == 2000; }));
  host.advance(0.81);
  ASSERT_TRUE(focus->scrollView);
  EXPECT_NEAR(focus->scrollView->zoomScale(), 0.16, 1e-6);
  EXPECT_TRUE(delegate->askedOnMain);
}

// Faults caught: a full picture that arrives after the zoomable view was installed reaching only the
// hidden main image view, so the open screen keeps the blurred thumbnail.
TEST_F(PhotoZoomTest, AFullPictureArrivingAfterTheZoomViewShowsInIt) {
  // The handler below polls every 5 ms until released is set, so the picture only arrives after
  // the zoom view exists.
  const auto png = pictureOf({2000, 1500}, pf::Color::fromRgba(0.9, 0.3, 0.1))->pngData();
  ASSERT_TRUE(png);
  const std::string bytes(png->begin(), png->end());
  std::atomic<bool> released{false};
  devserver::DevServer server;
  // The stalled answer ends before the server does, however the test ends.
  const std::shared_ptr<void> release(nullptr, [&released](void*) { released = true; });
  server.route("/blog/late.png", [&released, bytes](devserver::Exchange& exchange) {
    while (!released) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    exchange.respond(200, bytes, {{"Content-Type", "image/png"}});
  });
  ASSERT_TRUE(server.start());

  delegate->url = server.url("/blog/late.png");
  host.tap({60, 130});
  auto focus = manager->focusViewController;
  ASSERT_TRUE(focus);
  // The virtual clock stands still while the read is in flight, so the end of the opening (which
  // installs the zoom view) is played here, as a slow server lets it happen on a device.
  manager->installZoomView();
  ASSERT_TRUE(focus->scrollView);
  ASSERT_TRUE(focus->scrollView->zoomImageView);
  EXPECT_TRUE(focus->mainImageView->isHidden());
  // Width 80 is the thumbnail's picture, which the zoom view shows until the full one arrives.
  EXPECT_EQ(focus->scrollView->zoomImageView->image()->size().width, 80);
  // Setting the flag lets the stalled handler answer, and the later release deleter sets it again
  // harmlessly.
  released = true;
  EXPECT_TRUE(waitFor([&] {
    auto shown = focus->scrollView->zoomImageView->image();
    return shown && shown->size().width == 2000;
  })) << "the late picture reaches the view that shows";
  // 0.16 is the same fit as in FullPictureReplacesTheThumbnail: min(320/2000, 480/1500).
  EXPECT_NEAR(focus->scrollView->zoomScale(), 0.16, 1e-6) << "and is fitted like an early one";
}

// The unreachable address must produce one logged warning that names it, while the screen stays
// open on the 80-wide thumbnail.
TEST_F(PhotoZoomTest, AnUnreachablePictureIsLoggedAndTheThumbnailStays) {
  pf::Log::Capture log;
  delegate->url = "http://127.0.0.1:1/blog/missing.png";
  open();
  ASSERT_TRUE(manager->focusViewController);
  EXPECT_TRUE(waitFor([&] { return log.contains("Warning: Unable to load image at http://127.0.0.1:1/blog/missing.png."); }));
  ASSERT_TRUE(manager->focusViewController && manager->focusViewController->scrollView) << "the picture stays open";
  EXPECT_EQ(manager->focusViewController->scrollView->zoomImageView->image()->size().width, 80);
}

// Case one fits 2000×1500 in 320×480 at 0.16 with a maximum of 1. Case two is smaller than the
// bounds, so 100×80 stays at 1 and is never enlarged. In case three 400×350 in 480×320 fits at
// 320/350, and the maximum equals that minimum. Zero bounds or a zero picture give 1 and 1.
TEST_F(PhotoZoomTest, ZoomScalesFitLargePicturesAndKeepSmallOnesAtTheirSize) {
  struct Case {
    pf::Size bounds, picture;
    double minimum, maximum;
  };
  const Case cases[] = {
      {{320, 480}, {2000, 1500}, 0.16, 1},
      {{320, 480}, {100, 80}, 1, 1},
      {{480, 320}, {400, 350}, 320.0 / 350, 320.0 / 350},
      {{0, 0}, {400, 350}, 1, 1},
      {{320, 480}, {0, 0}, 1, 1},
  };
  for (const auto& c : cases) {
    auto view = std::make_shared<ZoomingImageScrollView>(pf::Rect{{0, 0}, c.bounds});
    // The drawn image is clamped to at least 1×1 so a zero case still has an image, while
    // configureForImageSize gets the raw size.
    view->displayImage(pictureOf({std::max(1.0, c.picture.width), std::max(1.0, c.picture.height)}, pf::Color::red()));
    view->configureForImageSize(c.picture);
    EXPECT_NEAR(view->minimumZoomScale(), c.minimum, 1e-6) << c.picture.width;
    EXPECT_NEAR(view->maximumZoomScale(), c.maximum, 1e-6) << c.picture.width;
    EXPECT_NEAR(view->zoomScale(), c.minimum, 1e-6);
  }
  auto small = std::make_shared<ZoomingImageScrollView>(pf::Rect{0, 0, 320, 480});
  window->addSubview(small);
  small->displayImage(pictureOf({100, 80}, pf::Color::red()));
  small->layoutIfNeeded();
  // Centred at its own size gives x = (320 − 100) / 2 = 110 and y = (480 − 80) / 2 = 200.
  EXPECT_EQ(small->zoomImageView->frame(), pf::Rect(110, 200, 100, 80)) << "centred at its own size";
}

// In 480×320 the fit becomes min(480/2000, 320/1500) = 320/1500. A view fully zoomed out before
// the resize is refitted, while a chosen zoom of 0.5 survives the resize.
TEST_F(PhotoZoomTest, ResizingKeepsTheZoomOrTheFullView) {
  auto view = std::make_shared<ZoomingImageScrollView>(pf::Rect{0, 0, 320, 480});
  window->addSubview(view);
  view->displayImage(pictureOf({2000, 1500}, pf::Color::red()));
  view->setFrame({0, 0, 480, 320});
  EXPECT_NEAR(view->zoomScale(), 320.0 / 1500, 1e-6) << "fully zoomed out stays so";
  view->setZoomScale(0.5);
  view->setContentOffset({300, 200});
  const pf::Point centre = view->convertPointToView({240, 160}, view->zoomImageView.get());
  view->setFrame({0, 0, 320, 480});
  EXPECT_NEAR(view->zoomScale(), 0.5, 1e-6);
  (void)centre;
}

// The host screen allows only portrait, so the zoom content turns itself. Each turn here from the
// last orientation takes 0.8 s for a half turn (portrait to upside down, left to right) and 0.4 s
// for a quarter turn. Portrait ends with an identity transform.
TEST_F(PhotoZoomTest, ContentTurnsWithTheDeviceWhereTheHostDoesNot) {
  open();
  auto focus = manager->focusViewController;
  ASSERT_TRUE(focus);
  struct Turn {
    pf::Device::Orientation to;
    double duration;
    bool rotated;
  };
  const Turn turns[] = {
      {pf::Device::Orientation::PortraitUpsideDown, 0.8, true},
      {pf::Device::Orientation::LandscapeLeft, 0.4, true},
      {pf::Device::Orientation::LandscapeRight, 0.8, true},
      {pf::Device::Orientation::Portrait, 0.4, false},
  };
  for (const auto& turn : turns) {
    pf::Device::currentDevice().setOrientation(turn.to);
    auto animation = focus->contentView->layer()->animationForKey("transform");
    ASSERT_TRUE(animation) << static_cast<int>(turn.to);
    EXPECT_DOUBLE_EQ(animation->duration, turn.duration);
    EXPECT_EQ(focus->contentView->transform().isIdentity(), !turn.rotated);
    host.advance(1);
  }
  pf::Device::currentDevice().setOrientation(pf::Device::Orientation::FaceUp);
  EXPECT_EQ(focus->previousOrientation, 1) << "face up changes nothing";
  // Once the host screen allows every orientation, the turn is left to the host and the content's
  // transform stays identity.
  screen->mask = pf::ViewController::kOrientationMaskAll;
  pf::Device::currentDevice().setOrientation(pf::Device::Orientation::LandscapeLeft);
  EXPECT_TRUE(focus->contentView->transform().isIdentity()) << "the host turns itself";
}

}  // namespace

}  // namespace app
