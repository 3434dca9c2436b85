/*
 * Routes download events two ways: notify runs a message against the observer on the main thread,
 * but only if the weakly held observer still exists, and tell raises a desktop notification only
 * while the application is not frontmost. tellFinished and tellFailed do both, the observer
 * message first and then the desktop notice.
 */
#include "app/service/cms/DownloadNotices.h"

#include "platform/desktop/DesktopNotifications.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/application/Application.h"

namespace app {

bool DownloadNotices::tell(bool finished, const std::string& name) {
  if (pf::Application::sharedApplication().isFrontmost()) return false;
  return pf::DesktopNotifications::notify(finished ? kFinishedSummary : kFailedSummary,
                                          pf::format(finished ? kFinishedBody : kFailedBody, name));
}

void DownloadNotices::notify(Message message) const {
  // The lambda copies the weak pointer, so a posted message neither keeps the screen alive nor
  // reaches one destroyed before it runs.
  const auto deliver = [observer = observer_, message = std::move(message)] {
    if (const auto live = observer.lock()) message(*live);
  };
  if (pf::RunLoop::isMainThread()) {
    deliver();
  } else {
    pf::DispatchQueue::main()->async(deliver);
  }
}

void DownloadNotices::tellFinished(const HttpRequest::Ptr& request, const DownloadDelegate::Unit& scoId,
                                   const std::string& name) const {
  notify([request, scoId](DownloadDelegate& observer) { observer.downloadFinishedRequest(request, scoId); });
  tell(true, name);
}

void DownloadNotices::tellFailed(const HttpRequest::Ptr& request, const DownloadDelegate::Unit& scoId,
                                 const std::string& name) const {
  // The error is read now, when the failure is reported, and the request must not be null.
  notify([request, scoId, error = request->error.get()](DownloadDelegate& observer) {
    observer.downloadFailedRequest(request, scoId, error);
  });
  tell(false, name);
}

}  // namespace app
