#include "app/controller/cms/CmsDownloadFailureNotice.h"

#include "app/model/cms/CourseSco.h"
#include "app/model/cms/ScoDownloadInfo.h"
#include "app/service/cms/DownloadService.h"
#include "app/util/ViewUtil.h"
#include "core/http/HttpRequestError.h"
#include "core/util/CommonUtil.h"
#include "platform/foundation/Format.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Window.h"
#include "ui/extension/ProgressHUDKivExtension.h"
#include "ui/hud/ProgressHUD.h"

namespace app {

// No answer came, and the connection failed with the link up: the server was not there.
bool CmsDownloadFailureNotice::reachedNoServer(const HttpRequest::Ptr& transfer) {
  if (!transfer || transfer->responseStatusCode != 0) return false;
  const pf::ErrorPtr error = transfer->error.get();
  return error && error->code() == static_cast<long>(HttpRequestErrorCode::ConnectionFailure) &&
         CommonUtil::linkIsUp();
}

std::string CmsDownloadFailureNotice::messageFor(const std::optional<std::string>& scoId,
                                                 const HttpRequest::Ptr& transfer) {
  auto service = DownloadService::instance();
  auto unit = service->scoInfoWithScoId(scoId);
  auto record = service->sdiWithScoId(scoId);
  const bool missing = record && record->downloadState == DownloadInfo::kNotFound;
  const std::string name = unit && unit->scoName ? *unit->scoName : scoId.value_or("");
  const char* cause = missing ? "视频信息不存在" : reachedNoServer(transfer) ? kNoServer : "网络请求中断";
  return pf::format("“%s”%s：%s", name.c_str(), kFailedState, cause);
}

void CmsDownloadFailureNotice::show(pf::ViewController& screen, const std::optional<std::string>& scoId,
                                    const HttpRequest::Ptr& transfer) {
  auto window = screen.isViewLoaded() && screen.view()->window() ? screen.view()->window() : ViewUtil::getKeyWindow();
  if (!window) return;
  auto hud = ProgressHUD::showHUDAddedTo(window, true);
  // A report that arrives unasked never takes the learner's next tap.
  hud->setUserInteractionEnabled(false);
  ProgressHUDKivExtension::showAndDismissWithMessage(*hud, messageFor(scoId, transfer));
}

}  // namespace app
