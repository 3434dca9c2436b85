#pragma once
// Where the shown device lies in the desktop window: the window's pixels and density, the scale and
// place of the device's picture in them, and the quarter turns the device is shown with (the
// learner's, and the one a sideways screen adds). Maps window-system coordinates to device points and
// back, and keeps every size and place it gives the window inside the display's usable area with the
// window manager's frame. The window is the host's; this only measures and moves it. Main thread only.

#include "platform/graphics/Point.h"
#include "platform/graphics/Size.h"

struct SDL_Window;

namespace pf {

class GraphicsContext;
struct Rect;
class View;

class WindowGeometry {
 public:
  // The window shown, not owned; nullptr once the host closes it.
  void attach(SDL_Window* window) { window_ = window; }
  SDL_Window* window() const { return window_; }
  int pixelWidth() const { return pixelWidth_; }
  int pixelHeight() const { return pixelHeight_; }
  // Pixels per point of the shown device.
  double scale() const { return scale_; }

  // Quarter turns clockwise the device is shown with now.
  int turns() const;
  void turnBy(int quarters);
  // Follows a full-screen screen that draws itself for a sideways device in the key window; answers
  // whether that changed.
  bool followSidewaysScreen();
  // After a quarter turn the window takes the turned picture's shape at the picture's size (a window
  // the learner made wider than the picture does not come back taller than the picture).
  void takeTurnedShape();
  // The picture keeps the device's aspect, as large as the window allows, centred, in the window as it
  // is now: a size asked for counts only once the window system has granted it.
  void fitPicture();

  // A device point as shown, and back (points of the shown picture).
  Point turned(Point p) const;
  Point unturned(Point s) const;
  // Window-system coordinates to device points, and back.
  Point toPoints(double x, double y) const;
  Point toWindow(Point p) const;
  // Points of the device as shown: the picture's place in the window, then the turn.
  void placeDevice(GraphicsContext& context) const;

  // The device at the largest whole or half scale whose window fits the room (at least half).
  Size fittingWindowSize() const;
  // Every size given to the window fits the usable area with its frame, keeping the aspect asked
  // for; the window turns about its centre (or is centred in the room) and is moved back inside the
  // area when it reaches out. The size is asked of the window system, which grants it when it will.
  enum class Place { turnedAboutCentre, centred };
  void resizeWindow(Size wanted, Place place = Place::turnedAboutCentre);
  // A window manager tells the frame it puts around the window once the window shows.
  void waitForFrameExtents();

 private:
  // The device's size as shown, in points: its sides swap when turned a quarter.
  Size shownSize() const;
  void askForSize(int width, int height);
  void placeInRoom(int x, int y, int width, int height, Place place);
  static bool wantsSideways(const View& view, const Rect& screen);

  SDL_Window* window_ = nullptr;
  // The window's pixels, and its pixels per window-system unit (above 1 on a dense display).
  int pixelWidth_ = 0;
  int pixelHeight_ = 0;
  double density_ = 1;
  double scale_ = 1;
  // Where the device's picture starts in the window's pixels.
  Point pictureOrigin_;
  // The scale a turned shape is asked at: the picture's while the window has the size last asked for,
  // not the smaller one of a turned picture fitted into a window still waiting for its turned size.
  double shapeScale_ = 0;
  // The window's size (window units) when a size was last asked for, while that ask waits.
  int widthAtAsk_ = 0, heightAtAsk_ = 0;
  bool askPending_ = false;
  int learnerTurns_ = 0;
  bool sidewaysScreenOnTop_ = false;
};

}  // namespace pf
