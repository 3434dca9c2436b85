/*
 * Stores a controller's deck as a weak associated object and resolves a controller's deck by
 * trying that link, then its navigation controller and stack, then its wrapper.
 */
#include "ui/deck/PanelDeckItem.h"

#include "platform/runtime/AssociatedObjects.h"
#include "platform/ui/controllers/NavigationController.h"
#include "ui/deck/PanelDeckController.h"
#include "ui/deck/WrapController.h"
#include "ui/deck/WrapControllerItem.h"

namespace ui {

namespace {

// Only this byte's address is used, as the key of the deck link; its value is never read.
const char kPanelDeckControllerKey = 0;

}  // namespace

std::shared_ptr<PanelDeckController> panelDeckControllerCore(const pf::ViewController& controller) {
  return pf::AssociatedObjects::get<PanelDeckController>(controller, &kPanelDeckControllerKey);
}

void setPanelDeckController(const pf::ViewController& controller, const std::shared_ptr<PanelDeckController>& deck) {
  pf::AssociatedObjects::set(controller, &kPanelDeckControllerKey, deck, pf::AssociatedObjects::Policy::Weak);
}

std::shared_ptr<PanelDeckController> panelDeckController(const pf::ViewController& controller) {
  if (auto deck = panelDeckControllerCore(controller)) return deck;
  if (auto navigation = controller.navigationController()) {
    if (auto deck = panelDeckControllerCore(*navigation)) return deck;
    const auto& stack = navigation->viewControllers();
    // Walks from the top of the stack, so the topmost integrated deck wins; an entry counts as a
    // deck itself or through its own link.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
      auto deck = std::dynamic_pointer_cast<PanelDeckController>(*it);
      if (!deck) deck = panelDeckControllerCore(**it);
      if (deck && deck->navigationControllerBehavior() == DeckNavigationIntegrated) return deck;
    }
  }
  // Recursing repeats the whole lookup, navigation steps included, from the wrapper.
  if (auto wrapper = wrapController(controller)) return panelDeckController(*wrapper);
  return nullptr;
}

}  // namespace ui
