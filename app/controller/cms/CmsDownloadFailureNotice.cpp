#include "app/controller/cms/CmsDownloadFailureNotice.h"

#include "app/model/cms/CourseSco.h"
#include "app/model/cms/ScoDownloadInfo.h"
#include "app/service/cms/DownloadService.h"
#include "app/util/ViewUtil.h"
#include "platform/foundation/Format.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Window.h"
#include "ui/extension/ProgressHUDKivExtension.h"
#include "ui/hud/ProgressHUD.h"

namespace app {

std::string CmsDownloadFailureNotice::messageFor(const std::optional<std::string>& scoId) {
  auto service = DownloadService::instance();
  auto unit = service->scoInfoWithScoId(scoId);
  auto record = service->sdiWithScoId(scoId);
  const bool missing = record && record->downloadState == DownloadInfo::kNotFound;
  const std::string name = unit && unit->scoName ? *unit->scoName : scoId.value_or("");
  return pf::format("“%s”%s：%s", name.c_str(), kFailedState, missing ? "视频信息不存在" : "网络请求中断");
}

void CmsDownloadFailureNotice::show(pf::ViewController& screen, const std::optional<std::string>& scoId) {
  auto window = screen.isViewLoaded() && screen.view()->window() ? screen.view()->window() : ViewUtil::getKeyWindow();
  if (!window) return;
  auto hud = ProgressHUD::showHUDAddedTo(window, true);
  // A report that arrives unasked never takes the learner's next tap.
  hud->setUserInteractionEnabled(false);
  ProgressHUDKivExtension::showAndDismissWithMessage(*hud, messageFor(scoId));
}

}  // namespace app
