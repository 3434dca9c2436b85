/*
 * Pages through one category's courses. viewDidLoad starts from an empty Page and marks a refresh
 * as about to begin. refreshData and loadMore each pass the base's guard, then ask the course
 * service for a page of categoryID. A tapped row is deselected and then opened.
 */
#include "app/controller/cms/browse/CmsCategoryResultTableViewController.h"

#include "app/model/cmn/Page.h"
#include "app/service/cms/CourseService.h"

namespace app {

bool CmsCategoryResultTableViewController::canLoadMore() const {
  // With no page yet, or no page after the current one, load-more stays off.
  return currentPage && currentPage->hasNextPage();
}

void CmsCategoryResultTableViewController::viewDidLoad() {
  CmsCourseTableViewController::viewDidLoad();
  currentPage = std::make_shared<Page>();
  willBeginRefreshData();
}

// The base guard keeps one refresh at a time, as the other paged lists do.
bool CmsCategoryResultTableViewController::refreshData() {
  if (!CmsCourseTableViewController::refreshData()) return false;
  // Captured by value, so a later change to categoryID does not alter a fetch already under way.
  const auto category = categoryID;
  // true marks this as a refresh; loadMore passes false.
  fetchPage(refreshRequest(currentPage), true, [category](CourseService& service, const std::shared_ptr<Page>& page) {
    return service.getCourseWithPage(page, category);
  });
  return true;
}

bool CmsCategoryResultTableViewController::loadMore() {
  if (!CmsCourseTableViewController::loadMore()) return false;
  const auto category = categoryID;
  fetchPage(loadMoreRequest(currentPage), false, [category](CourseService& service, const std::shared_ptr<Page>& page) {
    return service.getCourseWithPage(page, category);
  });
  return true;
}

void CmsCategoryResultTableViewController::didSelectRowAtIndexPath(pf::TableView& tableView,
                                                                  const pf::IndexPath& indexPath) {
  CmsCourseTableViewController::didSelectRowAtIndexPath(tableView, indexPath);
  tableView.deselectRowAtIndexPath(indexPath, true);
  // A tap that matches no row opens nothing.
  if (auto row = rowAt(indexPath)) openCatalogueCourse(row);
}

}  // namespace app
