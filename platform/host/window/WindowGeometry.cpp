#include "platform/host/window/WindowGeometry.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/application/Application.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Window.h"

// Last: its macros (None, Always) would clash with the platform's names.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace pf {

namespace {

// Room kept for a window manager's title bar while its frame is not known yet.
constexpr int kTitleBarAllowance = 40;
// How long the opening window waits for the window manager to say how wide its frame is.
constexpr double kFrameExtentsWait = 0.3;

// Where a window may lie: the display's usable area (without panels), less the window manager's
// frame around the window's own area.
struct WindowRoom {
  SDL_Rect area{0, 0, 0, 0};
  int top = 0, left = 0, bottom = 0, right = 0;
  double width() const { return area.w - left - right; }
  double height() const { return area.h - top - bottom; }
};

bool roomFor(SDL_Window* window, WindowRoom& room) {
  const int display = std::max(0, SDL_GetWindowDisplayIndex(window));
  if (SDL_GetDisplayUsableBounds(display, &room.area) != 0 || room.area.w <= 0 || room.area.h <= 0) return false;
  if (SDL_GetWindowBordersSize(window, &room.top, &room.left, &room.bottom, &room.right) != 0)
    room.top = room.left = room.bottom = room.right = 0;
  return true;
}

bool hasFrame(const WindowRoom& room) {
  return room.top > 0 || room.left > 0 || room.bottom > 0 || room.right > 0;
}

// The largest size of the wanted one's aspect, no larger than it, whose window fits the room.
Size fittedToRoom(SDL_Window* window, Size wanted) {
  WindowRoom room;
  if (!roomFor(window, room) || wanted.width <= 0 || wanted.height <= 0) return wanted;
  const double k = std::min({1.0, room.width() / wanted.width, room.height() / wanted.height});
  return {std::floor(wanted.width * k), std::floor(wanted.height * k)};
}

}  // namespace

int WindowGeometry::turns() const {
  return (learnerTurns_ + (sidewaysScreenOnTop_ ? 3 : 0)) % 4;
}

void WindowGeometry::turnBy(int quarters) {
  learnerTurns_ = ((learnerTurns_ + quarters) % 4 + 4) % 4;
}

bool WindowGeometry::followSidewaysScreen() {
  auto key = Application::sharedApplication().keyWindow();
  const bool sideways = key && !key->isHidden() && wantsSideways(*key, Screen::mainScreen().bounds());
  if (sideways == sidewaysScreenOnTop_) return false;
  sidewaysScreenOnTop_ = sideways;
  return true;
}

// A full-screen screen that draws itself turned for a sideways device, showing in the key window.
bool WindowGeometry::wantsSideways(const View& view, const Rect& screen) {
  if (view.isHidden() || view.alpha() <= 0.01) return false;
  if (auto controller = std::dynamic_pointer_cast<ViewController>(view.viewController());
      controller && controller->wantsDeviceSideways()) {
    const Rect shown = view.convertRectToView(view.bounds(), nullptr).intersection(screen);
    if (!shown.isNull() && shown.size.width * shown.size.height >= 0.9 * screen.size.width * screen.size.height)
      return true;
  }
  for (const auto& sub : view.subviews())
    if (wantsSideways(*sub, screen)) return true;
  return false;
}

void WindowGeometry::takeTurnedShape() {
  const Size shown = shownSize();
  const double units = (shapeScale_ > 0 ? shapeScale_ : scale_) / density_;
  resizeWindow({std::round(shown.width * units), std::round(shown.height * units)});
}

Size WindowGeometry::shownSize() const {
  const Size device = Screen::mainScreen().bounds().size;
  return turns() % 2 ? Size{device.height, device.width} : device;
}

void WindowGeometry::fitPicture() {
  SDL_GetWindowSizeInPixels(window_, &pixelWidth_, &pixelHeight_);
  int width = 0, height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  density_ = width > 0 ? static_cast<double>(pixelWidth_) / width : 1;
  const Size shown = shownSize();
  scale_ = std::max(0.05, std::min(pixelWidth_ / shown.width, pixelHeight_ / shown.height));
  pictureOrigin_ = {(pixelWidth_ - shown.width * scale_) / 2, (pixelHeight_ - shown.height * scale_) / 2};
  // Any change of size ends the wait: the one asked for, or another the window manager chose.
  if (askPending_ && (width != widthAtAsk_ || height != heightAtAsk_)) askPending_ = false;
  if (!askPending_) shapeScale_ = scale_;
}

Point WindowGeometry::turned(Point p) const {
  const Size device = Screen::mainScreen().bounds().size;
  switch (turns()) {
    case 1: return {device.height - p.y, p.x};
    case 2: return {device.width - p.x, device.height - p.y};
    case 3: return {p.y, device.width - p.x};
    default: return p;
  }
}

