/*
 * Builds a category's course screen. viewDidLoad titles it with categoryName, or an empty title
 * when that is unset. It then gives the embedded list the categoryID and starts its first refresh,
 * so both fields must be set before the view loads.
 */
#include "app/controller/cms/browse/CmsCategoryResultViewController.h"

#include "app/controller/cmn/CmnEmbeddedChild.h"
#include "app/controller/cms/browse/CmsCategoryResultTableViewController.h"

namespace app {

CmsCategoryResultViewController::CmsCategoryResultViewController() = default;
CmsCategoryResultViewController::CmsCategoryResultViewController(std::string nibName)
    : BaseViewController(std::move(nibName)) {}
CmsCategoryResultViewController::~CmsCategoryResultViewController() = default;

void CmsCategoryResultViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setNavgationItemTitle(categoryName.value_or(""));
  auto list = std::make_shared<CmsCategoryResultTableViewController>();
  list->categoryID = categoryID;
  CmnEmbeddedChild::embed(*this, list, listContainer.lock());
  categoryResultTableViewController = list;
  list->refreshData();
}

}  // namespace app
