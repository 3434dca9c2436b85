/*
 * Shows every exam of the learner, loaded by one list call per refresh. viewDidLoad starts the
 * first refresh. refreshData passes three functions to WorkHop: the first makes the call, the
 * second applies a returned list, and the third handles a thrown failure; the second and third
 * both end the refresh. Rows are built from examList using reused or freshly loaded cells. A tap
 * pushes the exam's description screen.
 */
#include "app/controller/ems/EmsAllTableViewController.h"

#include "app/controller/ems/EmsAllTableViewCell.h"
#include "app/controller/ems/EmsDescViewController.h"
#include "app/model/ems/EmsExam.h"
#include "app/service/ems/ExamService.h"
#include "app/util/ViewUtil.h"
#include "platform/foundation/WorkHop.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controllers/NavigationController.h"

namespace app {

EmsAllTableViewController::EmsAllTableViewController() = default;
EmsAllTableViewController::~EmsAllTableViewController() = default;

void EmsAllTableViewController::initService() {
  // The controller itself is the service's delegate.
  examService = std::make_shared<ExamService>(sharedAs<ServiceDelegate>());
}

void EmsAllTableViewController::viewDidLoad() {
  BaseTableViewController::viewDidLoad();
  willBeginRefreshData();
  refreshData();
}

// The service is used by one thread at a time: the answer comes back to the main queue before the
// next refresh may start.
bool EmsAllTableViewController::refreshData() {
  // If the base refuses the refresh, nothing is requested and the caller gets false.
  if (!BaseTableViewController::refreshData()) return false;
  // A pull that should not reach the server ends at once with the rows unchanged.
  if (isPulled() && !refreshCallsServer()) {
    refreshDataComplete();
    return true;
  }
  // The call captures only the service, so the work function never touches the controller. The
  // controller is handed back to the answer and failure functions.
  pf::WorkHop<EmsAllTableViewController>(sharedAs<EmsAllTableViewController>())
      .run([service = examService] { return service->listAllExams(); },
           [](EmsAllTableViewController& list, std::optional<std::vector<std::shared_ptr<EmsExam>>> exams) {
             // A failed call keeps the rows shown.
             if (exams) list.examList = std::move(*exams);
             // The table is reloaded even when the call returned nothing, so the refresh always
             // ends on what examList holds.
             list.tableView()->reloadData();
             list.refreshDataComplete();
           },
           [service = examService](EmsAllTableViewController& list, const pf::HopFailure& failure) {
             // A thrown failure empties the list, unlike a call that returns nothing. The table is
             // reloaded before the failure is reported through the service.
             list.examList.clear();
             list.tableView()->reloadData();
             tellFailure(*service, failure);
             list.refreshDataComplete();
           });
  return true;
}

long EmsAllTableViewController::numberOfRowsInSection(pf::TableView&, long) {
  // Each exam is one row.
  return static_cast<long>(examList.size());
}

std::shared_ptr<pf::TableViewCell> EmsAllTableViewController::cellForRowAtIndexPath(pf::TableView& tableView,
                                                                                     const pf::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<EmsAllTableViewCell>(
      tableView.dequeueReusableCellWithIdentifier(EmsAllTableViewCell::kReuseIdentifier));
  if (!cell) {
    cell = ViewUtil::view<EmsAllTableViewCell>();
    cell->setReuseIdentifier(EmsAllTableViewCell::kReuseIdentifier);
  }
  // at() checks the index; rows come from numberOfRowsInSection, so they stay within examList.
  cell->fillWithExam(*examList.at(indexPath.row));
  return cell;
}

std::optional<double> EmsAllTableViewController::heightForRowAtIndexPath(pf::TableView&, const pf::IndexPath&) {
  // The height scales with screen height: 76 points on a 480-high screen, and 568 / 480 × 76 ≈
  // 89.9 on a 568-high one.
  return pf::Screen::mainScreen().bounds().height() / 480 * 76;
}

void EmsAllTableViewController::didSelectRowAtIndexPath(pf::TableView& tableView, const pf::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  // An index outside the list opens nothing.
  if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= examList.size()) return;
  auto parent = parentViewController();
  // The parent's navigation controller is preferred, so the list embedded in the module root
  // pushes onto the root's stack.
  auto navigation = parent ? parent->navigationController() : navigationController();
  if (!navigation) return;
  auto desc = std::dynamic_pointer_cast<EmsDescViewController>(
      ViewUtil::viewControllerFromNibOfClass(EmsDescViewController::kClassName));
  // The description receives the same exam object, so the status it recomputes also reaches this
  // list's row.
  desc->exam = examList[indexPath.row];
  navigation->pushViewController(desc, true);
}

}  // namespace app
