/*
 * Builds the single main screen on first use from an environment variable and falls back to the
 * phone profile. Each configure call rewrites the profile, bounds and scale in place. The
 * application frame is worked out on every call from the application's current status bar.
 */
#include "platform/ui/application/Screen.h"

#include <cstdlib>

#include "platform/ui/application/Application.h"

namespace pf {

Screen::Screen() {
  const char* text = std::getenv("MARLUNE_SCREEN");
  // An unset variable or unknown text both give the phone profile at its default scale.
  if (!(text && applyConfiguration(text))) apply(Profile::Phone, 0);
}

Screen& Screen::mainScreen() {
  static Screen screen;
  return screen;
}

void Screen::configure(Profile profile, double scale) {
  mainScreen().apply(profile, scale);
}

bool Screen::configure(const std::string& text) {
  return mainScreen().applyConfiguration(text);
}

bool Screen::applyConfiguration(const std::string& text) {
  if (text == "phone") {
    apply(Profile::Phone, 0);
  } else if (text == "tablet") {
    apply(Profile::Tablet, 0);
  } else if (text == "tablet@2x") {
    apply(Profile::Tablet, 2);
  } else {
    return false;
  }
  return true;
}

void Screen::apply(Profile profile, double scale) {
  profile_ = profile;
  if (profile == Profile::Phone) {
    bounds_ = Rect(0, 0, 320, 480);
    // A scale of zero or below takes the profile's default, 2 for the phone and 1 for the tablet;
    // only the "tablet@2x" text passes an explicit 2.
    scale_ = scale > 0 ? scale : 2;
  } else {
    bounds_ = Rect(0, 0, 768, 1024);
    scale_ = scale > 0 ? scale : 1;
  }
}

// The bounds less the status bar's strip, on whichever edge it lies.
Rect Screen::applicationFrame() const {
  const Rect bar = Application::sharedApplication().statusBarFrame();
  Rect frame = bounds_;
  if (bar.isEmpty()) return frame;
  // A bar narrower than the screen lies along a side, so its width is removed; otherwise its
  // height is. For example, a phone bar of 320x20 at the top gives (0,20,320,460).
  if (bar.width() < bounds_.width()) {
    frame.size.width -= bar.width();
    // A bar at or left of the left edge pushes the frame right; a bar on the right edge only
    // shrinks the frame.
    if (bar.origin.x <= bounds_.origin.x) frame.origin.x += bar.width();
  } else {
    frame.size.height -= bar.height();
    if (bar.origin.y <= bounds_.origin.y) frame.origin.y += bar.height();
  }
  return frame;
}

}  // namespace pf
