// Full pictures loading on other threads while screens open and close.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/components/photozoom/PhotoZoomTest.h"
#include "tools/devserver/Answers.h"
#include "tools/devserver/DevServer.h"

namespace app {

namespace {

using photo_zoom_test::pictureOf;

// Fault caught: the delegate asked for the picture's address off the main thread while the screen moves
// its views (ThreadSanitizer sees the view's frame read there and written here).
TEST_F(PhotoZoomTest, ConcurrencyFullPictureLoadsWhileScreensOpenAndClose) {
  devserver::DevServer server;
  const auto png = pictureOf({300, 200}, pf::Color::green())->pngData();
  server.route("/p.png", devserver::answers::text(200, std::string(png->begin(), png->end())));
  ASSERT_TRUE(server.start());
  delegate->url = server.url("/p.png");
  std::vector<pf::Rect> framesTapped;
  for (int i = 0; i < 6; ++i) {
    thumbnail->setFrame({20.0 + i, 100, 80, 60});
    framesTapped.push_back(thumbnail->frame());
    host.tap({60, 130});
    host.advance(i % 2 ? 0.81 : 0.1);
    manager->gestureDisabledDuringZooming = false;
    manager->handleDefocusGesture();
    host.advance(0.81);
  }
  // Each load begins once its address was asked: with every load ended, every question has been asked.
  ASSERT_TRUE(waitFor([] { return pf::RunLoop::pendingWorkCount() == 0; })) << "the picture loads never ended";
  EXPECT_FALSE(manager->focusViewController);
  EXPECT_TRUE(delegate->askedOnMain) << "the delegate is asked on the main thread";
  EXPECT_EQ(delegate->framesAsked, framesTapped) << "asked about the view where it was tapped";
}

}  // namespace

}  // namespace app
