/*
 * Fetches the signed-in user's module list. The optional platform is sent as JSON text or null,
 * and the answer is read as an array of MobileApp objects.
 */
#include "app/service/cmn/OpenUserMobileAppService.h"

#include "app/service/cmn/OpenText.h"
#include "core/open/ServiceManager.h"

namespace app {

std::optional<std::vector<std::shared_ptr<MobileApp>>> OpenUserMobileAppService::getMobileApp(
    const std::optional<std::string>& platForm) {
  ServiceManager::ParamDic params{{"platForm", openText(platForm)}};
  const pf::Value answer =
      ServiceManager::performRemoteMethod(kGetMobileAppUri, params, MobileApp::kClassName, delegate());
  const pf::ArrayPtr list = answer.array();
  if (!list) return std::nullopt;
  std::vector<std::shared_ptr<MobileApp>> apps;
  // Items that are not MobileApp objects are dropped, so the list may be shorter than the
  // server's.
  for (const pf::Value& item : *list) {
    if (auto app = item.objectAs<MobileApp>()) apps.push_back(std::move(app));
  }
  return apps;
}

}  // namespace app