Point WindowGeometry::unturned(Point s) const {
  const Size device = Screen::mainScreen().bounds().size;
  switch (turns()) {
    case 1: return {s.y, device.height - s.x};
    case 2: return {device.width - s.x, device.height - s.y};
    case 3: return {device.width - s.y, s.x};
    default: return s;
  }
}

Point WindowGeometry::toPoints(double x, double y) const {
  return unturned({(x * density_ - pictureOrigin_.x) / scale_, (y * density_ - pictureOrigin_.y) / scale_});
}

Point WindowGeometry::toWindow(Point p) const {
  const Point s = turned(p);
  return {(s.x * scale_ + pictureOrigin_.x) / density_, (s.y * scale_ + pictureOrigin_.y) / density_};
}

void WindowGeometry::placeDevice(GraphicsContext& context) const {
  const Size device = Screen::mainScreen().bounds().size;
  context.translate(pictureOrigin_.x / scale_, pictureOrigin_.y / scale_);
  switch (turns()) {
    case 1:
      context.translate(device.height, 0);
      context.rotate(M_PI / 2);
      break;
    case 2:
      context.translate(device.width, device.height);
      context.rotate(M_PI);
      break;
    case 3:
      context.translate(0, device.width);
      context.rotate(-M_PI / 2);
      break;
    default:
      break;
  }
}

Size WindowGeometry::fittingWindowSize() const {
  const Size device = Screen::mainScreen().bounds().size;
  WindowRoom room;
  if (!roomFor(window_, room)) return {device.width * 2, device.height * 2};
  const double allowance = hasFrame(room) ? 0 : kTitleBarAllowance;
  double fit = 0.5;
  for (double k = 0.5; k <= 8; k += 0.5)
    if (device.width * k <= room.width() && device.height * k <= room.height() - allowance) fit = k;
  return {std::round(device.width * fit), std::round(device.height * fit)};
}

void WindowGeometry::resizeWindow(Size wanted, Place place) {
  const Size size = fittedToRoom(window_, wanted);
  int x = 0, y = 0, width = 0, height = 0;
  SDL_GetWindowPosition(window_, &x, &y);
  SDL_GetWindowSize(window_, &width, &height);
  const int toWidth = static_cast<int>(size.width), toHeight = static_cast<int>(size.height);
  askForSize(toWidth, toHeight);
  // Turned about its centre, as the device in a hand.
  placeInRoom(x + (width - toWidth) / 2, y + (height - toHeight) / 2, toWidth, toHeight, place);
}

// SDL takes a size it asks for as granted at once, making its surface so, while a window manager
// grants it when it gets to it (a busy one, seconds later): a frame of the asked size would be cut
// to the window there is, over the bottom of the last one. On X the size is asked here, and SDL
// learns it, as the picture does, when the server says the window has it.
void WindowGeometry::askForSize(int width, int height) {
  int nowWidth = 0, nowHeight = 0;
  SDL_GetWindowSize(window_, &nowWidth, &nowHeight);
  // A size still waiting is followed by this one, even when it is the size the window has now.
  if (!askPending_ && nowWidth == width && nowHeight == height) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11) {
    XResizeWindow(info.info.x11.display, info.info.x11.window, static_cast<unsigned>(width),
                  static_cast<unsigned>(height));
    XFlush(info.info.x11.display);
  } else {
    SDL_SetWindowSize(window_, width, height);
  }
  if (!askPending_) {
    widthAtAsk_ = nowWidth;
    heightAtAsk_ = nowHeight;
  }
  askPending_ = true;
}

// The window of the given size at the place, or centred, moved inside the room where it reaches out.
void WindowGeometry::placeInRoom(int x, int y, int width, int height, Place place) {
  WindowRoom room;
  if (roomFor(window_, room)) {
    if (place == Place::centred) {
      x = room.area.x + room.left + (static_cast<int>(room.width()) - width) / 2;
      y = room.area.y + room.top + (static_cast<int>(room.height()) - height) / 2;
    }
    const int minX = room.area.x + room.left, minY = room.area.y + room.top;
    const int maxX = std::max(minX, room.area.x + room.area.w - room.right - width);
    const int maxY = std::max(minY, room.area.y + room.area.h - room.bottom - height);
    x = std::clamp(x, minX, maxX);
    y = std::clamp(y, minY, maxY);
  }
  int nowX = 0, nowY = 0;
  SDL_GetWindowPosition(window_, &nowX, &nowY);
  if (x != nowX || y != nowY) SDL_SetWindowPosition(window_, x, y);
}

void WindowGeometry::waitForFrameExtents() {
  const Uint64 until = SDL_GetTicks64() + static_cast<Uint64>(kFrameExtentsWait * 1000);
  WindowRoom room;
  while (roomFor(window_, room) && !hasFrame(room) && SDL_GetTicks64() < until) {
    SDL_PumpEvents();
    SDL_Delay(10);
  }
}

}  // namespace pf
