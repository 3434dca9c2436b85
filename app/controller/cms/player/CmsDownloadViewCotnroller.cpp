/*
 * Lists a course's units with download buttons and opens the player for a unit, but only once the
 * course is selected; otherwise a full-screen prompt goes on the key window. Starting a download
 * checks the link, then asks on a cellular network when that prompt is on, then starts through the
 * download service and updates the badge. On appearing, the screen registers itself, or the
 * tab-bar shell inside the detail, as the service's observer, and on leaving clears that only if
 * it is still registered. Download reports refresh the badge and reload the table.
 */
#include "app/controller/cms/player/CmsDownloadViewCotnroller.h"

#include <algorithm>

#include "app/controller/cmn/CmnNaviBtnItem.h"
#include "app/controller/cms/CmsDownloadFailureNotice.h"
#include "app/controller/cms/CmsUnitRows.h"
#include "app/controller/cms/player/CmsDetailDownloadCell.h"
#include "app/controller/cms/player/CmsMainMediaPlayerViewController.h"
#include "app/model/cms/CourseViewInfo.h"
#include "app/model/cms/ScoViewInfo.h"
#include "app/service/cmn/CommonService.h"
#include "app/service/cms/CourseService.h"
#include "app/service/cms/DownloadService.h"
#include "app/util/ViewUtil.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/controls/AlertView.h"
#include "platform/ui/controls/NavigationItem.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/Window.h"

