/*
 * Walks a navigation stack from the bottom for a controller of one exact class.
 */
#include "ui/extension/NavigationControllerKivExtension.h"

#include "platform/ui/controllers/NavigationController.h"

namespace ui {

std::shared_ptr<pf::ViewController> NavigationControllerKivExtension::findViewControllerInStackWithClass(
    const pf::NavigationController& navigationController, const pf::Class* cls) {
  if (!cls) return nullptr;
  for (const auto& controller : navigationController.viewControllers()) {
    // Comparing class-object addresses rejects subclasses; null entries are skipped.
    if (controller && &controller->objectClass() == cls) return controller;
  }
  return nullptr;
}

}  // namespace ui
