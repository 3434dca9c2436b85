/*
 * Runs the paged loads of the Q&A lists. refreshData and loadMore each prepare a copy of
 * currentPage and pass it to load, which asks the subclass's requestData for a request and runs it
 * through pf::WorkHop; back on the screen, the apply step or the failure step calls finishLoad.
 * refreshGeneration_ goes up with every refresh that reaches the server, so a load-more begun
 * under an older generation has its rows dropped. finishLoad reloads the table, ends the matching
 * refresh or load-more state, and shows the footer only while cells are visible.
 */
#include "app/controller/ans/AnsBaseTableViewController.h"

#include "app/controller/cmn/CmnWaitPromptView.h"
#include "app/controller/cmn/ScreenErrors.h"
#include "app/model/cmn/Page.h"
#include "core/util/CommonUtil.h"
#include "platform/foundation/WorkHop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/views/ImageView.h"

namespace app {

namespace {

// Copies only the paging fields, never the rows, so the request works on its own page and
// currentPage is left alone until the apply step replaces it.
std::shared_ptr<Page> ansPageCopy(const Page& page) {
  auto copy = std::make_shared<Page>();
  copy->pageNo = page.pageNo;
  copy->pageSize = page.pageSize;
  copy->autoCount = page.autoCount;
  copy->autoPaging = page.autoPaging;
  copy->total = page.total;
  return copy;
}

}  // namespace

bool AnsBaseTableViewController::enableRefresh() const {
  return CommonUtil::linkIsUp();
}
// Pull and load-more exist only while CommonUtil::linkIsUp answers true; canLoadMore also asks
// isOnline.
bool AnsBaseTableViewController::enableLoadmore() const {
  return CommonUtil::linkIsUp();
}

// No currentPage, no next page or no network each answer false.
bool AnsBaseTableViewController::canLoadMore() const {
  return currentPage && currentPage->hasNextPage() && CommonUtil::isOnline();
}

// The empty request makes load use an empty step, so nothing is applied, but finishLoad still ends
// the load.
AnsBaseTableViewController::Request AnsBaseTableViewController::requestData(int, std::shared_ptr<Page>) {
  return {};
}

void AnsBaseTableViewController::viewDidLoad() {
  BaseTableViewController::viewDidLoad();
  currentPage = std::make_shared<Page>();
  auto background =
      std::make_shared<pf::ImageView>(pf::Image::named("CMN_BASE_bg.png", pf::Screen::mainScreen().scale()));
  tableView()->setBackgroundView(background);
  loadType = kLoadRefresh;
  shouldShowPromptView = true;
  // The prompt is 30 points high on a 320-wide screen and scales with width: 375 wide gives 375 /
  // 320 * 30 ≈ 35.2. It is centred vertically in the view.
  const double height = pf::Screen::mainScreen().bounds().width() / 320 * 30;
  const pf::Rect bounds = view()->bounds();
  promptView = std::make_shared<CmnWaitPromptView>(
      pf::Rect(0, (bounds.height() - height) * 0.5, bounds.width(), height));
  promptView->setPromptStr(kWaitPrompt);
  view()->addSubview(promptView);
}

bool AnsBaseTableViewController::refreshData() {
  if (!BaseTableViewController::refreshData()) return false;
  // A pulled refresh that needs no server call ends at once, without bumping the generation, so a
  // load-more in flight is not made stale.
  if (isPulled() && !refreshCallsServer()) {
    refreshDataComplete();
    return true;
  }
  loadType = kLoadRefresh;
  // Any load-more begun before this line now carries an older generation.
  ++refreshGeneration_;
  if (!currentPage) currentPage = std::make_shared<Page>();
  currentPage->pageNo = 1;
  currentPage->autoCount = true;
  // The wait prompt shows only over an empty table, never over rows already visible.
  if (shouldShowPromptView && !hasVisibleCells() && promptView) promptView->show();
  load(kLoadRefresh, ansPageCopy(*currentPage));
  return true;
}

bool AnsBaseTableViewController::loadMore() {
  if (!BaseTableViewController::loadMore()) return false;
  if (!currentPage || !currentPage->hasNextPage()) {
    loadMoreCompleted();
    return false;
  }
  loadType = kLoadMore;
  auto page = ansPageCopy(*currentPage);
  // Only the page number moves on (2 becomes 3), and autoCount is off so the total is not counted
  // again.
  page->pageNo = currentPage->pageNo + 1;
  page->autoCount = false;
  load(kLoadMore, std::move(page));
  return true;
}

// A request that throws ends the load as a failed call does: the error shown, the rows and paging kept.
void AnsBaseTableViewController::load(int type, std::shared_ptr<Page> page) {
  // Read before page is moved into requestData.
  const bool counted = page->autoCount;
  Request request = requestData(type, std::move(page));
  pf::WorkHop<AnsBaseTableViewController>(sharedAs<AnsBaseTableViewController>())
      .run([request] { return request ? request() : ApplyStep(); },
           [type, generation = refreshGeneration_, counted](AnsBaseTableViewController& list, const ApplyStep& apply) {
             // A refresh began after this load-more: its rows belong to an older list.
             const bool stale = type == kLoadMore && generation != list.refreshGeneration_;
             // Read before apply replaces currentPage, so keepCountedTotal gets this load's
             // counted flag and the total from before it.
             const long long countedBefore = list.currentPage ? list.currentPage->total : 0;
             // Only a load-more can be stale. A load-more begun at generation 3, answered after a
             // refresh bumped it to 4, is dropped but still ends through finishLoad.
             if (apply && !stale) {
               apply();
               if (list.currentPage) list.currentPage->keepCountedTotal(counted, countedBefore);
             }
             list.finishLoad(type);
           },
           [type](AnsBaseTableViewController& list, const pf::HopFailure&) {
             // A failed request shows the load error and leaves rows and paging as they were.
             list.onError(ScreenErrors::failedLoad(), {});
             list.finishLoad(type);
           });
}

void AnsBaseTableViewController::finishLoad(int type) {
  tableView()->reloadData();
  // The wait prompt is hidden only after a refresh, the only load that shows it.
  if (type == kLoadRefresh) {
    refreshDataComplete();
    if (promptView) promptView->hide();
  } else {
    loadMoreCompleted();
  }
  // Shown again when rows come: an empty load must not hide the footer for good.
  if (const auto& footer = tableView()->tableFooterView()) footer->setHidden(!hasVisibleCells());
}

// Counts visible cells, not rows.
bool AnsBaseTableViewController::hasVisibleCells() {
  return !tableView()->visibleCells().empty();
}

}  // namespace app
