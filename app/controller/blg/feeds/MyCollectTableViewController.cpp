/*
 * Loads the signed-in user's collected blogs page by page through BlgService and opens a blog's
 * detail when its row is chosen.
 */
#include "app/controller/blg/feeds/MyCollectTableViewController.h"

#include "app/service/blg/BlgService.h"

namespace app {

void MyCollectTableViewController::initService() {
  BlgMainTableViewController::initService();
  blgService = std::make_shared<BlgService>(sharedAs<ServiceDelegate>());
}

BlgMainTableViewController::PageFetch MyCollectTableViewController::pageFetch() const {
  // The fetch takes no user id, so whichever userID the screen sets, the rows are the collections
  // the service returns for the page.
  return [service = blgService](const std::shared_ptr<Page>& page) {
    return service->getMyCollectBlogWithPage(page);
  };
}

void MyCollectTableViewController::didSelectRowAtIndexPath(pf::TableView& tableView, const pf::IndexPath& indexPath) {
  // The base class handles the selection first, and the detail is pushed afterwards.
  BlgMainTableViewController::didSelectRowAtIndexPath(tableView, indexPath);
  pushDetailForRow(indexPath.row);
}

}  // namespace app
