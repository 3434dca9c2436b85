#pragma once
// For journeys that type: whether a screen's control shows wholly above the keyboard (the on-screen
// keys with their bar, or a desktop's 隐藏键盘 bar alone) and a tap at its middle reaches it.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "platform/ui/textinput/Keyboard.h"
#include "platform/ui/views/View.h"
#include "platform/ui/views/Window.h"

namespace app {

namespace keyboard_reach {

// The two keyboards a learner meets: a phone's keys, and a desktop's hardware keys with only the bar.
struct KeyboardKind {
  const char* name;
  bool hardware;
};
inline constexpr KeyboardKind kKeyboards[] = {{"phone keys", false}, {"desktop bar", true}};
inline void PrintTo(const KeyboardKind& kind, std::ostream* out) { *out << kind.name; }

inline ::testing::AssertionResult reachableAboveKeyboard(pf::Window& window, const std::shared_ptr<pf::View>& view,
                                                         const std::string& what) {
  if (!view || !view->window()) return ::testing::AssertionFailure() << what << " is not on the window";
  for (auto shown = view; shown; shown = shown->superview())
    if (shown->isHidden() || shown->alpha() <= 0) return ::testing::AssertionFailure() << what << " is hidden";
  const pf::Rect frame = view->convertRectToView(view->bounds(), nullptr);
  const pf::Keyboard& keyboard = pf::Keyboard::shared();
  if (keyboard.isVisible() && frame.maxY() > keyboard.frame().minY())
    return ::testing::AssertionFailure() << what << " reaches down to " << frame.maxY() << ", the keyboard's top is "
                                         << keyboard.frame().minY();
  auto hit = window.hitTest({frame.midX(), frame.midY()}, nullptr);
  if (!hit || (hit != view && !hit->isDescendantOfView(view.get())))
    return ::testing::AssertionFailure() << what << ": a tap at its middle reaches "
                                         << (hit ? hit->className() : std::string("nothing"));
  return ::testing::AssertionSuccess();
}

}  // namespace keyboard_reach

}  // namespace app
