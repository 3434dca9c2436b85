/*
 * Runs the comment tab's list. viewDidLoad prepares the page state and the discussion service, and
 * each course hand-over after load refreshes, showing the wait view if no rows are visible.
 * refreshData and loadMore both go through fetchPage, which loads off the main thread and hands
 * the answer to showPage. showPage either appends a page or replaces the list, then ends the
 * matching load state. A return from the editor refetches and a return from the detail only
 * redraws. A row tap pushes the detail onto the tab bar's navigation stack when there is one.
 */
#include "app/controller/cms/detail/CmsCommentViewController.h"

#include "app/controller/cmn/CmnWaitPromptView.h"
#include "app/controller/cms/detail/CmsCommentCell.h"
#include "app/controller/cms/detail/CmsDetailNoCommentCell.h"
#include "app/model/cmn/Page.h"
#include "app/model/cms/CourseViewInfo.h"
#include "app/model/cms/Discuss.h"
#include "app/service/cmn/CommonService.h"
#include "app/service/cms/OpenDiscussService.h"
#include "app/util/ViewUtil.h"
#include "platform/foundation/WorkHop.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TabBarController.h"

namespace app {

CmsCommentViewController::CmsCommentViewController() = default;
CmsCommentViewController::~CmsCommentViewController() = default;

void CmsCommentViewController::viewDidLoad() {
  CmsDetailBaseViewController::viewDidLoad();
  currentUser = commonServer->getCurrentUser();
  // Only pageSize is copied from currentPage into each fetch; pageNo and total here change only
  // when an answer is applied.
  currentPage = std::make_shared<Page>();
  currentPage->pageNo = 1;
  currentPage->autoCount = true;
  discussServer = std::make_shared<OpenDiscussService>(sharedAs<ServiceDelegate>());
}

void CmsCommentViewController::setCourseViewInfo(std::shared_ptr<CourseViewInfo> info) {
  CmsDetailBaseViewController::setCourseViewInfo(std::move(info));
  // Before the view loads, the info is only stored and no fetch starts.
  if (!isViewLoaded()) return;
  // The wait view shows only over an empty list, so a course change over existing rows refreshes
  // without covering them.
  if (courseViewInfo() && courseViewInfo()->openDsc && tableView()->visibleCells().empty()) waitView->show();
  refreshData();
}

bool CmsCommentViewController::canLoadMore() const { return currentPage && currentPage->hasNextPage(); }

bool CmsCommentViewController::refreshData() {
  // Returns false without fetching for a course without discussion, or before viewDidLoad has made
  // the service.
  if (!courseViewInfo() || !courseViewInfo()->openDsc || !discussServer) return false;
  loadType = 0;
  // A new generation makes any fetch still in flight, whether refresh or load-more, drop its
  // answer.
  ++generation_;
  // The superseded load-more is ended here, since its own answer will never arrive to end it.
  if (isLoadingMore()) loadMoreCompleted();
  fetchPage(1, false);
  return true;
}

bool CmsCommentViewController::loadMore() {
  if (!canLoadMore() || !courseViewInfo() || !courseViewInfo()->openDsc) return false;
  // The base's loadMore decides whether a load-more may start. Only then is the next page
  // requested, for example page 3 after two are loaded.
  if (!BaseTableViewController::loadMore()) return false;
  loadType = 1;
  fetchPage(currentPage->pageNo + 1, true);
  return true;
}

// Each call works on its own page; currentPage takes the answer's number and total only on success.
void CmsCommentViewController::fetchPage(std::uint32_t pageNo, bool append) {
  // Each call gets a fresh Page, so concurrent fetches never share one object.
  auto page = std::make_shared<Page>();
  page->pageNo = pageNo;
  page->pageSize = currentPage->pageSize;
  page->autoCount = true;
  pf::WorkHop<CmsCommentViewController>(
      sharedAs<CmsCommentViewController>(),
      [generation = generation_](const CmsCommentViewController& tab) { return generation == tab.generation_; })
      .run([service = discussServer, page, courseId = courseViewInfo()->id] { return service->loadDiscuss(page, courseId); },
           [pageNo, append](CmsCommentViewController& tab, const std::shared_ptr<Page>& answer) {
             tab.showPage(answer, pageNo, append);
           },
           [service = discussServer, pageNo, append](CmsCommentViewController& tab, const pf::HopFailure& failure) {
             tellFailure(*service, failure, OpenDiscussService::kLoadDiscussPath);
             tab.showPage(nullptr, pageNo, append);
           });
}

void CmsCommentViewController::showPage(const std::shared_ptr<Page>& answer, std::uint32_t pageNo, bool append) {
  std::vector<std::shared_ptr<Discuss>> rows;
  // Rows that are not Discuss objects are skipped.
  if (answer && answer->rows)
    for (const auto& row : *answer->rows)
      if (auto discuss = row.objectAs<Discuss>()) rows.push_back(discuss);
  if (append) {
    // A failed load-more adds nothing and keeps pageNo and total, so the next load-more asks for
    // the same page again.
    if (answer) {
      comments.insert(comments.end(), rows.begin(), rows.end());
      currentPage->pageNo = pageNo;
      currentPage->total = answer->total;
    }
    tableView()->reloadData();
    loadMoreCompleted();
    return;
  }
  // A refresh replaces the list; on failure it empties it, and total becomes 0.
  comments = std::move(rows);
  currentPage->pageNo = 1;
  currentPage->total = answer ? answer->total : 0;
  waitView->hide();
  tableView()->reloadData();
  // Scrolling is off while only the no-comment row shows.
  tableView()->setScrollEnabled(!comments.empty());
  refreshDataComplete();
}

void CmsCommentViewController::rightBtnPressed() {
  auto editor = std::dynamic_pointer_cast<CmsCommentReplyViewController>(
      ViewUtil::viewControllerFromNibOfClass(CmsCommentReplyViewController::kClassName));
  auto shell = tabBarController();
  // The tab bar's navigation controller puts the editor over the whole tabbed screen; the tab's
  // own controller is the fallback.
  auto navigation = shell ? shell->navigationController() : navigationController();
  if (!editor || !navigation) return;
  editor->viewType = CmsCommentReplyViewController::kViewTypeComment;
  editor->courseViewInfo = courseViewInfo();
  editor->commentDelegate = sharedAs<CmsCommentViewController>();
  navigation->pushViewController(editor, false);
}

// Every return from the editor reloads page 1, so a new comment appears wherever the server places
// it.
void CmsCommentViewController::afterDistributeCommtent(const std::shared_ptr<Discuss>&) { refreshData(); }

// Returning from the detail only redraws the rows; nothing is fetched.
void CmsCommentViewController::afterReplying() { tableView()->reloadData(); }

long CmsCommentViewController::numberOfRowsInSection(pf::TableView&, long) {
  if (!comments.empty()) return static_cast<long>(comments.size());
  // An empty list has no rows while the wait view shows, and otherwise one no-comment row.
  return waitView && !waitView->isHidden() ? 0 : 1;
}

std::shared_ptr<pf::TableViewCell> CmsCommentViewController::cellForRowAtIndexPath(pf::TableView& tableView,
                                                                                  const pf::IndexPath& indexPath) {
  if (comments.empty()) return ViewUtil::tableViewCellWithClass(CmsDetailNoCommentCell::kClassName, tableView);
  auto cell =
      ViewUtil::cell<CmsCommentCell>(tableView);
  if (cell) cell->fillWithDiscuss(*comments.at(static_cast<size_t>(indexPath.row)), true);
  return cell;
}

std::optional<double> CmsCommentViewController::heightForRowAtIndexPath(pf::TableView&, const pf::IndexPath& indexPath) {
  // The no-comment row scales with screen height: 460 on a 480-high screen, about 544.7 on a
  // 568-high one.
  if (comments.empty()) return 460 * pf::Screen::mainScreen().bounds().height() / 480;
  return CmsCommentCell::rowHeightForContent(comments.at(static_cast<size_t>(indexPath.row))->content);
}

void CmsCommentViewController::didSelectRowAtIndexPath(pf::TableView& tableView, const pf::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  // A tap on the no-comment row falls outside comments and opens nothing.
  if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= comments.size()) return;
  auto shell = tabBarController();
  auto navigation = shell ? shell->navigationController() : navigationController();
  if (!navigation) return;
  auto detail = std::make_shared<CmsCommentDetailViewController>();
  detail->setTitle(std::string(CmsCommentDetailViewController::kTitle));
  detail->setComment(comments[static_cast<size_t>(indexPath.row)]);
  detail->setCourseViewInfo(courseViewInfo());
  // The tab, held weakly, hears afterReplying when the detail sends it, and then redraws its rows.
  detail->detailDelegate = sharedAs<CmsCommentViewController>();
  navigation->pushViewController(detail, true);
}

}  // namespace app
