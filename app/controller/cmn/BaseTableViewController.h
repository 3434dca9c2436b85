#pragma once
// The base of every list screen: four switches a list overrides (pull to refresh, load more, the
// empty-list view, whether more can be loaded), two guarded actions it extends (refreshData,
// loadMore: call the base first and go on only when it answers YES), their completions, the scroll
// trigger of load-more (strictly inside the footer's height from the end), and the error, session and
// title operations of the screen base.
//
// Main thread only; lists run their service calls on global queues and come back to the main queue
// before calling anything here.

#include <memory>
#include <optional>
#include <string>

#include "app/Namespace.h"
#include "app/controller/cmn/BaseTableViewControllerdelegate.h"
#include "core/open/ServiceDelegate.h"
#include "platform/runtime/ClassBuilder.h"
#include "platform/ui/controllers/TableViewController.h"
#include "platform/ui/views/TableView.h"
#include "ui/hud/ProgressHUD.h"

namespace pf { struct HopFailure; }
namespace core { class OpenService; }

namespace app {

class NodataBgView;
class PagedRowWindow;
class TableFooterView;

class BaseTableViewController : public pf::TableViewController, public ServiceDelegate, public ProgressHUDDelegate {
  PF_OBJECT(BaseTableViewController, pf::TableViewController)

  // The refresh control's text while the list waits for a pull, and while it refreshes.
  static constexpr char kPullToRefresh[] = "下拉刷新";
  static constexpr char kRefreshing[] = "正在刷新...";

  explicit BaseTableViewController(pf::TableView::Style style = pf::TableView::Style::Plain)
      : pf::TableViewController(style) {}
  explicit BaseTableViewController(std::string nibName) : pf::TableViewController(std::move(nibName)) {}

  // Switches.
  virtual bool enableRefresh() const { return false; }
  virtual bool enableLoadmore() const { return false; }
  virtual bool displayNodataViewIfNeeded() const { return false; }
  virtual bool canLoadMore() const { return true; }

  // Guarded actions: NO while one runs.
  virtual bool refreshData();
  virtual bool loadMore();
  virtual void initService() {}
  // Completions.
  void refreshDataComplete();
  void loadMoreCompleted();
  // Work of the service's that threw is told as its failed calls are: its delegate hears it, as of
  // the call at requestUri when the screen tells its calls apart, with "加载失败" where the screen shows
  // a cause (what was thrown is in the log, not for the learner).
  static void tellFailure(const OpenService& service, const pf::HopFailure& failure,
                          const std::string& requestUri = {});

  bool isRefreshing() const { return isRefreshing_; }
  bool isLoadingMore() const { return isLoadingMore_; }
  const std::shared_ptr<NodataBgView>& nodataBgView() const { return nodataBgView_; }
  pf::TableView::SeparatorStyle backupSepStyle() const { return backupSepStyle_; }
  std::weak_ptr<BaseTableViewControllerdelegate> baseTableViewDelegate;
  // A paged list's hold on its rows' data, near what is shown only; null for a list holding every row.
  std::shared_ptr<PagedRowWindow> rowWindow;

  virtual std::optional<std::string> viewName() const { return "BaseTableViewController"; }

  void viewDidLoad() override;
  // Shows the spinner of a refresh the user did not pull.
  void willBeginRefreshData();
  void willBeginLoadingMore();
  void refreshNodataView(bool hasData);
  void resetNodataViewImageName(const std::string& imageName, const std::optional<std::string>& text);
  bool hasDataInTableViewOfFirstSection();
  // After a load-more appended rows to the data source's only section: the table inserts them, so only
  // the new rows are measured (a reload would measure every row again on each page); any other shape
  // of list is reloaded whole.
  void showAppendedRows();

  void scrollViewDidScroll(pf::ScrollView& scrollView) override;
  void willDisplayCell(pf::TableView& tableView, pf::TableViewCell& cell, const pf::IndexPath& indexPath) override;

  void onError(const pf::ErrorPtr& error, const std::string& requestUri) override;
  virtual bool handleSessionError(const pf::ErrorPtr& error);
  void backToLoginViewController();
  void setNavgationItemTitle(const std::string& title);
  // A self-hiding box on the screen's window; the delegate, if any, hears when it has gone.
  void showErrorInfoWithMessage(const std::string& message, std::weak_ptr<ProgressHUDDelegate> delegate = {});

  static void declareProperties(pf::ClassBuilder<BaseTableViewController>& b);

 protected:
  // Whether the refresh under way is one the learner pulled for, not one the screen started itself.
  bool isPulled() const { return pulled_; }
  // Whether the refresh under way calls the server. Without a link it does not, and the learner is
  // told the network is down. With one, a pull tries the server even when it was found out of reach
  // (an answer ends offline mode); a refresh the screen starts itself keeps off it then, quietly:
  // the sign-in said so.
  bool refreshCallsServer();

 private:
  void initRefreshControl();
  void showRefreshTitle(bool refreshing);
  void initNodataView();
  void initFootView();
  std::shared_ptr<TableFooterView> footer();
  void doRefresh();

  std::shared_ptr<NodataBgView> nodataBgView_;
  pf::TableView::SeparatorStyle backupSepStyle_ = pf::TableView::SeparatorStyle::SingleLine;
  bool isRefreshing_ = false;
  bool isLoadingMore_ = false;
  bool pulled_ = false;
};

}  // namespace app
