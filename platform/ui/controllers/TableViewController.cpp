/*
 * Makes or adopts a table as the controller's view and sets this controller as its data source and
 * delegate wherever none is set. A refresh control stored earlier is handed to the table once the
 * table exists. One process-wide hook runs after every view set, and viewWillAppear does the first
 * reload and the optional deselection.
 */
#include "platform/ui/controllers/TableViewController.h"

#include "platform/foundation/Error.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controls/RefreshControl.h"

namespace pf {

namespace {

// A function-local static, so the hook exists on first use whatever the order of start-up, and a
// single hook serves every instance.
TableViewController::ViewSetHook& tableViewSetHook() {
  static TableViewController::ViewSetHook hook;
  return hook;
}

}  // namespace

void TableViewController::setViewSetHook(ViewSetHook hook) {
  tableViewSetHook() = std::move(hook);
}

void TableViewController::viewWasSet() {
  ViewController::viewWasSet();
  // Runs after the base handling, so the hook sees the view already set.
  if (const auto& hook = tableViewSetHook()) hook(*this);
}

TableViewController::TableViewController(TableView::Style style) : style_(style) {}

TableViewController::TableViewController(std::string nibName) : ViewController(std::move(nibName)) {}

std::shared_ptr<TableView> TableViewController::tableView() {
  return std::dynamic_pointer_cast<TableView>(view());
}

void TableViewController::setRefreshControl(std::shared_ptr<RefreshControl> control) {
  refreshControl_ = std::move(control);
  // Before the view loads, the control is only stored; adoptTable hands it over when the table is
  // made.
  if (isViewLoaded()) tableView()->setRefreshControl(refreshControl_);
}

void TableViewController::loadView() {
  // With no interface file, a table is made in the chosen style. Otherwise the base loader runs,
  // and the view it sets must be a table.
  if (nibName().empty()) {
    adoptTable(std::make_shared<TableView>(Screen::mainScreen().applicationFrame(), style_));
    return;
  }
  ViewController::loadView();
  auto table = std::dynamic_pointer_cast<TableView>(view());
  if (!table) {
    throw ContractViolation("The interface file " + nibName() + " gives " + className() +
                            " a view that is not a table");
  }
  adoptTable(table);
}

void TableViewController::adoptTable(const std::shared_ptr<TableView>& table) {
  // A data source or delegate that is already connected, for example by the interface file, is
  // kept.
  if (!table->dataSource()) table->setDataSource(sharedAs<TableViewController>());
  if (!table->delegate()) table->setDelegate(sharedAs<TableViewController>());
  if (refreshControl_) table->setRefreshControl(refreshControl_);
  setView(table);
}

void TableViewController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  const auto table = tableView();
  // The reload happens once per controller, on its first appearance rather than when the view
  // loads.
  if (!reloadedOnce_) {
    reloadedOnce_ = true;
    table->reloadData();
  }
  if (!clearsSelectionOnViewWillAppear_) return;
  for (const IndexPath& path : table->indexPathsForSelectedRows()) table->deselectRowAtIndexPath(path, animated);
}

// These defaults give an empty table until a subclass answers.
long TableViewController::numberOfRowsInSection(TableView&, long) {
  return 0;
}

std::shared_ptr<TableViewCell> TableViewController::cellForRowAtIndexPath(TableView&, const IndexPath&) {
  return std::make_shared<TableViewCell>();
}

}  // namespace pf
