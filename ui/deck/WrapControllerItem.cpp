/*
 * Keeps a controller's link to its wrapper as a weakly held associated object under this file's
 * key, so the link never keeps the wrapper alive.
 */
#include "ui/deck/WrapControllerItem.h"

#include "platform/runtime/AssociatedObjects.h"
#include "platform/ui/controllers/NavigationController.h"
#include "ui/deck/WrapController.h"

namespace ui {

namespace {

// Only its address matters, as the key.
const char kWrapControllerKey = 0;

}  // namespace

std::shared_ptr<WrapController> wrapControllerCore(const pf::ViewController& controller) {
  return pf::AssociatedObjects::get<WrapController>(controller, &kWrapControllerKey);
}

void setWrapController(const pf::ViewController& controller, const std::shared_ptr<WrapController>& wrapper) {
  pf::AssociatedObjects::set(controller, &kWrapControllerKey, wrapper, pf::AssociatedObjects::Policy::Weak);
}

std::shared_ptr<WrapController> wrapController(const pf::ViewController& controller) {
  if (auto wrapper = wrapControllerCore(controller)) return wrapper;
  // Climbs through navigation controllers until one has a link.
  if (auto navigation = controller.navigationController()) return wrapController(*navigation);
  return nullptr;
}

}  // namespace ui
