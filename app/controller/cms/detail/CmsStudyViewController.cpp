/*
 * The study tab lists the course's units and opens the player for a tapped unit. refreshData
 * fetches the unit list off the main thread through a WorkHop and writes it back into the shared
 * course before a delayed reload. Rows are laid out through CmsUnitRows, with a full row for a
 * selected course and a name-only row otherwise. Tapping a course that is not selected shows a
 * prompt on the key window; the prompt is removed when the tab disappears or is destroyed.
 */
#include "app/controller/cms/detail/CmsStudyViewController.h"

#include "app/controller/cms/CmsUnitRows.h"
#include "app/controller/cms/detail/CmsStudySelCosCell.h"
#include "app/controller/cms/detail/CmsStudyUnSelCell.h"
#include "app/controller/cms/player/CmsMainMediaPlayerViewController.h"
#include "app/model/cms/CourseViewInfo.h"
#include "app/model/cms/ScoDownloadInfo.h"
#include "app/service/cms/CourseService.h"
#include "app/service/cms/DownloadService.h"
#include "app/util/ViewUtil.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/WorkHop.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/controls/BarButtonItem.h"
#include "platform/ui/controls/NavigationItem.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/Window.h"

namespace app {

CmsStudyViewController::CmsStudyViewController()
    : makePlayer([](const std::shared_ptr<CourseViewInfo>& course, const std::shared_ptr<ScoViewInfo>& unit) {
        auto player = std::make_shared<CmsMainMediaPlayerViewController>();
        player->courseViewInfo = course;
        player->scoViewInfo = unit;
        return std::static_pointer_cast<pf::ViewController>(player);
      }) {}

CmsStudyViewController::~CmsStudyViewController() {
  if (unSelectPromptVC) unSelectPromptVC->removeFromSuperview();
}

void CmsStudyViewController::viewDidLoad() {
  CmsDetailBaseViewController::viewDidLoad();
  // Download records come from the shared download service and mark which units are downloaded.
  downloadServer = DownloadService::instance();
}

void CmsStudyViewController::viewWillAppear(bool animated) {
  CmsDetailBaseViewController::viewWillAppear(animated);
  // Each appearance redraws the rows from the course as it is now.
  tableView()->reloadData();
}

// The prompt lives on the key window: it leaves with the tab rather than staying there hidden.
void CmsStudyViewController::viewWillDisappear(bool animated) {
  CmsDetailBaseViewController::viewWillDisappear(animated);
  if (unSelectPromptVC) {
    unSelectPromptVC->setHidden(true);
    unSelectPromptVC->removeFromSuperview();
  }
}

bool CmsStudyViewController::refreshData() {
  // The base decides whether a refresh may start; if it refuses, false is passed up and nothing is
  // requested.
  if (!CmsDetailBaseViewController::refreshData()) return false;
  auto course = courseViewInfo();
  pf::WorkHop<CmsStudyViewController>(sharedAs<CmsStudyViewController>())
      .run([service = courseServer, course,
            selected = courseHasSelected] { return service->synScoInfoWithCourseViewInfo(course, selected); },
           [course](CmsStudyViewController& tab, const std::optional<CourseService::ScoViews>& units) {
             // A missing result leaves the old unit list in place. refreshDataComplete runs on
             // both success and failure.
             if (course && units) course->scoInfoList = *units;
             if (course && !course->scoInfoList.empty()) tab.reloadSoon();
             tab.refreshDataComplete();
           },
           [service = courseServer](CmsStudyViewController& tab, const pf::HopFailure& failure) {
             tellFailure(*service, failure);
             tab.refreshDataComplete();
           });
  return true;
}

void CmsStudyViewController::reloadSoon() {
  std::weak_ptr<CmsStudyViewController> weak = sharedAs<CmsStudyViewController>();
  // The reload runs 0.2 seconds later on the main queue, and only if the tab still exists.
  pf::DispatchQueue::main()->after(0.2, [weak] {
    if (auto later = weak.lock()) later->tableView()->reloadData();
  });
}

long CmsStudyViewController::numberOfRowsInSection(pf::TableView&, long) {
  // CmsUnitRows decides the row count and which rows hold units and which hold the course info.
  return CmsUnitRows::numberOfRows(courseViewInfo().get());
}

std::shared_ptr<pf::TableViewCell> CmsStudyViewController::cellForRowAtIndexPath(pf::TableView& tableView,
                                                                                const pf::IndexPath& indexPath) {
  auto course = courseViewInfo();
  auto unit = CmsUnitRows::unitAtRow(course.get(), indexPath.row);
  // A row without a unit gets the course info cell.
  if (!unit) return CmsUnitRows::infoCell(tableView, course.get());
  if (!courseHasSelected) {
    auto cell = ViewUtil::cell<CmsStudyUnSelCell>(tableView);
    if (auto name = cell ? cell->sectionName.lock() : nullptr) name->setText(unit->scoName.value_or(""));
    return cell;
  }
  auto cell = ViewUtil::cell<CmsStudySelCosCell>(tableView);
  // Progress is set before completion, and completion before the cell type, because setCellType
  // picks the icon from the stored completion.
  cell->setProgress(CmsStudySelCosCell::progressOfUnit(*unit, course->courseStandard));
  cell->setStudyComplete(unit->studyComplete);
  cell->setCellType(course->courseStandard);
  // A unit with no download record counts as not downloaded.
  auto record = downloadServer ? downloadServer->sdiWithScoId(unit->scoId) : nullptr;
  cell->setHasDownloaded(record && record->hasDownloaded);
  if (auto name = cell->scoNameLabel.lock()) name->setText(unit->scoName.value_or(""));
  // Every row in this tab starts with the check mark hidden.
  cell->setCheckSymbolHidden(true);
  return cell;
}

std::optional<double> CmsStudyViewController::heightForRowAtIndexPath(pf::TableView&, const pf::IndexPath& indexPath) {
  return CmsUnitRows::heightOfRow(indexPath.row);
}

void CmsStudyViewController::didSelectRowAtIndexPath(pf::TableView& tableView, const pf::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  auto course = courseViewInfo();
  if (!course) return;
  if (!courseHasSelected) {
    showPrompt();
    return;
  }
  auto unit = CmsUnitRows::unitAtRow(course.get(), indexPath.row);
  if (!unit) return;
  // The player is pushed onto the window's root navigation controller; nothing opens if the root
  // is not one or there is no factory.
  auto navigation = std::dynamic_pointer_cast<pf::NavigationController>(ViewUtil::getWindowRootViewController());
  if (!navigation || !makePlayer) return;
  auto player = makePlayer(course, unit);
  if (player) navigation->pushViewController(player, true);
}

void CmsStudyViewController::showPrompt() {
  // Any earlier prompt is removed first, so only one is ever on the window.
  if (unSelectPromptVC) unSelectPromptVC->removeFromSuperview();
  unSelectPromptVC = ViewUtil::view<CmsCourseUnSelectedPromptView>();
  auto window = ViewUtil::getKeyWindow();
  if (!unSelectPromptVC || !window) return;
  const pf::Rect screen = pf::Screen::mainScreen().bounds();
  unSelectPromptVC->setFrame({0, 0, screen.width(), screen.height()});
  if (auto shell = tabBarController()) {
    auto right = shell->navigationItem()->rightBarButtonItem();
    // The prompt points at the shell's right bar item's view, or at nothing when there is no item.
    unSelectPromptVC->srcRectView = right ? right->customView() : nullptr;
  }
  window->addSubview(unSelectPromptVC);
  unSelectPromptVC->setHideAlert(true);
  // The prompt's delegate is this tab, as a CmsDetailBaseViewController.
  unSelectPromptVC->delegate = sharedAs<CmsDetailBaseViewController>();
}

}  // namespace app
