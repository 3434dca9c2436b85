/*
 * Loads one user's blogs page by page through BlgService and opens a blog's detail when its row is
 * chosen.
 */
#include "app/controller/blg/feeds/MyBlogTableViewController.h"

#include "app/service/blg/BlgService.h"

namespace app {

void MyBlogTableViewController::initService() {
  // The base class services are made first; blgService is added after them.
  BlgMainTableViewController::initService();
  blgService = std::make_shared<BlgService>(sharedAs<ServiceDelegate>());
}

BlgMainTableViewController::PageFetch MyBlogTableViewController::pageFetch() const {
  return [service = blgService, id = userID](const std::shared_ptr<Page>& page) {
    return service->loadUserBlogsWithUserID(id, page);
  };
}

void MyBlogTableViewController::didSelectRowAtIndexPath(pf::TableView& tableView, const pf::IndexPath& indexPath) {
  // The base class handles the selection first, and the detail is pushed afterwards.
  BlgMainTableViewController::didSelectRowAtIndexPath(tableView, indexPath);
  pushDetailForRow(indexPath.row);
}

}  // namespace app
