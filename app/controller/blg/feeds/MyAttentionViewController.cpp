/*
 * Sets up the follow-list screen: it titles itself, embeds a new list into listContainer and
 * starts that list's first refresh.
 */
#include "app/controller/blg/feeds/MyAttentionViewController.h"

#include "app/controller/blg/feeds/MyAttentionTableViewController.h"
#include "app/controller/cmn/CmnEmbeddedChild.h"

namespace app {

MyAttentionViewController::MyAttentionViewController() = default;
MyAttentionViewController::MyAttentionViewController(std::string nibName) : BlgBaseViewController(std::move(nibName)) {}
MyAttentionViewController::~MyAttentionViewController() = default;

void MyAttentionViewController::viewDidLoad() {
  BlgBaseViewController::viewDidLoad();
  setNavgationItemTitle(kTitle);
  // list_ owns the child; attentionTableViewCon is only a weak reference to it.
  list_ = std::make_shared<MyAttentionTableViewController>();
  CmnEmbeddedChild::embed(*this, list_, listContainer.lock());
  attentionTableViewCon = list_;
  // The id must be set before refreshData, because the page fetch captures it when it is built.
  list_->userID = userID;
  list_->willBeginRefreshData();
  list_->refreshData();
}

}  // namespace app
