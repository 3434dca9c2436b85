/*
 * Creates module root screens through the service or ViewUtil. Each creation is wrapped so that a
 * contract violation from an unregistered class is logged and becomes a null screen, rather than
 * propagating. An entry counts as a module when its type equals the default type, and a module is
 * shown only when its screen can actually be built.
 */
#include "app/controller/cmn/ModuleScreens.h"

#include <functional>

#include "app/model/cmn/MobileApp.h"
#include "app/service/cmn/UserMobileAppService.h"
#include "app/util/ViewUtil.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Log.h"
#include "platform/ui/controllers/ViewController.h"

namespace app {

namespace {

// The service makes screens by class name; a class that is not registered is its contract fault,
// which here only means the module is not built into this client.
std::shared_ptr<pf::ViewController> screenOrNone(const std::function<pf::ObjectPtr()>& make) {
  try {
    // A made object that is not a view controller also gives null through the cast.
    return std::dynamic_pointer_cast<pf::ViewController>(make());
  } catch (const pf::ContractViolation& unknown) {
    // Logs the violation's message; other exception types are not caught here and still propagate.
    pf::logf("%@", unknown.what());
    return nullptr;
  }
}

}  // namespace

std::shared_ptr<pf::ViewController> ModuleScreens::screenWithAppCode(UserMobileAppService& service,
                                                                     const std::optional<std::string>& appCode) {
  // The lambda captures by reference, but it runs at once inside screenOrNone, so the references
  // never outlive this call.
  return screenOrNone([&] { return service.viewControllerWithAppCode(appCode); });
}

std::shared_ptr<pf::ViewController> ModuleScreens::screenOfClass(const std::string& className) {
  return screenOrNone([&] { return ViewUtil::viewControllerFromNibOfClass(className); });
}

std::shared_ptr<pf::ViewController> ModuleScreens::screenOfClass(const std::string& className,
                                                                 const std::string& nibName) {
  return screenOrNone([&] { return ViewUtil::viewControllerOfClass(className, nibName); });
}

std::shared_ptr<pf::ViewController> ModuleScreens::firstScreen(UserMobileAppService& service) {
  return screenOrNone([&] { return service.firstViewController(); });
}

// An entry without a type, or with any other type, is not a module.
bool ModuleScreens::isModule(const MobileApp& app) { return app.appType && *app.appType == kDefaultAppType; }

bool ModuleScreens::isShown(UserMobileAppService& service, const MobileApp& app) {
  // Non-modules always pass. A module's screen is built just to test it, and is then discarded.
  return !isModule(app) || screenWithAppCode(service, app.appCode) != nullptr;
}

}  // namespace app
