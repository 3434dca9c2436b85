/*
 * Runs the catalogue list on the shared course-list base. Refresh and load-more both fetch through
 * CourseService's getAllCourseWithPage, built from the page currently held, and pageAnswered keeps
 * each answered page as currentPage for the next request. A refresh that should not call the
 * server completes at once and is remembered, so loadIfSkippedOffline can redo it once the app is
 * online.
 */
#include "app/controller/cms/browse/CmsAllTableViewController.h"

#include "app/controller/cmn/ScreenErrors.h"
#include "app/controller/cms/browse/CmsAllTableViewDelegate.h"
#include "app/model/cmn/Page.h"
#include "app/service/cms/CourseService.h"
#include "core/open/OpenError.h"
#include "core/util/CommonUtil.h"

namespace app {

bool CmsAllTableViewController::canLoadMore() const {
  return currentPage && currentPage->hasNextPage();
}

void CmsAllTableViewController::viewDidLoad() {
  CmsCourseTableViewController::viewDidLoad();
  currentPage = std::make_shared<Page>();
  // Holds a page numbered 0 until the first answer replaces it.
  currentPage->pageNo = 0;
}

bool CmsAllTableViewController::refreshData() {
  if (!CmsCourseTableViewController::refreshData()) return false;
  skippedOffline_ = !refreshCallsServer();
  // Completing without a call still ends the base's refresh, and true tells the caller the refresh
  // was handled.
  if (skippedOffline_) {
    refreshDataComplete();
    return true;
  }
  fetchPage(refreshRequest(currentPage), true,
            [](CourseService& service, const std::shared_ptr<Page>& page) { return service.getAllCourseWithPage(page); });
  return true;
}

void CmsAllTableViewController::loadIfSkippedOffline() {
  // Runs only after a skipped refresh and only once online; willBeginRefreshData comes first, then
  // the full refresh path.
  if (!skippedOffline_ || !CommonUtil::isOnline()) return;
  willBeginRefreshData();
  refreshData();
}

bool CmsAllTableViewController::loadMore() {
  if (!CmsCourseTableViewController::loadMore()) return false;
  fetchPage(loadMoreRequest(currentPage), false,
            [](CourseService& service, const std::shared_ptr<Page>& page) { return service.getAllCourseWithPage(page); });
  return true;
}

void CmsAllTableViewController::pageAnswered(const std::shared_ptr<Page>& page, bool refresh) {
  // A null answer changes nothing, not even currentPage.
  if (!page) return;
  currentPage = page;
  // Only a refresh turns off the study rate and sends the total to the frame's title.
  if (refresh) {
    showStudyRate = false;
    if (auto frame = delegate.lock()) frame->updateTitleWithNum(page->total);
  }
  showCourses(coursesOfPage(*page), *page, refresh);
}

void CmsAllTableViewController::didSelectRowAtIndexPath(pf::TableView& tableView, const pf::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  if (auto row = rowAt(indexPath)) openCatalogueCourse(row);
}

void CmsAllTableViewController::onError(const pf::ErrorPtr& error, const std::string&) {
  // A session expiry is handled there and ends here.
  if (handleSessionError(error)) return;
  // Its cause says whether the link or the server was missing.
  if (error && OpenError::isConnectionFailure(*error)) return ScreenErrors::showFirstCause(*this, error);
  // Any other error shows the generic load-failed text.
  showErrorInfoWithMessage(kLoadFailed);
}

}  // namespace app
