/*
 * Sets up the blog-list screen: it titles itself, embeds a new blog list, hands over the user's id
 * and the module root, and starts the first refresh.
 */
#include "app/controller/blg/feeds/MyBlogViewController.h"

#include "app/controller/blg/feeds/MyBlogTableViewController.h"
#include "app/controller/cmn/CmnEmbeddedChild.h"

namespace app {

MyBlogViewController::MyBlogViewController() = default;
MyBlogViewController::MyBlogViewController(std::string nibName) : BlgBaseViewController(std::move(nibName)) {}
MyBlogViewController::~MyBlogViewController() = default;

void MyBlogViewController::viewDidLoad() {
  BlgBaseViewController::viewDidLoad();
  setNavgationItemTitle(kTitle);
  list_ = std::make_shared<MyBlogTableViewController>();
  CmnEmbeddedChild::embed(*this, list_, listContainer.lock());
  myBlogTableViewCon = list_;
  list_->userID = userID;
  // Unlike the follow and topic screens, this one hands its module root on to the list.
  list_->setParentController(parentController);
  list_->willBeginRefreshData();
  list_->refreshData();
}

}  // namespace app
