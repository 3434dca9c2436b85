#pragma once
// Shows the key window in a real desktop window (SDL2) and runs the main run loop behind it. The
// window opens at the largest whole or half scale of the device that fits the display's usable area
// with the window manager's frame, and may be resized: the device's picture keeps its aspect, drawn
// at the window's own pixels. Ctrl+Left and Ctrl+Right turn the shown device a quarter, as a device
// simulator does; while a full-screen screen that draws itself for a sideways device shows, the
// device is shown turned for it. Every size the host gives the window fits the usable area. The mouse
// becomes one finger; the wheel drags a finger of its own, which only scrolls (Ctrl+wheel pinches
// around the pointer) and lifts once the wheel rests, so one turn is one drag; with Alt held, a
// second finger mirrors the mouse around the window's centre, so a drag pinches or turns.
// Typed text, an input method's composition and the editing keys go to the first responder; the
// input method listens only while a field that takes a composition edits (a password's keys go in
// as typed). Tab and Shift+Tab move between the front screen's fields.
// A frame is drawn only when something changed or an animation runs; while idle the thread sleeps
// in the run loop, woken by the window system's events, also while a modal wait runs. Minimising the
// window sends the application to the background and restoring it brings it back. Closing the window
// (or quit()) terminates the application and ends run(); a modal wait then in progress ends unanswered. Only the app binary, and its one test, link this. Main thread only.

#include <memory>
#include <string>

#include "platform/graphics/Point.h"

namespace pf {

class WindowHost {
 public:
  WindowHost();
  ~WindowHost();
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  // Connects to the display without showing anything; false, with the reason, when no display
  // (X11 or Wayland) opens. open() connects when this was not called.
  bool connect(std::string* error);
  // Opens the window at the screen's size and scale; false, with the reason, when there is no display.
  bool open(const std::string& title, std::string* error);
  // Runs the main run loop until quit; answers the number of frames shown.
  int run();
  // Ends run() on the next turn of the main loop.
  void quit();
  int framesShown() const;
  // How many new bindings of single keys (a typing program's) the window has read, and a wait until
  // more than `seen` have been, false when the seconds passed first.
  int keyBindingsRead() const;
  bool waitForKeyBindingsRead(int seen, double seconds) const;
  // Whether the watch of rebound keys runs (it ends when its display connection dies).
  bool watchingReboundKeys() const;
  // Brings the window to the front (restored when minimised), as a second launch asks.
  void raise();
  // The X11 window's id; 0 on another window system or before open.
  unsigned long nativeWindow() const;
  // Where a point of the screen shows in the window, in the window system's coordinates.
  Point windowPointOf(Point point) const;
  // Quarter turns clockwise the device is shown with now.
  int turns() const;
  // Copies the last frame shown to a PNG file (for a look from outside).
  bool saveScreenshot(const std::string& path) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pf
