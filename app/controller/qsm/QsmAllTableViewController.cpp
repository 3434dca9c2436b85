/*
 * Loads every survey in one call and shows them as rows, opening a survey's description on tap.
 * viewDidLoad starts the first refresh. refreshData hands the list call to WorkHop, whose success
 * and failure handlers both end the refresh with refreshDataComplete. Row taps and status-button
 * taps both go through enterQsmWithRowIndex. When the list is embedded, that method pushes on the
 * parent's navigation controller and checks that the parent is on top.
 */
#include "app/controller/qsm/QsmAllTableViewController.h"

#include "app/controller/qsm/QsmAllTableViewCell.h"
#include "app/controller/qsm/QsmDescViewController.h"
#include "app/model/qsm/QsmSurvey.h"
#include "app/service/qsm/QsmService.h"
#include "app/util/ViewUtil.h"
#include "platform/foundation/WorkHop.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"

namespace app {

QsmAllTableViewController::QsmAllTableViewController() = default;
QsmAllTableViewController::~QsmAllTableViewController() = default;

void QsmAllTableViewController::initService() {
  // When the list is embedded in the module root, the parent becomes the service's delegate so
  // load errors reach it; a list without such a parent serves itself. The parent must be set
  // before this runs.
  auto parent = std::dynamic_pointer_cast<ServiceDelegate>(parentViewController());
  qsmService = std::make_shared<QsmService>(
      parent ? parent : sharedAs<ServiceDelegate>());
}

void QsmAllTableViewController::viewDidLoad() {
  BaseTableViewController::viewDidLoad();
  willBeginRefreshData();
  refreshData();
}

// The service is used by one thread at a time: the answer comes back to the main queue before the
// next refresh may start.
bool QsmAllTableViewController::refreshData() {
  // When the base refuses to start a refresh, no call is made and false goes back to the caller.
  if (!BaseTableViewController::refreshData()) return false;
  // The service pointer is copied into the work, so the call keeps its service even if qsmService
  // is replaced meanwhile.
  pf::WorkHop<QsmAllTableViewController>(sharedAs<QsmAllTableViewController>())
      .run([service = qsmService] { return service->listAllSurveys(); },
           [](QsmAllTableViewController& list, std::optional<QsmService::Surveys> surveys) {
             // An empty answer shows as an empty list, not as a failure.
             list.surveyList = surveys.value_or(QsmService::Surveys{});
             list.tableView()->reloadData();
             list.refreshDataComplete();
           },
           [service = qsmService](QsmAllTableViewController& list, const pf::HopFailure& failure) {
             // A failed load drops the old rows, so the table never shows surveys from before the
             // failure.
             list.surveyList.clear();
             list.tableView()->reloadData();
             tellFailure(*service, failure);
             list.refreshDataComplete();
           });
  return true;
}

long QsmAllTableViewController::numberOfRowsInSection(pf::TableView&, long) {
  return static_cast<long>(surveyList.size());
}

std::shared_ptr<pf::TableViewCell> QsmAllTableViewController::cellForRowAtIndexPath(
    pf::TableView& tableView, const pf::IndexPath& indexPath) {
  auto cell = ViewUtil::cell<QsmAllTableViewCell>(tableView);
  cell->fillWithSurvey(*surveyList.at(indexPath.row), indexPath.row);
  // Held weakly so the cell's button does not keep the list alive; a tap after the list is gone
  // does nothing.
  std::weak_ptr<QsmAllTableViewController> weak =
      sharedAs<QsmAllTableViewController>();
  if (auto button = cell->statusBtn.lock()) {
    button->addTarget(
        weak, "statusBtnClick",
        [weak](pf::Control& sender, unsigned) {
          auto self = weak.lock();
          auto* pressed = dynamic_cast<pf::Button*>(&sender);
          if (self && pressed) self->statusBtnClick(*pressed);
        },
        pf::Control::kTouchUpInside);
  }
  return cell;
}

std::optional<double> QsmAllTableViewController::heightForRowAtIndexPath(pf::TableView&,
                                                                         const pf::IndexPath&) {
  // Row height scales with screen height against a 480-point base: a screen 568 points tall gives
  // 568 / 480 * 70 ≈ 82.8 points.
  return pf::Screen::mainScreen().bounds().height() / 480 * 70;
}

void QsmAllTableViewController::didSelectRowAtIndexPath(pf::TableView& tableView,
                                                        const pf::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  // Negative rows are dropped before the unsigned cast.
  if (indexPath.row >= 0) enterQsmWithRowIndex(static_cast<unsigned>(indexPath.row));
}

void QsmAllTableViewController::statusBtnClick(pf::Button& button) {
  // A negative tag is never taken as a row.
  if (button.tag() >= 0) enterQsmWithRowIndex(static_cast<unsigned>(button.tag()));
}

// Only while the root is on top: a second tap during the push opens nothing more.
void QsmAllTableViewController::enterQsmWithRowIndex(unsigned row) {
  // Rows past the end are ignored, such as a tag left from a longer list after a refresh.
  if (row >= surveyList.size()) return;
  auto parent = parentViewController();
  auto navigation = parent ? parent->navigationController() : navigationController();
  // The screen that must be on top is the parent when the list is embedded, otherwise the list
  // itself.
  const pf::ViewController* host = parent ? parent.get() : this;
  if (!navigation || navigation->topViewController().get() != host) return;
  auto desc = std::dynamic_pointer_cast<QsmDescViewController>(
      ViewUtil::viewControllerFromNibOfClass(QsmDescViewController::kClassName));
  // The description shares the list's survey object and does not get a copy.
  desc->survey = surveyList[row];
  navigation->pushViewController(desc, true);
}

}  // namespace app
