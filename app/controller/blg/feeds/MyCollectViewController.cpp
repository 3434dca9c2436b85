/*
 * Sets up the collections screen: it titles itself, embeds a new collection list, passes down the
 * id and the module root, and starts the first refresh.
 */
#include "app/controller/blg/feeds/MyCollectViewController.h"

#include "app/controller/blg/feeds/MyCollectTableViewController.h"
#include "app/controller/cmn/CmnEmbeddedChild.h"

namespace app {

MyCollectViewController::MyCollectViewController() = default;
MyCollectViewController::MyCollectViewController(std::string nibName) : BlgBaseViewController(std::move(nibName)) {}
MyCollectViewController::~MyCollectViewController() = default;

void MyCollectViewController::viewDidLoad() {
  BlgBaseViewController::viewDidLoad();
  setNavgationItemTitle(kTitle);
  list_ = std::make_shared<MyCollectTableViewController>();
  CmnEmbeddedChild::embed(*this, list_, listContainer.lock());
  myCollectTableViewCon = list_;
  // The list receives the id and the module root before refreshData, so its first fetch is built
  // with them.
  list_->userID = userID;
  list_->setParentController(parentController);
  list_->willBeginRefreshData();
  list_->refreshData();
}

}  // namespace app
