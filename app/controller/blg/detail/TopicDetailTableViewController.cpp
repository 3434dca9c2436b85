/*
 * A blog list whose pages come from BlgService for topicID; choosing a row pushes that blog's
 * detail.
 */
#include "app/controller/blg/detail/TopicDetailTableViewController.h"

#include "app/model/cmn/Page.h"
#include "app/service/blg/BlgService.h"
#include "platform/ui/views/TableView.h"

namespace app {

TopicDetailTableViewController::TopicDetailTableViewController() = default;
TopicDetailTableViewController::~TopicDetailTableViewController() = default;

void TopicDetailTableViewController::initService() {
  // The base's services are set up first, then this controller adds its own BlgService.
  BlgMainTableViewController::initService();
  blgService = std::make_shared<BlgService>(sharedAs<ServiceDelegate>());
}

BlgMainTableViewController::PageFetch TopicDetailTableViewController::pageFetch() const {
  // topicID is copied when the fetch is made, so a later change to topicID does not reach a fetch
  // already handed to the base.
  return [service = blgService, id = topicID](const std::shared_ptr<Page>& page) {
    return service->getTopicBlogsWithTopicID(id, page);
  };
}

// Opens the blog without telling a container: the topic's screen locks nothing.
void TopicDetailTableViewController::didSelectRowAtIndexPath(pf::TableView& tableView, const pf::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  pushDetailForRow(indexPath.row);
}

}  // namespace app
