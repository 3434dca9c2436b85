/*
 * Sets up the topics screen: it titles itself, embeds a new topic list, gives it the user's id and
 * starts the first refresh.
 */
#include "app/controller/blg/feeds/MyTopicViewController.h"

#include "app/controller/blg/feeds/MyTopicTableViewController.h"
#include "app/controller/cmn/CmnEmbeddedChild.h"

namespace app {

MyTopicViewController::MyTopicViewController() = default;
MyTopicViewController::MyTopicViewController(std::string nibName) : BlgBaseViewController(std::move(nibName)) {}
MyTopicViewController::~MyTopicViewController() = default;

void MyTopicViewController::viewDidLoad() {
  BlgBaseViewController::viewDidLoad();
  setNavgationItemTitle(kTitle);
  list_ = std::make_shared<MyTopicTableViewController>();
  CmnEmbeddedChild::embed(*this, list_, listContainer.lock());
  myTopicTableViewCon = list_;
  // The id must be set before refreshData, because the page fetch captures it when it is built.
  list_->userID = userID;
  list_->willBeginRefreshData();
  list_->refreshData();
}

}  // namespace app
