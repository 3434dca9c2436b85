#include "app/service/cms/DownloadNotices.h"

#include "platform/desktop/DesktopNotifications.h"
#include "platform/foundation/Format.h"
#include "platform/ui/application/Application.h"

namespace app {

bool DownloadNotices::tell(bool finished, const std::string& name) {
  if (pf::Application::sharedApplication().isFrontmost()) return false;
  return pf::DesktopNotifications::notify(finished ? kFinishedSummary : kFailedSummary,
                                          pf::format(finished ? kFinishedBody : kFailedBody, name));
}

}  // namespace app
