#pragma once
// A screen that is one table: its view is the table (made at the application frame in its style, or
// loaded from its interface file, whose view must be a table), and it is the table's data source and
// delegate. It reloads the table when it first appears, clears the table's selection each time it is
// about to appear (the row tapped to open another screen is not left marked when the learner comes
// back), and carries the table's pull-to-refresh control. Subclasses answer the data source and
// delegate questions. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/TableView.h"

namespace pf {

class RefreshControl;

class TableViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
  PF_OBJECT(TableViewController, ViewController)

  explicit TableViewController(TableView::Style style = TableView::Style::Plain);
  // Loaded from the interface file of that name.
  explicit TableViewController(std::string nibName);

  // The view, loaded on first use.
  std::shared_ptr<TableView> tableView();
  // Pull to refresh on the table; null for none. Kept until the view loads.
  const std::shared_ptr<RefreshControl>& refreshControl() const { return refreshControl_; }
  void setRefreshControl(std::shared_ptr<RefreshControl> control);
  // On by default; off for a screen whose selection is its state (the options chosen, the category open).
  bool clearsSelectionOnViewWillAppear() const { return clearsSelectionOnViewWillAppear_; }
  void setClearsSelectionOnViewWillAppear(bool clears) { clearsSelectionOnViewWillAppear_ = clears; }

  // Run after any table view controller's view is set (from code or from its interface file). A
  // start-up step that adds table features the platform lacks installs it, as code on the original
  // platform replaced the class's view setter; an empty hook removes it. Main thread only.
  using ViewSetHook = std::function<void(TableViewController& controller)>;
  static void setViewSetHook(ViewSetHook hook);

  void loadView() override;
  void viewWillAppear(bool animated) override;

  long numberOfRowsInSection(TableView& tableView, long section) override;
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) override;

 protected:
  void viewWasSet() override;

 private:
  void adoptTable(const std::shared_ptr<TableView>& table);

  TableView::Style style_ = TableView::Style::Plain;
  std::shared_ptr<RefreshControl> refreshControl_;
  bool reloadedOnce_ = false;
  bool clearsSelectionOnViewWillAppear_ = true;
};

}  // namespace pf
