/*
 * Points the topic list's page fetch at the topics of the user in userID.
 */
#include "app/controller/blg/feeds/MyTopicTableViewController.h"

#include "app/service/blg/TopicService.h"

namespace app {

BlgBaseTableViewController::PageFetch MyTopicTableViewController::pageFetch() const {
  return [service = topicService, id = userID](const std::shared_ptr<Page>& page) {
    // Without a topic service, the fetch returns nullptr instead of calling the service.
    return service ? service->getTopicsWithUserID(id, page) : nullptr;
  };
}

}  // namespace app
