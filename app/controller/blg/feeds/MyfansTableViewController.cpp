/*
 * Points the follow list's fetch at the fans call, so rows, buttons and profile opening come from
 * MyAttentionTableViewController.
 */
#include "app/controller/blg/feeds/MyfansTableViewController.h"

#include "app/service/blg/BlgUserService.h"

namespace app {

BlgBaseTableViewController::PageFetch MyfansTableViewController::pageFetch() const {
  return [service = userService, id = userID](const std::shared_ptr<Page>& page) {
    return service->getFansWithUserID(id, page);
  };
}

}  // namespace app
