#include "app/controller/cms/browse/CmsSearchResultTableViewController.h"

#include "app/controller/cmn/ScreenErrors.h"
#include "app/model/cmn/Page.h"
#include "app/service/cms/CourseService.h"
#include "core/util/CommonUtil.h"
#include "platform/foundation/DispatchQueue.h"

namespace app {

bool CmsSearchResultTableViewController::canLoadMore() const {
  if (isLocalResource) return lastLocalPageFull_;
  return currentPage && currentPage->hasNextPage();
}

void CmsSearchResultTableViewController::viewDidLoad() {
  CmsCourseTableViewController::viewDidLoad();
  willBeginRefreshData();
  currentPage = std::make_shared<Page>();
}

bool CmsSearchResultTableViewController::refreshData() {
  if (!CmsCourseTableViewController::refreshData()) {
    if (isRefreshing() && searchKey != searchedKey_) searchAgain_ = true;
    return false;
  }
  searchAgain_ = false;
  searchedKey_ = searchKey;
  auto request = refreshRequest(currentPage);
  // Without a link the device's courses answer; with one the server is tried, offline mode or not.
  isLocalResource = !ScreenErrors::callMayStart(*this, true);
  if (isLocalResource) {
    markRefresh();
    searchLocally(request, true);
    markRefresh();
    refreshDataComplete();
    return true;
  }
  const auto key = searchKey;
  fetchPage(request, true, [key](CourseService& service, const std::shared_ptr<Page>& page) {
    return service.searchCourseWithSearchStr(key, page);
  });
  return true;
}

bool CmsSearchResultTableViewController::loadMore() {
  if (!CmsCourseTableViewController::loadMore()) return false;
  auto request = loadMoreRequest(currentPage);
  if (isLocalResource) {
    searchLocally(request, false);
    loadMoreCompleted();
    return true;
  }
  const auto key = searchedKey_;
  fetchPage(request, false, [key](CourseService& service, const std::shared_ptr<Page>& page) {
    return service.searchCourseWithSearchStr(key, page);
  });
  return true;
}

void CmsSearchResultTableViewController::pageAnswered(const std::shared_ptr<Page>& page, bool refresh) {
  // Offline, a server still out of reach leaves the device's courses to answer, as without a link.
  if (!page && refresh && !searchAgain_ && !isLocalResource && !CommonUtil::isOnline()) {
    isLocalResource = true;
    return searchLocally(refreshRequest(currentPage), true);
  }
  if (!refresh || !searchAgain_) return CmsCourseTableViewController::pageAnswered(page, refresh);
  // The learner searched again meanwhile: these courses answer a text no longer asked for. The new
  // search starts once this refresh has completed.
  std::weak_ptr<CmsSearchResultTableViewController> weak = sharedAs<CmsSearchResultTableViewController>();
  pf::DispatchQueue::main()->async([weak] {
    auto self = weak.lock();
    if (!self) return;
    self->willBeginRefreshData();
    self->refreshData();
  });
}

// The local search moves the page it is given on to the next number; the page kept is the one whose
// rows are shown, so the next load-more asks for the page after it and none is skipped.
void CmsSearchResultTableViewController::searchLocally(const std::shared_ptr<Page>& request, bool refresh) {
  const auto asked = request->pageNo;
  auto page = courseService->searchLocalCourseWithSearchStr(searchedKey_, request);
  if (!page) return;
  page->pageNo = asked;
  const auto rows = coursesOfPage(*page);
  lastLocalPageFull_ = rows.size() >= page->pageSize;
  pageAnswered(page, refresh);
}

void CmsSearchResultTableViewController::didSelectRowAtIndexPath(pf::TableView& tableView,
                                                                 const pf::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  if (auto row = rowAt(indexPath)) openCatalogueCourse(row);
}

}  // namespace app
