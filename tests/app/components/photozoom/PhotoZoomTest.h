/*
 * Builds the fixture for the photo zoom tests: a white host screen holding an 80×60 thumbnail at
 * (20,100) with a manager installed on it, and a delegate that answers from settable fields. The
 * delegate also records the thread and view frame of each URL question. SetUp registers the zoom
 * controller, points the bundle at the app's resources, turns the device to portrait and only then
 * builds the screen. TearDown drops the manager and screen before the base teardown.
 */
#pragma once
// A screen holding a thumbnail the zoom is installed on, with a delegate that records what it is asked.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/components/photozoom/PhotoZoomManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/ImageContext.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/application/Device.h"
#include "tests/platform/ui/UiTest.h"

namespace app {

namespace photo_zoom_test {

// Fills a context of the given size with one colour and returns its image, which gives both
// thumbnails and served PNGs.
inline std::shared_ptr<pf::Image> pictureOf(pf::Size size, const pf::Color& colour) {
  auto canvas = pf::ImageContext::create(size);
  canvas->context().setFillColor(colour);
  canvas->context().fillRect({{0, 0}, size});
  return canvas->image();
}

// The mask starts as portrait only, so device turns reach the zoom content unless a test widens
// it.
class HostScreen : public pf::ViewController {
 public:
  unsigned supportedInterfaceOrientations() const override { return mask; }
  unsigned mask = kOrientationMaskPortrait;
};

class ZoomDelegate : public PhotoZoomDelegate {
 public:
  // Only image views give an image. The null result for a view without one is what keeps a tap
  // from opening anything.
  std::shared_ptr<const pf::Image> photoZoomManagerImageForView(PhotoZoomManager&, pf::View& view) override {
    auto image = dynamic_cast<pf::ImageView*>(&view);
    return image ? image->image() : nullptr;
  }
  std::shared_ptr<pf::ViewController> parentViewControllerForPhotoZoomManager(PhotoZoomManager&) override {
    // The host is held weakly, so a reset or a destroyed screen makes this return null.
    return host.lock();
  }
  bool declaresPhotoZoomDelegate() const override { return declares; }
  std::optional<std::string> photoZoomManagerMediaURLForView(PhotoZoomManager&, pf::View& view) override {
    // The flag latches: a single question asked off the main run loop leaves it false for the rest
    // of the test.
    askedOnMain = askedOnMain && pf::RunLoop::current() == pf::RunLoop::main();
    // As the screens do: the answer depends on where the view is.
    framesAsked.push_back(view.frame());
    return url;
  }
  std::optional<std::string> photoZoomManagerTitleForView(PhotoZoomManager&, pf::View&) override {
    return title;
  }
  std::optional<pf::Rect> photoZoomManagerFinalFrameForView(PhotoZoomManager&, pf::View&) override {
    return finalFrame;
  }

  std::weak_ptr<pf::ViewController> host;
  bool declares = true;
  std::optional<std::string> url;
  std::optional<std::string> title;
  std::optional<pf::Rect> finalFrame;
  bool askedOnMain = true;
  std::vector<pf::Rect> framesAsked;
};

}  // namespace photo_zoom_test

class PhotoZoomTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    PhotoZoomController::registerForInterfaceFiles();
    pf::Bundle::setMainBundlePath(MARLUNE_APP_RESOURCES);
    pf::Device::currentDevice().setOrientation(pf::Device::Orientation::Portrait);
    makeScreen();
  }
  void TearDown() override {
    manager.reset();
    screen.reset();
    pf::Bundle::setMainBundlePath("");
    UiTest::TearDown();
  }
  // Replaces the window's root with a new screen, thumbnail and manager, but keeps the same
  // delegate, so its settings and records carry across calls.
  void makeScreen() {
    screen = std::make_shared<photo_zoom_test::HostScreen>();
    window->setRootViewController(screen);
    screen->view()->setBackgroundColor(pf::Color::white());
    thumbnail = std::make_shared<pf::ImageView>(pf::Rect{20, 100, 80, 60});
    thumbnail->setImage(photo_zoom_test::pictureOf({80, 60}, pf::Color::fromRgba(0.1, 0.5, 0.9)));
    screen->view()->addSubview(thumbnail);
    delegate->host = screen;
    manager = std::make_shared<PhotoZoomManager>();
    manager->setDelegate(delegate);
    manager->installOnView(thumbnail);
  }
  void open() {
    host.tap({60, 130});
    // 0.8 s covers the elastic opening; tests that call this keep the elastic animation on.
    host.advance(0.8);
  }
  // Waits in real time for work of other threads handed to the main queue.
  bool waitFor(const std::function<bool()>& done) { return loop->runUntilTrue(done, 120); }

  std::shared_ptr<photo_zoom_test::HostScreen> screen;
  std::shared_ptr<pf::ImageView> thumbnail;
  // The delegate is created once per fixture, before SetUp, so tests may set its fields before or
  // after makeScreen.
  std::shared_ptr<photo_zoom_test::ZoomDelegate> delegate = std::make_shared<photo_zoom_test::ZoomDelegate>();
  std::shared_ptr<PhotoZoomManager> manager;
  pf::HeadlessHost host{window};
};

}  // namespace app
