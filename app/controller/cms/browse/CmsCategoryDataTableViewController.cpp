/*
 * Drives one panel's list. Row 0 is the 全部课程 row for the panel's own category, and rows 1 onward
 * map to parentCategory's sub-categories, shifted by one. Choosing a sub-category with children
 * builds a new panel, hands it the same stack, parent screen and that category, and adds it to the
 * stack. Choosing a childless one, or row 0, pushes a result screen onto the parent screen's
 * navigation controller.
 */
#include "app/controller/cms/browse/CmsCategoryDataTableViewController.h"

#include "app/components/stackedpanels/StackedPanelsController.h"
#include "app/controller/cms/browse/CmsCategoryDataViewController.h"
#include "app/controller/cms/browse/CmsCategoryResultViewController.h"
#include "app/controller/cms/browse/CmsCategoryTableViewCell.h"
#include "app/model/cms/Category.h"
#include "app/util/ViewUtil.h"
#include "platform/ui/controllers/NavigationController.h"

namespace app {

long CmsCategoryDataTableViewController::numberOfRowsInSection(pf::TableView& tableView, long section) {
  // One extra row for the leading 全部课程 row: three sub-categories give four rows.
  return CmsCategoryTableViewController::numberOfRowsInSection(tableView, section) + 1;
}

std::shared_ptr<pf::TableViewCell> CmsCategoryDataTableViewController::cellForRowAtIndexPath(
    pf::TableView& tableView, const pf::IndexPath& indexPath) {
  if (indexPath.row == 0)
    return plainCell(tableView, CmsCategoryTableViewCell::kRootReuseIdentifier, kAllCourses, false);
  // Row 3 reads sub-category 2; a missing category yields an empty plain cell.
  auto category = categoryAt(indexPath.row - 1);
  if (!category) return std::make_shared<pf::TableViewCell>();
  return categoryCell(tableView, *category, false);
}

void CmsCategoryDataTableViewController::didSelectRowAtIndexPath(pf::TableView&, const pf::IndexPath& indexPath) {
  if (indexPath.row == 0) {
    // Without a parentCategory the 全部课程 row does nothing.
    if (parentCategory) openCourses(*parentCategory);
    return;
  }
  auto category = categoryAt(indexPath.row - 1);
  if (!category) return;
  if (!category->childCategories.empty()) {
    openPanel(category);
    return;
  }
  openCourses(*category);
}

void CmsCategoryDataTableViewController::openPanel(const std::shared_ptr<Category>& category) {
  auto stack = stackViewController.lock();
  if (!stack) return;
  auto panel = std::dynamic_pointer_cast<CmsCategoryDataViewController>(
      ViewUtil::viewControllerFromNibOfClass(CmsCategoryDataViewController::kClassName));
  if (!panel) return;
  // The new panel takes this list's frame, while the menu sizes the first panel from the screen
  // width.
  panel->view()->setFrame(tableView()->frame());
  panel->parentController = parentController;
  // If the new panel's list has expired or is not yet there, the panel is added without a stack or
  // category.
  if (auto table = panel->categoryDataTableViewCon.lock()) {
    table->stackViewController = stack;
    table->parentCategory = category;
  }
  // The last argument is false here and true from the menu's list.
  stack->addViewInSlider(panel, sharedAs<pf::ViewController>(), false);
}

void CmsCategoryDataTableViewController::openCourses(const Category& category) {
  auto screen = std::dynamic_pointer_cast<CmsCategoryResultViewController>(
      ViewUtil::viewControllerFromNibOfClass(CmsCategoryResultViewController::kClassName));
  auto parent = parentController.lock();
  // Course lists go on the categories screen's navigation stack, not on a panel. With no parent or
  // no navigation controller, nothing opens.
  auto navigation = parent ? parent->navigationController() : nullptr;
  if (!screen || !navigation) return;
  // The result screen reads the id and name in its viewDidLoad, so both are set before it is
  // pushed.
  screen->categoryID = category.categoryId;
  screen->categoryName = category.categoryName;
  navigation->pushViewController(screen, true);
}

}  // namespace app
