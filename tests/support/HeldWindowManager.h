#pragma once
// A window manager of the test's own that grants nothing until told, as a busy one does seconds later
// (one working through a typing program's key bindings): it takes the display's redirection of other
// windows' configuration, as every manager does, keeps each request a window makes, and grants them in
// order when the test says. Holds nothing where another manager runs (one at a time may redirect).
// Also reads what a window really shows and the size it really has, from the server.

#include <cstdint>
#include <vector>

// Last: its macros (None, Always) would clash with the platform's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace pf_test {

class HeldWindowManager {
 public:
  HeldWindowManager() : display_(XOpenDisplay(nullptr)) {
    if (!display_) return;
    XSelectInput(display_, DefaultRootWindow(display_), SubstructureRedirectMask);
    holds_ = quietly([&] { XSync(display_, False); });
  }
  ~HeldWindowManager() {
    if (display_) XCloseDisplay(display_);
  }
  HeldWindowManager(const HeldWindowManager&) = delete;
  HeldWindowManager& operator=(const HeldWindowManager&) = delete;

  bool holds() const { return holds_; }
  // How many times the window asked for a size, counting the requests read so far.
  int sizesAsked(unsigned long window) {
    read();
    int asked = 0;
    for (const auto& request : held_)
      if (request.window == window && (request.value_mask & (CWWidth | CWHeight))) ++asked;
    return asked;
  }
  // Every request held so far, in order, as the manager would have granted them.
  void grantAll() {
    read();
    for (auto& request : held_) {
      XWindowChanges changes{};
      changes.x = request.x;
      changes.y = request.y;
      changes.width = request.width;
      changes.height = request.height;
      XConfigureWindow(display_, request.window,
                       static_cast<unsigned>(request.value_mask & (CWX | CWY | CWWidth | CWHeight)),
                       &changes);
    }
    held_.clear();
    XSync(display_, False);
  }
  // The window's size as the server has it.
  bool sizeOf(unsigned long window, int* width, int* height) const {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display_, window, &attributes)) return false;
    *width = attributes.width;
    *height = attributes.height;
    return true;
  }
  // The colour (0xRRGGBB) the window shows at a point of it; -1 outside it or when unreadable.
  long pixelAt(unsigned long window, int x, int y) const {
    int width = 0, height = 0;
    if (!sizeOf(window, &width, &height) || x < 0 || y < 0 || x >= width || y >= height) return -1;
    XImage* image = nullptr;
    quietly([&] { image = XGetImage(display_, window, x, y, 1, 1, AllPlanes, ZPixmap); });
    if (!image) return -1;
    const long pixel = static_cast<long>(XGetPixel(image, 0, 0) & 0xffffff);
    XDestroyImage(image);
    return pixel;
  }

 private:
  void read() {
    while (XPending(display_)) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == ConfigureRequest) held_.push_back(event.xconfigurerequest);
      // A window mapped while held shows at once: only its configuration waits.
      if (event.type == MapRequest) XMapWindow(display_, event.xmaprequest.window);
    }
  }
  // Runs the calls with the server's errors noted instead of ending the program; false on one.
  template <typename Calls>
  bool quietly(Calls calls) const {
    failed() = false;
    const auto before = XSetErrorHandler([](Display*, XErrorEvent*) {
      failed() = true;
      return 0;
    });
    calls();
    XSync(display_, False);
    XSetErrorHandler(before);
    return !failed();
  }
  static bool& failed() {
    static bool flag = false;
    return flag;
  }

  Display* display_;
  bool holds_ = false;
  std::vector<XConfigureRequestEvent> held_;
};

}  // namespace pf_test
