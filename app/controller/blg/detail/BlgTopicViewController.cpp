/*
 * Sets up the topics tab on load. It embeds a new topic list in listContainer, makes itself the
 * list's selection delegate and starts a first refresh. The list is held weakly, and
 * parentController is passed to it at load and again on each appearance. Appearance and selection
 * are forwarded to blgTopicDelegate.
 */
#include "app/controller/blg/detail/BlgTopicViewController.h"

#include "app/controller/blg/BlgTopicViewControllerDelegate.h"
#include "app/controller/blg/detail/BlgTopicTableViewController.h"
#include "app/controller/cmn/CmnEmbeddedChild.h"

namespace app {

BlgTopicViewController::BlgTopicViewController() = default;
BlgTopicViewController::BlgTopicViewController(std::string nibName) : BlgBaseViewController(std::move(nibName)) {}
BlgTopicViewController::~BlgTopicViewController() = default;

void BlgTopicViewController::viewDidLoad() {
  BlgBaseViewController::viewDidLoad();
  setShowBackBtn(false);
  setNavgationItemTitle(kTitle);
  auto list = std::make_shared<BlgTopicTableViewController>();
  CmnEmbeddedChild::embed(*this, list, listContainer.lock());
  list->baseTableViewDelegate = sharedAs<BaseTableViewControllerdelegate>();
  list->parentController = parentController;
  topicTableViewController = list;
  // willBeginRefreshData comes before refreshData, the same order the topic detail's refresh
  // button uses.
  list->willBeginRefreshData();
  list->refreshData();
}

void BlgTopicViewController::viewWillAppear(bool animated) {
  BlgBaseViewController::viewWillAppear(animated);
  // The root may hand itself over after the view loaded.
  if (auto list = topicTableViewController.lock()) list->parentController = parentController;
  if (auto root = blgTopicDelegate.lock()) root->blgTopicViewEnableAppNavigator();
}

void BlgTopicViewController::tableViewDidSelectRow(const pf::IndexPath&) {
  // A missing root delegate makes this a no-op; the list still pushes the topic.
  if (auto root = blgTopicDelegate.lock()) root->blgTopicViewDisableAppNavigator();
}

}  // namespace app
