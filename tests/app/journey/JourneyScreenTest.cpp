// What the journey's finger reaches: a tap on a view counts only where a learner could tap it.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/journey/JourneyScreen.h"
#include "platform/ui/controls/Button.h"
#include "tests/platform/ui/UiTest.h"

namespace app {

namespace journey_screen_test {

class JourneyScreenTest : public UiTest {
 protected:
  // A fresh window holding a panel with the button.
  void place() {
    window = std::make_shared<pf::Window>();
    window->makeKeyAndVisible();
    panel = std::make_shared<pf::View>(pf::Rect(0, 0, 320, 200));
    window->addSubview(panel);
    button = std::make_shared<pf::Button>(pf::Rect(20, 20, 100, 40));
    button->addAction([this](pf::Control&, unsigned) { ++presses; }, pf::Control::kTouchUpInside);
    panel->addSubview(button);
    presses = 0;
  }

  std::shared_ptr<pf::View> panel;
  std::shared_ptr<pf::Button> button;
  int presses = 0;
};

// Fault caught: a tap on a hidden button (bars that had hidden themselves) answered true and landed
// on the view behind it, so a step went on as if the button had been pressed.
TEST_F(JourneyScreenTest, ATapCountsOnlyOnAViewThatShowsUncovered) {
  const struct {
    const char* what;
    std::function<void()> arrange;
    bool taps;
  } cases[] = {
      {"shown", [] {}, true},
      {"hidden", [this] { button->setHidden(true); }, false},
      {"in a hidden panel", [this] { panel->setHidden(true); }, false},
      {"in a transparent panel", [this] { panel->setAlpha(0); }, false},
      {"under another view",
       [this] { window->addSubview(std::make_shared<pf::View>(pf::Rect(0, 0, 320, 100))); },
       false},
      {"outside the window", [this] { button->setFrame(pf::Rect(400, 20, 100, 40)); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    place();
    c.arrange();
    JourneyScreen screen(window);
    EXPECT_EQ(screen.tap(button), c.taps);
    EXPECT_EQ(presses, c.taps ? 1 : 0);
  }
}

}  // namespace journey_screen_test

}  // namespace app
