/*
 * Builds scheme and store URLs for other applications and asks the shared application to open
 * them. It answers false when there is no scheme or id, when the scheme cannot be opened, or when
 * opening fails.
 */
#include "app/controller/cmn/OtherApplications.h"

#include "app/model/cmn/MobileApp.h"
#include "platform/ui/application/Application.h"

namespace app {

std::optional<std::string> OtherApplications::launchUrl(const MobileApp& app) {
  // A missing or empty scheme gives no URL, so launch answers false.
  if (!app.iosUrlSchemes || app.iosUrlSchemes->empty()) return std::nullopt;
  // For example, the scheme "abc" gives "abc:open".
  return *app.iosUrlSchemes + ":open";
}

bool OtherApplications::launch(const MobileApp& app) {
  const std::optional<std::string> url = launchUrl(app);
  auto& application = pf::Application::sharedApplication();
  // Checking canOpenURL first lets a false answer mean that nothing on the device handles the
  // scheme.
  if (!url || !application.canOpenURL(*url)) return false;
  return application.openURL(*url);
}

std::string OtherApplications::storePageUrl(const std::string& appId) {
  return std::string("itms-apps://") + kStoreHost + "/WebObjects/MZStore.woa/wa/viewSoftware?id=" + appId;
}

bool OtherApplications::openStorePage(const std::optional<std::string>& appId) {
  if (!appId || appId->empty()) return false;
  return pf::Application::sharedApplication().openURL(storePageUrl(*appId));
}

}  // namespace app
