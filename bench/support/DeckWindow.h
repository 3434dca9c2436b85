#pragma once
// A window of its own with a screen as the centre of a side-panel deck, as the app shows a module, for
// the benchmarks that drive the app's lists.

#include <memory>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Window.h"
#include "ui/deck/PanelDeckController.h"

using namespace ui;

namespace bench {

inline std::shared_ptr<pf::Window> showInDeck(const std::shared_ptr<pf::ViewController>& screen) {
  auto window = std::make_shared<pf::Window>();
  window->makeKeyAndVisible();
  auto deck = PanelDeckController::create(screen, std::make_shared<pf::ViewController>());
  deck->setLeftSize(pf::Screen::mainScreen().bounds().size.width / 320 * 50);
  window->setRootViewController(std::make_shared<pf::NavigationController>(deck));
  pf::RunLoop::main()->runUntil(pf::Clock::now() + 1);
  return window;
}

}  // namespace bench
