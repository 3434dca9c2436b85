/*
 * Shows one blog's comments in an embedded list and opens the comment editor for that blog. The
 * list loads when the view loads, and again on appearing after the sent watcher reports a comment.
 */
#include "app/controller/blg/detail/BlgCommentViewController.h"

#include "app/controller/blg/detail/BlgCommentEditViewController.h"
#include "app/controller/blg/detail/BlgCommentTableViewController.h"
#include "app/controller/cmn/CmnEmbeddedChild.h"
#include "app/util/ViewUtil.h"
#include "platform/ui/controllers/NavigationController.h"

namespace app {

BlgCommentViewController::BlgCommentViewController() = default;
BlgCommentViewController::BlgCommentViewController(std::string nibName) : BlgBaseViewController(std::move(nibName)) {}
BlgCommentViewController::~BlgCommentViewController() = default;

void BlgCommentViewController::viewDidLoad() {
  BlgBaseViewController::viewDidLoad();
  setNavgationItemTitle(kTitle);
  setRightBtnWithBgImageN("", "", std::string(kTitle), std::nullopt);
  auto list = std::make_shared<BlgCommentTableViewController>();
  CmnEmbeddedChild::embed(*this, list, listContainer.lock());
  // blogID reaches the list before reloadList, so the first load asks for this blog's comments.
  list->blogID = blogID;
  commentTableViewController = list;
  reloadList();
}

void BlgCommentViewController::viewWillAppear(bool animated) {
  BlgBaseViewController::viewWillAppear(animated);
  if (sentWatcher_.takeSent()) reloadList();
}

void BlgCommentViewController::reloadList() {
  auto list = commentTableViewController.lock();
  // The list is held weakly; once it is gone a reload does nothing.
  if (!list) return;
  list->willBeginRefreshData();
  list->refreshData();
}

void BlgCommentViewController::rightBtnPressed() {
  auto editor = std::dynamic_pointer_cast<BlgCommentEditViewController>(
      ViewUtil::viewControllerFromNibOfClass(BlgCommentEditViewController::kClassName));
  auto navigation = navigationController();
  // If the interface file yields no editor of that class, or there is no navigation stack, the
  // button does nothing.
  if (!editor || !navigation) return;
  editor->blogID = blogID;
  // The editor gets the blog to comment on and the module root it hands on.
  editor->parentController = parentController;
  navigation->pushViewController(editor, true);
}

}  // namespace app
