/*
 * Builds the failure text for a unit's download and shows it in a self-hiding box. messageFor
 * reads the unit's name and download record from the DownloadService instance. The record's cause
 * wins when it is failed or not found, then the failure DownloadReports reads from the transfer,
 * else the interrupted text. show picks the screen's window or the key window and puts up a box
 * that does not take touches.
 */
#include "app/controller/cms/CmsDownloadFailureNotice.h"

#include "app/model/cms/CourseSco.h"
#include "app/model/cms/ScoDownloadInfo.h"
#include "app/service/cms/DownloadReports.h"
#include "app/service/cms/DownloadService.h"
#include "app/util/ViewUtil.h"
#include "platform/foundation/Format.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Window.h"
#include "ui/extension/ProgressHUDKivExtension.h"
#include "ui/hud/ProgressHUD.h"

namespace app {

const char* CmsDownloadFailureNotice::causeOf(DownloadInfo::Failure failure) {
  switch (failure) {
    case DownloadInfo::Failure::kNoServer:
      return kNoServer;
    case DownloadInfo::Failure::kServerError:
      return kServerError;
    case DownloadInfo::Failure::kNoSpace:
      return kNoSpace;
    case DownloadInfo::Failure::kWriteFailed:
      return kWriteFailed;
    case DownloadInfo::Failure::kInterrupted:
      // Interrupted, and any value outside the listed cases, fall through to the interrupted text
      // below.
      break;
  }
  return kInterrupted;
}

const char* CmsDownloadFailureNotice::causeOf(const ScoDownloadInfo& record) {
  // Not found is a download state rather than a failure kind, so it is checked before the record's
  // failure.
  return record.downloadState == DownloadInfo::kNotFound ? kNotFound : causeOf(record.failure);
}

std::string CmsDownloadFailureNotice::messageFor(const std::optional<std::string>& scoId,
                                                 const HttpRequest::Ptr& transfer) {
  auto service = DownloadService::instance();
  auto unit = service->scoInfoWithScoId(scoId);
  auto record = service->sdiWithScoId(scoId);
  // The unit's name when known, else the raw id, else empty text.
  const std::string name = unit && unit->scoName ? *unit->scoName : scoId.value_or("");
  // A failed record's cause is the one its row in the manager shows; a transfer without one says its own.
  const bool failed = record && (record->downloadState == DownloadInfo::kFailed ||
                                 record->downloadState == DownloadInfo::kNotFound);
  // Worked: a record still downloading plus a transfer read as no server gives the no-server
  // cause; no failed record and no transfer gives the interrupted cause.
  const char* cause = failed     ? causeOf(*record)
                      : transfer ? causeOf(DownloadReports::failureOf(*transfer))
                                 : kInterrupted;
  return pf::format("“%s”%s：%s", name.c_str(), kFailedState, cause);
}

void CmsDownloadFailureNotice::show(pf::ViewController& screen, const std::optional<std::string>& scoId,
                                    const HttpRequest::Ptr& transfer) {
  // Same window rule as the error boxes: the screen's own window when its view is loaded and
  // placed, else the key window; none means no notice.
  auto window = screen.isViewLoaded() && screen.view()->window() ? screen.view()->window() : ViewUtil::getKeyWindow();
  if (!window) return;
  auto hud = ProgressHUD::showHUDAddedTo(window, true);
  // A report that arrives unasked never takes the learner's next tap.
  hud->setUserInteractionEnabled(false);
  ProgressHUDKivExtension::showAndDismissWithMessage(*hud, messageFor(scoId, transfer));
}

}  // namespace app
