/*
 * Shows the top-level categories with the selected-row picture. A selection builds a first panel
 * for the chosen category, sized from the screen width, and adds it to the stack with the last
 * argument true.
 */
#include "app/controller/cms/browse/CmsCategoryMenuTableViewController.h"

#include "app/components/stackedpanels/StackedPanelsController.h"
#include "app/controller/cms/browse/CmsCategoryDataTableViewController.h"
#include "app/controller/cms/browse/CmsCategoryDataViewController.h"
#include "app/model/cms/Category.h"
#include "app/util/ViewUtil.h"
#include "platform/ui/application/Screen.h"

namespace app {

std::shared_ptr<pf::TableViewCell> CmsCategoryMenuTableViewController::cellForRowAtIndexPath(
    pf::TableView& tableView, const pf::IndexPath& indexPath) {
  // Rows map one to one to categories here, with no 全部课程 row.
  auto category = categoryAt(indexPath.row);
  if (!category) return std::make_shared<pf::TableViewCell>();
  return categoryCell(tableView, *category, true);
}

void CmsCategoryMenuTableViewController::didSelectRowAtIndexPath(pf::TableView&, const pf::IndexPath& indexPath) {
  auto category = categoryAt(indexPath.row);
  auto stack = stackViewController.lock();
  // Nothing happens for a row past the end, or once the stack is gone.
  if (!category || !stack) return;
  auto panel = std::dynamic_pointer_cast<CmsCategoryDataViewController>(
      ViewUtil::viewControllerFromNibOfClass(CmsCategoryDataViewController::kClassName));
  if (!panel) return;
  panel->parentController = parentController;
  // The width scales kPanelWidth by screen width over 320: a 375-point screen gives 375 / 320 ×
  // 200 = 234.375 points. The height matches this list's table.
  panel->view()->setFrame(
      pf::Rect(0, 0, pf::Screen::mainScreen().bounds().width() / 320 * kPanelWidth, tableView()->frame().height()));
  if (auto table = panel->categoryDataTableViewCon.lock()) {
    table->stackViewController = stack;
    table->parentCategory = category;
  }
  stack->addViewInSlider(panel, sharedAs<pf::ViewController>(), true);
}

}  // namespace app
