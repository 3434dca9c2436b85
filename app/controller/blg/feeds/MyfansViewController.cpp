/*
 * Sets up the fans screen: it titles itself, embeds a new fans list, hands over the user's id and
 * the module root, and starts the first refresh.
 */
#include "app/controller/blg/feeds/MyfansViewController.h"

#include "app/controller/blg/feeds/MyfansTableViewController.h"
#include "app/controller/cmn/CmnEmbeddedChild.h"

namespace app {

MyfansViewController::MyfansViewController() = default;
MyfansViewController::MyfansViewController(std::string nibName) : BlgBaseViewController(std::move(nibName)) {}
MyfansViewController::~MyfansViewController() = default;

void MyfansViewController::viewDidLoad() {
  BlgBaseViewController::viewDidLoad();
  setNavgationItemTitle(kTitle);
  list_ = std::make_shared<MyfansTableViewController>();
  CmnEmbeddedChild::embed(*this, list_, listContainer.lock());
  fansTableViewCon = list_;
  list_->userID = userID;
  // Unlike the follow screen, this one hands its module root on to the list, so profiles opened
  // from it receive one.
  list_->setParentController(parentController);
  list_->willBeginRefreshData();
  list_->refreshData();
}

}  // namespace app
