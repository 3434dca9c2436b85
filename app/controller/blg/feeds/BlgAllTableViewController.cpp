/*
 * Supplies the home feed's list with its service and page source. Each page comes from the
 * service's followed-people call, and a chosen row gets the base handling before its detail is
 * pushed.
 */
#include "app/controller/blg/feeds/BlgAllTableViewController.h"

#include "app/service/blg/BlgService.h"

namespace app {

void BlgAllTableViewController::initService() {
  BlgMainTableViewController::initService();
  // Made after the base services, with this list as the service's delegate.
  blgService = std::make_shared<BlgService>(sharedAs<ServiceDelegate>());
}

BlgMainTableViewController::PageFetch BlgAllTableViewController::pageFetch() const {
  // The lambda holds its own share of the service, so a fetch keeps the service it was built with.
  return [service = blgService](const std::shared_ptr<Page>& page) { return service->getMyConcernBlogWithPage(page); };
}

// Only a feed that arrived clears the module's badge.
void BlgAllTableViewController::refreshSucceeded() { blgService->updateBlogReminder(); }

void BlgAllTableViewController::didSelectRowAtIndexPath(pf::TableView& tableView, const pf::IndexPath& indexPath) {
  BlgMainTableViewController::didSelectRowAtIndexPath(tableView, indexPath);
  pushDetailForRow(indexPath.row);
}

}  // namespace app
