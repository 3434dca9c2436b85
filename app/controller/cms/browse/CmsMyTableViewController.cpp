/*
 * Each appearance picks one of three paths. On the first load after sign-in it runs a full
 * refresh. If a sync started elsewhere is running, it shows the spinner and polls with a timer.
 * Otherwise it reads the local rows at once. `refreshData` runs the sync through a `WorkHop`: the
 * service call runs off the main thread, and success or failure both come back to `finishSync`. A
 * failure is first reported under the course-sync path, so `onError` can show the sync message.
 */
#include "app/controller/cms/browse/CmsMyTableViewController.h"

#include "app/controller/cmn/ScreenErrors.h"
#include "app/controller/cms/browse/MyTableViewDelegate.h"
#include "app/controller/cms/detail/CmsDetailViewController.h"
#include "app/model/cms/CourseViewInfo.h"
#include "app/service/cmn/CommonService.h"
#include "app/service/cms/CourseService.h"
#include "app/service/cms/CourseSyncService.h"
#include "core/open/OpenError.h"
#include "core/util/CommonUtil.h"
#include "platform/foundation/WorkHop.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/views/TableView.h"

namespace app {

CmsMyTableViewController::CmsMyTableViewController() = default;

CmsMyTableViewController::~CmsMyTableViewController() {
  // Stops the repeating timer. Its closure holds only a weak reference, so a tick after this point
  // would find no list anyway.
  if (syncWatch_) syncWatch_->invalidate();
}

void CmsMyTableViewController::initService() {
  CmsCourseTableViewController::initService();
  commonService = std::make_shared<CommonService>(sharedAs<ServiceDelegate>());
}

void CmsMyTableViewController::viewDidLoad() {
  CmsCourseTableViewController::viewDidLoad();
  showStudyRate = true;
}

void CmsMyTableViewController::viewWillAppear(bool animated) {
  CmsCourseTableViewController::viewWillAppear(animated);
  // The flag is set after the refresh has started, so later appearances take the other branches
  // even if this sync fails.
  if (!commonService->getAlreadyFisrtLoadSynCourse()) {
    willBeginRefreshData();
    refreshData();
    commonService->updateAlreadyFisrtLoadSynCourse(true);
  } else if (CourseSyncService::isSyncCourse()) {
    willBeginRefreshData();
    watchForeignSync();
  } else {
    // No sync is pending, so the spinner state is ended right after the local rows are shown.
    showLocalCourses();
    refreshDataComplete();
  }
}

void CmsMyTableViewController::viewWillDisappear(bool animated) {
  CmsCourseTableViewController::viewWillDisappear(animated);
  stopWatchingSync();
}

void CmsMyTableViewController::showLocalCourses() {
  // The whole local list becomes one page; load-more is off for this list.
  resourceArr = PagedRow<CourseViewInfo>::all(courseService->getMyCourse());
  tableView()->reloadData();
  if (auto frame = delegate.lock()) frame->updateTitleViewWithNum(static_cast<unsigned>(resourceArr->size()));
}

// A synchronisation started elsewhere never ends this list's spinner by itself: look for its end.
void CmsMyTableViewController::watchForeignSync() {
  // Any earlier watch is stopped first, so only one timer ever runs.
  stopWatchingSync();
  std::weak_ptr<CmsMyTableViewController> weak = sharedAs<CmsMyTableViewController>();
  syncWatch_ = pf::Timer::scheduled(kSyncWatchInterval, true, [weak](pf::Timer&) {
    auto self = weak.lock();
    // Each 0.5 s tick does nothing while a sync still runs or after the list is gone.
    if (!self || CourseSyncService::isSyncCourse()) return;
    // Stopped before the rows are read, so the ending work runs at most once per watch.
    self->stopWatchingSync();
    if (self->isRefreshing()) return;  // a pull took over; its own end reads the rows
    self->showLocalCourses();
    self->refreshDataComplete();
  });
}

void CmsMyTableViewController::stopWatchingSync() {
  if (syncWatch_) syncWatch_->invalidate();
  syncWatch_.reset();
}

bool CmsMyTableViewController::refreshData() {
  // If the base refuses, for example while already refreshing, nothing is started and false is
  // passed up.
  if (!CmsCourseTableViewController::refreshData()) return false;
  // A sync of our own supersedes the watch for a foreign one.
  stopWatchingSync();
  if (!refreshCallsServer()) {
    // Signed in offline the list has never been read: show the courses on the device.
    showLocalCourses();
    refreshDataComplete();
    return true;
  }
  // The background closure captures only the sync service, not the list. The list is handed back
  // to the success or failure closure.
  pf::WorkHop<CmsMyTableViewController>(sharedAs<CmsMyTableViewController>())
      .run([sync = courseSyncService] { sync->syncCourseInfoAndStudyRecord(); },
           [](CmsMyTableViewController& list) { list.finishSync(); },
           [sync = courseSyncService](CmsMyTableViewController& list, const pf::HopFailure& failure) {
             // The failure is reported under `kSyncCoursePath`, so `onError` shows the sync-failed
             // message. The rows are still read afterwards.
             tellFailure(*sync, failure, kSyncCoursePath);
             list.finishSync();
           });
  return true;
}

void CmsMyTableViewController::finishSync() {
  showStudyRate = true;
  showLocalCourses();
  refreshDataComplete();
}

void CmsMyTableViewController::didSelectRowAtIndexPath(pf::TableView& tableView, const pf::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  if (auto row = rowAt(indexPath)) openOwnCourse(row);
}

void CmsMyTableViewController::openOwnCourse(const std::shared_ptr<CourseViewInfo>& row) {
  // Desktop-only courses are refused before any other check or service call.
  if (isDesktopOnlyStandard(row->courseStandard)) {
    showErrorInfoWithMessage(kNotForMobile);
    return;
  }
  // Connectivity and a copy of the row are taken at tap time. The closure then works on these,
  // even if the table's rows are replaced before it runs.
  const bool online = CommonUtil::isOnline();
  const auto courseId = row->id;
  auto snapshot = std::make_shared<CourseViewInfo>(*row);
  openCourse(row, CmsDetailViewController::kViewTypeMyCourses, [=](CourseService& service) {
    Opening opening;
    // The purview check runs only when online; offline, the units are read directly.
    if (online && !passesPurview(service, courseId, opening)) return opening;
    // A failed read gives an empty unit list, with the cause kept in `unitsFailure`.
    opening.units = service.getScoViewInfosWithCourseViewInfo(snapshot, true, &opening.unitsFailure)
                        .value_or(CourseService::ScoViews{});
    // The course's last-modify time is bumped only when it has units to open.
    if (!opening.units->empty()) service.updateCourseLastModifyTimeWithCourseID(courseId);
    return opening;
  });
}

void CmsMyTableViewController::onError(const pf::ErrorPtr& error, const std::string& requestUri) {
  // Session errors are handled first and end here.
  if (handleSessionError(error)) return;
  // Its cause says whether the link or the server was missing.
  if (error && OpenError::isConnectionFailure(*error)) return ScreenErrors::showFirstCause(*this, error);
  // Any other failure is shown only for the two sync requests; errors from other requests stay
  // silent.
  if (requestUri == kSyncCoursePath || requestUri == kSyncRecordPath) showErrorInfoWithMessage(kSyncFailed);
}

}  // namespace app
