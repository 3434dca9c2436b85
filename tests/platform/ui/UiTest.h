#pragma once
// Fixture for view code: the main loop on a fresh virtual clock (MainLoopTest), a phone screen, a
// fresh application, no animation, transaction or touch left over from another test, and a key
// window of the screen's size.

#include <chrono>
#include <memory>

#include "platform/foundation/MainLoopTest.h"
#include "platform/ui/application/Application.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/events/TouchDispatcher.h"
#include "platform/ui/layers/Animator.h"
#include "platform/ui/layers/Transaction.h"
#include "platform/ui/textinput/Keyboard.h"
#include "platform/ui/views/ViewAnimationContext.h"
#include "platform/ui/views/Window.h"

class UiTest : public MainLoopTest {
 protected:
  void SetUp() override {
    MainLoopTest::SetUp();
    resetUi();
    pf::Screen::configure(pf::Screen::Profile::Phone);
    window = std::make_shared<pf::Window>();
    window->makeKeyAndVisible();
  }
  void TearDown() override {
    window.reset();
    resetUi();
    MainLoopTest::TearDown();
  }
  static void resetUi() {
    pf::Animator::shared().reset();
    pf::Transaction::reset();
    pf::ViewAnimationContext::reset();
    pf::TouchDispatcher::shared().reset();
    pf::Application::sharedApplication().reset();
    pf::Keyboard::shared().reset();
  }
  // Runs the main loop until the virtual clock reaches the time (timers and posted work included).
  // Work under way elsewhere holds the clock, and a run until a time gives up after as many quiet real
  // seconds: it runs again until the clock got there, however slowly a loaded machine does that work
  // (within a bound only work that never ends reaches).
  void runUntil(double time) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (pf::Clock::now() < time && std::chrono::steady_clock::now() < giveUp) loop->runUntil(time);
  }
  // Handles what is posted now, without moving the clock.
  void drain() { loop->runUntil(pf::Clock::now()); }

  std::shared_ptr<pf::Window> window;
};
