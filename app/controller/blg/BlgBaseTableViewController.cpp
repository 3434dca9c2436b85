/*
 * Sends refresh and load-more, once the list base's guards allow them, through one BlgPageLoader,
 * and applies each page to the table. loadPage builds three callbacks that each hold the list
 * weakly. The apply callback shows the rows and updates the row window and table; the done
 * callback marks the refresh or load-more finished; the failed callback reports the error. A
 * subclass supplies the service call through pageFetch and keeps rows through showPage.
 */
#include "app/controller/blg/BlgBaseTableViewController.h"

#include "app/controller/blg/BlgPageLoader.h"
#include "app/controller/cmn/PagedRowWindow.h"
#include "app/controller/cmn/ScreenErrors.h"
#include "app/model/cmn/Page.h"
#include "app/util/ViewUtil.h"
#include "platform/ui/views/TableViewCell.h"

namespace app {

BlgBaseTableViewController::BlgBaseTableViewController(pf::TableView::Style style)
    : BaseTableViewController(style), pageLoader(std::make_shared<BlgPageLoader>()) {}
BlgBaseTableViewController::BlgBaseTableViewController(std::string nibName)
    : BaseTableViewController(std::move(nibName)), pageLoader(std::make_shared<BlgPageLoader>()) {}
BlgBaseTableViewController::~BlgBaseTableViewController() = default;

bool BlgBaseTableViewController::refreshData() {
  // When the base refuses, the refresh returns false and nothing is loaded.
  if (!BaseTableViewController::refreshData()) return false;
  if (refreshCallsServer()) {
    refreshDataOnline();
  } else {
    refreshDataOffline();
  }
  return true;
}

void BlgBaseTableViewController::refreshDataOnline() { loadPage(false); }

// With no server call, the refresh finishes at once and the rows already kept stay.
void BlgBaseTableViewController::refreshDataOffline() { refreshDataComplete(); }

bool BlgBaseTableViewController::loadMore() {
  if (!BaseTableViewController::loadMore()) return false;
  loadPage(true);
  return true;
}

bool BlgBaseTableViewController::canLoadMore() const {
  // A list that loads more follows the loader's answer about a next page; any other list keeps the
  // base's answer.
  return enableLoadmore() ? pageLoader->hasNextPage() : BaseTableViewController::canLoadMore();
}

std::shared_ptr<Page> BlgBaseTableViewController::currentPage() const { return pageLoader->currentPage(); }

// The default keeps no rows.
void BlgBaseTableViewController::showPage(const pf::ArrayPtr&, bool) {}

std::shared_ptr<pf::TableViewCell> BlgBaseTableViewController::reusableCellOf(pf::TableView* table,
                                                                           const std::string& identifier,
                                                                           const std::string& className) {
  // With no table, as for the sizing cells, a new cell is always made. A new cell gets the
  // identifier so the table can reuse it later.
  if (table) {
    if (auto cell = table->dequeueReusableCellWithIdentifier(identifier)) return cell;
  }
  auto cell = ViewUtil::viewOfClass<pf::TableViewCell>(className);
  cell->setReuseIdentifier(identifier);
  return cell;
}

void BlgBaseTableViewController::loadPage(bool more) {
  std::weak_ptr<BlgBaseTableViewController> weak = sharedAs<BlgBaseTableViewController>();
  auto done = [weak, more] {
    auto self = weak.lock();
    if (!self) return;
    if (more) {
      self->loadMoreCompleted();
    } else {
      self->refreshDataComplete();
    }
  };
  auto fetch = pageFetch();
  // A list with no service call still finishes its refresh or load-more at once.
  if (!fetch) return done();
  auto apply = [weak, more](const pf::ArrayPtr& rows) {
    auto self = weak.lock();
    if (!self) return;
    // refreshSucceeded runs only for a refresh, and before its rows are kept.
    if (!more) self->refreshSucceeded();
    self->showPage(rows, more);
    const auto& page = self->pageLoader->currentPage();
    auto& window = self->rowWindow;
    // The row window learns the loader's current page number and size. After a load-more only the
    // appended rows are shown; after a refresh the window restarts and the whole table reloads.
    if (more) {
      if (window) window->appended(page->pageNo, page->pageSize);
      self->showAppendedRows();
    } else {
      if (window) window->restart(page->pageNo, page->pageSize);
      self->tableView()->reloadData();
    }
    if (window) window->follow();
  };
  auto failed = [weak](const pf::HopFailure&) {
    // A failed load shows the failed-load screen error.
    if (auto self = weak.lock()) self->onError(ScreenErrors::failedLoad(), {});
  };
  if (more) {
    pageLoader->loadMore(std::move(fetch), std::move(apply), std::move(done), std::move(failed));
  } else {
    pageLoader->refresh(std::move(fetch), std::move(apply), std::move(done), std::move(failed));
  }
}

}  // namespace app