namespace app {

namespace {

// The course module's root tab of the download manager.
constexpr long kCmsDownloadManagerTab = 3;

}  // namespace

// openUnit creates players only through makePlayer. By default it builds a media player holding
// the course and the unit; if makePlayer is empty, nothing opens.
CmsDownloadViewCotnroller::CmsDownloadViewCotnroller()
    : makePlayer([](const std::shared_ptr<CourseViewInfo>& course, const std::shared_ptr<ScoViewInfo>& unit) {
        auto player = std::make_shared<CmsMainMediaPlayerViewController>();
        player->courseViewInfo = course;
        player->scoViewInfo = unit;
        return std::static_pointer_cast<pf::ViewController>(player);
      }) {}

// The prompt lives on the key window, not on this view, so it stays on screen unless it is removed
// here or on disappearing.
CmsDownloadViewCotnroller::~CmsDownloadViewCotnroller() {
  if (unSelectPromptVC) unSelectPromptVC->removeFromSuperview();
}

void CmsDownloadViewCotnroller::viewDidLoad() {
  CmsDetailBaseViewController::viewDidLoad();
  setTitle(std::string(kTitle));
  dServer = DownloadService::instance();
  // Registered directly here; each viewWillAppear then puts observer() in its place.
  dServer->setDownloadDelegete(sharedAs<CmsDownloadViewCotnroller>());
}

std::shared_ptr<DownloadDelegate> CmsDownloadViewCotnroller::observer() {
  // Shown inside the detail, the tab-bar controller takes the reports if it is a DownloadDelegate;
  // otherwise this screen does.
  if (fromViewType == kInsideDetail)
    if (auto shell = std::dynamic_pointer_cast<DownloadDelegate>(tabBarController())) return shell;
  return sharedAs<CmsDownloadViewCotnroller>();
}

void CmsDownloadViewCotnroller::viewWillAppear(bool animated) {
  CmsDetailBaseViewController::viewWillAppear(animated);
  if (dServer) dServer->setDownloadDelegete(observer());
  tableView()->reloadData();
}

void CmsDownloadViewCotnroller::viewWillDisappear(bool animated) {
  CmsDetailBaseViewController::viewWillDisappear(animated);
  if (unSelectPromptVC) unSelectPromptVC->removeFromSuperview();
  // Cleared only while the service still points at this screen's observer, so a registration made
  // by another screen in the meantime is kept.
  if (dServer && dServer->downloadDelegete().lock() == observer()) dServer->setDownloadDelegete({});
}

bool CmsDownloadViewCotnroller::refreshData() {
  const bool answer = CmsDetailBaseViewController::refreshData();
  auto course = courseViewInfo();
  if (course && courseServer)
    if (auto units = courseServer->synScoInfoWithCourseViewInfo(course, course->selected)) course->scoInfoList = *units;
  std::weak_ptr<CmsDownloadViewCotnroller> weak =
      sharedAs<CmsDownloadViewCotnroller>();
  // The reload and refreshDataComplete run 0.2 s later, after refreshData has already returned the
  // base result. The weak capture skips both if the screen is gone by then.
  pf::DispatchQueue::main()->after(0.2, [weak] {
    auto self = weak.lock();
    if (!self) return;
    self->tableView()->reloadData();
    self->refreshDataComplete();
  });
  return answer;
}

long CmsDownloadViewCotnroller::numberOfRowsInSection(pf::TableView&, long) {
  return CmsUnitRows::numberOfRows(courseViewInfo().get());
}

std::shared_ptr<pf::TableViewCell> CmsDownloadViewCotnroller::cellForRowAtIndexPath(pf::TableView& tableView,
                                                                                   const pf::IndexPath& indexPath) {
  auto course = courseViewInfo();
  auto unit = CmsUnitRows::unitAtRow(course.get(), indexPath.row);
  // Rows with no unit, as CmsUnitRows counts them, get the course info cell.
  if (!unit) return CmsUnitRows::infoCell(tableView, course.get());
  auto cell = ViewUtil::cell<CmsDetailDownloadCell>(tableView);
  cell->delegate = sharedAs<CmsDownloadViewCotnroller>();
  cell->setHasSelectedCourse(courseHasSelected);
  cell->setHasBeninDownloading(unit->hasDownload);
  cell->setScoViewInfo(unit);
  return cell;
}

std::optional<double> CmsDownloadViewCotnroller::heightForRowAtIndexPath(pf::TableView&,
                                                                         const pf::IndexPath& indexPath) {
  return CmsUnitRows::heightOfRow(indexPath.row);
}

void CmsDownloadViewCotnroller::didSelectRowAtIndexPath(pf::TableView& tableView, const pf::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  // Deselected first, so the row does not stay highlighted when the prompt shows instead.
  if (!checkCourseHasSelected()) return;
  auto course = courseViewInfo();
  if (auto unit = CmsUnitRows::unitAtRow(course.get(), indexPath.row)) openUnit(unit);
}

bool CmsDownloadViewCotnroller::checkCourseHasSelected() {
  if (courseHasSelected) return true;
  // Any earlier prompt is removed before a new one, so repeated taps do not stack prompts.
  if (unSelectPromptVC) unSelectPromptVC->removeFromSuperview();
  unSelectPromptVC = ViewUtil::view<CmsCourseUnSelectedPromptView>();
  auto window = ViewUtil::getKeyWindow();
  // Without a prompt view or a key window nothing shows, yet the answer is still false.
  if (!unSelectPromptVC || !window) return false;
  const pf::Rect screen = pf::Screen::mainScreen().bounds();
  unSelectPromptVC->setFrame({0, 0, screen.width(), screen.height()});
  window->addSubview(unSelectPromptVC);
  unSelectPromptVC->delegate = sharedAs<CmsDownloadViewCotnroller>();
  unSelectPromptVC->setHideAlert(false);
  return false;
}

void CmsDownloadViewCotnroller::startDownloadSco(const std::shared_ptr<ScoViewInfo>& unit) {
  if (!unit || !checkCourseHasSelected()) return;
  // The checks run in order: selected course, then link up, then cellular. The offline alert has
  // no delegate, so its button only closes it.
  if (!commonServer->linkIsUp()) {
    offlineAlert_ = std::make_shared<pf::AlertView>(std::string("提示"), std::string(kOffline),
                                                    std::weak_ptr<pf::AlertViewDelegate>(), std::string("确定"));
    return offlineAlert_->show();
  }
  if (!commonServer->netIsWifi() && commonServer->g3PromptStatus()) {
    // The unit waits in scoViewInfo for the answer. A second prompt before the first is answered
    // replaces both the unit and the alert.
    scoViewInfo = unit;
    cellularAlert_ = std::make_shared<pf::AlertView>(
        std::nullopt, std::string(kCellularPrompt),
        sharedAs<CmsDownloadViewCotnroller>(), std::string("取消"),
        std::vector<std::string>{"确定"});
    cellularAlert_->show();
    return tableView()->reloadData();
  }
  startUnit(unit);
}

// Both ways of starting (at once, or after the cellular prompt) mark the unit, refresh the badge and
// reload, so the row shows "下载中".
void CmsDownloadViewCotnroller::startUnit(const std::shared_ptr<ScoViewInfo>& unit) {
  if (!unit || !dServer) return;
  // hasDownload takes startDownloadingSco's result rather than being set to true outright.
  unit->hasDownload = dServer->startDownloadingSco(unit);
  refreshBadge();
  tableView()->reloadData();
}

void CmsDownloadViewCotnroller::clickedButtonAtIndex(pf::AlertView& alertView, long buttonIndex) {
  // Alerts other than the cellular prompt, matched by address, go to the base class.
  if (&alertView != cellularAlert_.get()) return CmsDetailBaseViewController::clickedButtonAtIndex(alertView, buttonIndex);
  cellularAlert_.reset();
  // The alert and the waiting unit are released whichever button was pressed. Only index 1, the
  // "确定" button after "取消" at 0, starts the download.
  auto waiting = std::move(scoViewInfo);
  if (buttonIndex == 1) startUnit(waiting);
}

void CmsDownloadViewCotnroller::hasDownloadedSco(const std::shared_ptr<ScoViewInfo>& unit) {
  if (!checkCourseHasSelected()) return;
  openUnit(unit);
}

// A unit no longer in the course's list opens nothing.
void CmsDownloadViewCotnroller::openUnit(const std::shared_ptr<ScoViewInfo>& unit) {
  auto course = courseViewInfo();
  if (!course || !unit) return;
  const auto& units = course->scoInfoList;
  // std::find compares the shared pointers, so only the same unit object in the list matches, not
  // another one with the same id.
  if (std::find(units.begin(), units.end(), unit) == units.end()) return;
  // The player goes on the window's root navigation controller, not on this screen's own.
  auto navigation = std::dynamic_pointer_cast<pf::NavigationController>(ViewUtil::getWindowRootViewController());
  if (!navigation || !makePlayer) return;
  if (auto player = makePlayer(course, unit)) navigation->pushViewController(player, true);
}

void CmsDownloadViewCotnroller::comfirmPrompt() {
  // Confirming the prompt runs the base right-button action only while the course is still
  // unselected; the table reloads either way.
  if (!courseHasSelected) CmsDetailBaseViewController::rightBtnPressed();
  tableView()->reloadData();
}

void CmsDownloadViewCotnroller::rightBtnPressed() {
  auto shell = tabBarController();
  auto navigation = shell ? shell->navigationController() : nullptr;
  // Climbs from the tab-bar shell to its navigation controller and that controller's parent tab
  // bar, then shows the download manager tab. If any link is missing, nothing happens.
  auto root = navigation ? std::dynamic_pointer_cast<pf::TabBarController>(navigation->parentViewController()) : nullptr;
  if (root) root->setSelectedIndex(kCmsDownloadManagerTab);
}

void CmsDownloadViewCotnroller::goback() {
  if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void CmsDownloadViewCotnroller::resetRightBadgeNumber() {
  auto item = std::dynamic_pointer_cast<CmnNaviBtnItem>(navigationItem()->rightBarButtonItem());
  // The badge counts the units the service reports as downloading.
  if (item && dServer) item->setBadgeNumber(static_cast<int>(dServer->downloadingScos().size()));
}

void CmsDownloadViewCotnroller::refreshBadge() {
  // Opened from the manager, the badge is on this screen's own right button; otherwise it is on
  // the shell's.
  if (fromViewType == kFromManager) return resetRightBadgeNumber();
  auto shell = tabBarController();
  auto item = shell ? std::dynamic_pointer_cast<CmnNaviBtnItem>(shell->navigationItem()->rightBarButtonItem()) : nullptr;
  if (item && dServer) item->setBadgeNumber(static_cast<int>(dServer->downloadingScos().size()));
}

void CmsDownloadViewCotnroller::downloadStartedRequest(const HttpRequest::Ptr&, const Unit&) { resetRightBadgeNumber(); }

void CmsDownloadViewCotnroller::downloadFinishedRequest(const HttpRequest::Ptr&, const Unit&) {
  resetRightBadgeNumber();
  tableView()->reloadData();
}

void CmsDownloadViewCotnroller::downloadFailedRequest(const HttpRequest::Ptr& request, const Unit& scoId,
                                                      const pf::ErrorPtr&) {
  resetRightBadgeNumber();
  tableView()->reloadData();
  CmsDownloadFailureNotice::show(*this, scoId, request);
}

void CmsDownloadViewCotnroller::downloadHasBeenRemovedRequest(const HttpRequest::Ptr&, const Unit& scoId, int,
                                                              const pf::ErrorPtr&) {
  resetRightBadgeNumber();
  if (auto course = courseViewInfo())
    for (const auto& unit : course->scoInfoList)
      if (unit && scoId && unit->scoId == scoId) unit->hasDownload = false;
  tableView()->reloadData();
}

}  // namespace app
