/*
 * A base for list screens that subclasses tune through enableRefresh, enableLoadmore and
 * displayNodataViewIfNeeded. After initService, viewDidLoad builds the optional pull-to-refresh
 * control, the empty-list backdrop and the load-more footer, in that order. Subclasses call
 * refreshData or loadMore first, which return false while a run of the same kind is going. They
 * report the end with refreshDataComplete or loadMoreCompleted, which reset the flags and update
 * the control, backdrop and footer. Errors reaching onError go to session handling first and are
 * otherwise shown to the user.
 */
#include "app/controller/cmn/BaseTableViewController.h"

#include "app/controller/cmn/NodataBgView.h"
#include "app/controller/cmn/PagedRowWindow.h"
#include "app/controller/cmn/ScreenErrors.h"
#include "app/controller/cmn/TableFooterView.h"
#include "app/service/cmn/SystemLogRecordSevice.h"
#include "app/util/ViewUtil.h"
#include "core/open/OpenService.h"
#include "platform/foundation/WorkHop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controls/NavigationItem.h"
#include "platform/ui/controls/RefreshControl.h"
#include "platform/ui/views/ActivityIndicatorView.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"

namespace app {

void BaseTableViewController::declareProperties(pf::ClassBuilder<BaseTableViewController>& b) {
  // viewName is exposed as a computed property; a screen with no name gives an empty value.
  b.computed("viewName", "NSString", [](const BaseTableViewController& list) {
    const auto name = list.viewName();
    return name ? pf::Value(*name) : pf::Value();
  });
}

void BaseTableViewController::viewDidLoad() {
  pf::TableViewController::viewDidLoad();
  // initService runs before the refresh control, backdrop and footer are built and before the
  // visit is logged.
  initService();
  initRefreshControl();
  initNodataView();
  // The footer exists only when load-more is on; otherwise footer() returns null and the footer
  // steps are skipped.
  if (enableLoadmore()) initFootView();
  SystemLogRecordSevice::takeALogForViewController(shared_from_this());
}

void BaseTableViewController::initRefreshControl() {
  if (!enableRefresh()) return;
  auto control = std::make_shared<pf::RefreshControl>();
  control->setAttributedTitle(std::string(kPullToRefresh));
  setRefreshControl(control);
  // A value change, which is the user's pull, runs doRefresh.
  control->addTarget(weak_from_this(), "doRefresh", [this](pf::Control&, unsigned) { doRefresh(); },
                     pf::Control::kValueChanged);
}

void BaseTableViewController::doRefresh() {
  showRefreshTitle(true);
  // pulled_ is true only while this refreshData call runs, so a refreshCallsServer made during it
  // can tell a user's pull from a refresh started by code.
  pulled_ = true;
  refreshData();
  pulled_ = false;
}

bool BaseTableViewController::refreshCallsServer() {
  return ScreenErrors::callMayStart(*this, pulled_);
}

void BaseTableViewController::showRefreshTitle(bool refreshing) {
  if (auto control = refreshControl()) control->setAttributedTitle(std::string(refreshing ? kRefreshing : kPullToRefresh));
}

void BaseTableViewController::initNodataView() {
  if (!displayNodataViewIfNeeded()) return;
  nodataBgView_ = ViewUtil::view<NodataBgView>();
  nodataBgView_->setHidden(true);
  view()->addSubview(nodataBgView_);
  // Saved so that refreshNodataView can restore the table's separators once rows appear.
  backupSepStyle_ = tableView()->separatorStyle();
}

void BaseTableViewController::initFootView() {
  auto footer = ViewUtil::viewFromNib(TableFooterView::kClassName, shared_from_this());
  tableView()->setTableFooterView(footer);
}

std::shared_ptr<TableFooterView> BaseTableViewController::footer() {
  return std::dynamic_pointer_cast<TableFooterView>(tableView()->tableFooterView());
}

bool BaseTableViewController::refreshData() {
  // A second refresh is refused while one is running; refreshDataComplete clears the flag.
  if (isRefreshing_) return false;
  isRefreshing_ = true;
  return true;
}

bool BaseTableViewController::loadMore() {
  if (isLoadingMore_) return false;
  // The footer spinner starts before the flag is set, and loadMoreCompleted stops it.
  willBeginLoadingMore();
  isLoadingMore_ = true;
  return true;
}

void BaseTableViewController::refreshDataComplete() {
  isRefreshing_ = false;
  if (refreshControl()) {
    refreshControl()->endRefreshing();
    showRefreshTitle(false);
  }
  // Only section 0 decides whether the list counts as empty.
  const bool hasData = hasDataInTableViewOfFirstSection();
  if (displayNodataViewIfNeeded()) refreshNodataView(hasData);
  if (auto foot = footer(); foot && foot->infoLabel) {
    // The footer's info label shows only when load-more is on, there are rows, and canLoadMore
    // says no more pages remain.
    foot->infoLabel->setHidden(!(enableLoadmore() && hasData && !canLoadMore()));
  }
}

void BaseTableViewController::tellFailure(const OpenService& service, const pf::HopFailure&,
                                          const std::string& requestUri) {
  // The failure detail is not passed on; the listener gets the screen's standard load error
  // together with the request URI.
  if (auto listener = service.delegate()) listener->onError(ScreenErrors::failedLoad(), requestUri);
}

void BaseTableViewController::loadMoreCompleted() {
  if (auto foot = footer()) {
    if (foot->activityIndicator) foot->activityIndicator->stopAnimating();
    if (!canLoadMore() && foot->infoLabel) foot->infoLabel->setHidden(false);
  }
  isLoadingMore_ = false;
}

void BaseTableViewController::willBeginRefreshData() {
  auto control = refreshControl();
  if (!control) return;
  control->beginRefreshing();
  showRefreshTitle(true);
  // Scrolls up by the control's height so the spinner is in view during a refresh started by code.
  tableView()->setContentOffset({0, -control->frame().height()}, true);
}

void BaseTableViewController::willBeginLoadingMore() {
  if (auto foot = footer(); foot && foot->activityIndicator) foot->activityIndicator->startAnimating();
}

void BaseTableViewController::refreshNodataView(bool hasData) {
  if (nodataBgView_) nodataBgView_->setHidden(hasData);
  // With no rows the separators are hidden, so the empty table shows only the backdrop.
  tableView()->setSeparatorStyle(hasData ? backupSepStyle_ : pf::TableView::SeparatorStyle::None);
}

void BaseTableViewController::resetNodataViewImageName(const std::string& imageName,
                                                       const std::optional<std::string>& text) {
  // Does nothing for a list without a backdrop.
  if (!displayNodataViewIfNeeded() || !nodataBgView_) return;
  if (auto image = nodataBgView_->centerImageView.lock())
    image->setImage(pf::Image::named(imageName, pf::Screen::mainScreen().scale()));
  if (auto label = nodataBgView_->centerLabel.lock()) label->setText(text);
}

bool BaseTableViewController::hasDataInTableViewOfFirstSection() {
  auto table = tableView();
  return table->numberOfSections() > 0 && table->numberOfRowsInSection(0) > 0;
}

void BaseTableViewController::showAppendedRows() {
  auto table = tableView();
  auto source = table->dataSource();
  const long shown = table->numberOfRowsInSection(0);
  // Rows are inserted only when both the table and its data source have exactly one section;
  // anything else reloads.
  if (!source || table->numberOfSections() != 1 || source->numberOfSectionsInTableView(*table) != 1)
    return table->reloadData();
  const long now = source->numberOfRowsInSection(*table, 0);
  // A list that shrank cannot be shown by inserts, so it reloads. For example, with 20 rows shown
  // and 35 now, rows 20 to 34 are inserted; with 20 and 20, nothing changes.
  if (now < shown) return table->reloadData();
  std::vector<pf::IndexPath> appended;
  for (long row = shown; row < now; ++row) appended.push_back({0, row});
  if (!appended.empty()) table->insertRowsAtIndexPaths(appended);
}

void BaseTableViewController::scrollViewDidScroll(pf::ScrollView& scrollView) {
  // rowWindow follows every scroll, before the load-more checks.
  if (rowWindow) rowWindow->follow();
  if (isLoadingMore_ || !canLoadMore()) return;
  const double remaining =
      scrollView.contentSize().height - scrollView.frame().height() - scrollView.contentOffset().y;
  const auto& foot = tableView()->tableFooterView();
  const double footerHeight = foot ? foot->frame().height() : 0;
  // remaining is the distance left below the visible area, and load-more starts once the footer is
  // partly in view: content 1000 high, with a 500-high frame and offset 460, leaves 40, which is
  // under a 44-high footer.
  if (remaining > 0 && remaining < footerHeight) loadMore();
}

void BaseTableViewController::willDisplayCell(pf::TableView&, pf::TableViewCell& cell, const pf::IndexPath&) {
  cell.setBackgroundColor(pf::Color::clear());
}

void BaseTableViewController::onError(const pf::ErrorPtr& error, const std::string&) {
  // When session handling takes the error, nothing else is shown; any other error shows its first
  // cause.
  if (handleSessionError(error)) return;
  ScreenErrors::showFirstCause(*this, error);
}

bool BaseTableViewController::handleSessionError(const pf::ErrorPtr& error) {
  // The callback holds a shared pointer, which keeps the list alive until the callback is run or
  // dropped.
  return ScreenErrors::handleSessionError(*this, error, [list = sharedAs<BaseTableViewController>()] {
    list->backToLoginViewController();
  });
}

void BaseTableViewController::backToLoginViewController() {
  ScreenErrors::backToLoginViewController();
}

void BaseTableViewController::setNavgationItemTitle(const std::string& title) {
  navigationItem()->setTitleView(ScreenErrors::navigationTitleLabel(title));
}

void BaseTableViewController::showErrorInfoWithMessage(const std::string& message, std::weak_ptr<ProgressHUDDelegate> delegate) {
  ScreenErrors::showErrorInfoWithMessage(*this, message, std::move(delegate));
}

}  // namespace app
