#pragma once
// Draws the key window and the status bar into a bitmap at the window's own pixels, the device placed
// and turned as the geometry says, and copies it into the window. A frame is drawn only when asked
// for, at the next 60 Hz slot, and again while an animation runs; changes made while a frame is drawn
// do not ask for another. Main thread only.

#include <functional>
#include <memory>
#include <string>

namespace pf {

class Bitmap;
class GraphicsContext;
class Timer;
class WindowGeometry;

class FrameDrawer {
 public:
  struct Hooks {
    // Before a frame is drawn (the shown device may turn for the screen on top).
    std::function<void()> beforeDraw;
    // After a frame is shown (the input method follows, and the events the showing read are handled).
    std::function<void()> afterDraw;
  };
  FrameDrawer(const WindowGeometry& geometry, Hooks hooks);
  ~FrameDrawer();
  FrameDrawer(const FrameDrawer&) = delete;
  FrameDrawer& operator=(const FrameDrawer&) = delete;

  // A frame at the next slot; forced, even while one is drawn.
  void schedule(bool force = false);
  // No frame comes until the next schedule.
  void stop();
  // The window's pixels changed: the next frame is drawn afresh at the new size.
  void dropFrame();
  int framesShown() const { return frames_; }
  // Copies the last frame shown to a PNG file.
  bool saveScreenshot(const std::string& path) const;

 private:
  void draw();
  void drawStatusBar(GraphicsContext& context);
  void present();

  const WindowGeometry& geometry_;
  Hooks hooks_;
  std::shared_ptr<Bitmap> frame_;
  int frames_ = 0;
  bool scheduled_ = false;
  bool drawing_ = false;
  double lastFrameAt_ = -1;
  std::shared_ptr<Timer> timer_;
};

}  // namespace pf
