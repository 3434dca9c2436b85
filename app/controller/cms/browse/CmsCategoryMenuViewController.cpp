/*
 * Holds the categories screen's left column. viewDidLoad embeds the top-level list, and each
 * viewWillAppear passes parentController down to it, so panels opened later push course lists onto
 * that screen's navigation stack.
 */
#include "app/controller/cms/browse/CmsCategoryMenuViewController.h"

#include "app/controller/cmn/CmnEmbeddedChild.h"
#include "app/controller/cms/browse/CmsCategoryMenuTableViewController.h"

namespace app {

CmsCategoryMenuViewController::CmsCategoryMenuViewController() = default;
CmsCategoryMenuViewController::CmsCategoryMenuViewController(std::string nibName)
    : BaseViewController(std::move(nibName)) {}
CmsCategoryMenuViewController::~CmsCategoryMenuViewController() = default;

void CmsCategoryMenuViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  auto table = std::make_shared<CmsCategoryMenuTableViewController>();
  CmnEmbeddedChild::embed(*this, table, listContainer.lock());
  categoryMenuTableViewController = table;
}

void CmsCategoryMenuViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // Nothing is passed once the list has expired.
  if (auto table = categoryMenuTableViewController.lock()) table->parentController = parentController;
}

}  // namespace app
