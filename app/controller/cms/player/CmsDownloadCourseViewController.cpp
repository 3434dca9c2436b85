/*
 * Runs the download manager: one table that shows, by downType_, the units still downloading, the
 * courses with downloaded units, or one course's head row with its downloaded units and a row
 * leading to the rest. setDownType rebuilds editableItems from DownloadService, wrapping each
 * record in a SelectedObject whose selected flag is the edit-mode mark, and the delete bar counts
 * these marks while it stands in for the tab bar. While shown, the controller observes the
 * download service and answers its callbacks by merging reloads into one posted turn of the main
 * run loop through onNextTurn. The offline, cellular and delete alerts share pendingAlert_ and are
 * told apart by tag.
 */
#include "app/controller/cms/player/CmsDownloadCourseViewController.h"

#include <algorithm>

#include "app/controller/cmn/CmnNaviBtnItem.h"
#include "app/controller/cms/CmsDownloadFailureNotice.h"
#include "app/controller/cms/detail/CmsBaseInfoCell.h"
#include "app/controller/cms/detail/CmsStudySelCosCell.h"
#include "app/controller/cms/player/CmsCosDownloadedCell.h"
#include "app/controller/cms/player/CmsDownloadDeleteBar.h"
#include "app/controller/cms/player/CmsDownloadSwitchBar.h"
#include "app/controller/cms/player/CmsDownloadViewCotnroller.h"
#include "app/controller/cms/player/CmsDownloadingCell.h"
#include "app/controller/cms/player/CmsMainMediaPlayerViewController.h"
#include "app/controller/cms/player/CmsScoDownloadedCell.h"
#include "app/model/cmn/SelectedObject.h"
#include "app/model/cms/CourseDownloadInfo.h"
#include "app/model/cms/CourseInfo.h"
#include "app/model/cms/CourseSco.h"
#include "app/model/cms/CourseStudyRecord.h"
#include "app/model/cms/CourseViewInfo.h"
#include "app/model/cms/ScoDownloadInfo.h"
#include "app/model/cms/ScoStudyRecord.h"
#include "app/model/cms/ScoViewInfo.h"
#include "app/service/cmn/CommonService.h"
#include "app/service/cms/CourseService.h"
#include "app/service/cms/DownloadService.h"
#include "app/util/ViewUtil.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/net/Url.h"
#include "platform/ui/application/Application.h"
#include "platform/ui/application/Device.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/NavigationItem.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/TableViewCell.h"
#include "platform/ui/views/Window.h"
#include "ui/webimage/ImageViewWebCache.h"

namespace app {

namespace {

double cmsManagerRowScale() {
  const bool tablet = pf::Device::currentDevice().userInterfaceIdiom() == pf::Device::Idiom::Pad;
  // Rows grow with screen height only on a tablet: a 1024-high screen gives 80 × 1024/480 ≈ 170.7
  // for a list row, while a phone keeps scale 1.
  return tablet ? pf::Screen::mainScreen().bounds().height() / 480 : 1;
}

template <typename T>
std::shared_ptr<T> cmsManagerValue(const std::shared_ptr<SelectedObject>& item) {
  // Null when the item is missing or holds another type, so callers test the result rather than
  // the row mode.
  return item ? std::dynamic_pointer_cast<T>(item->value.object()) : nullptr;
}

// The course's head row: what the course says and how far the learner has come.
CourseViewInfo cmsManagerCourseShown(const CourseDownloadInfo& selected) {
  // Dereferences courseInfo, so callers check it first.
  const auto& course = *selected.courseInfo;
  CourseViewInfo shown;
  shown.courseTitle = course.courseTitle;
  shown.coverPath = course.coverPath;
  shown.categoryName = course.categoryName;
  shown.teacher = course.teacher;
  shown.coursePeriod = course.coursePeriod;
  shown.score = course.score;
  shown.stepToGetScore = course.stepToGetScore;
  if (const auto& record = selected.studyRecord) {
    shown.courseStudyType = record->courseStudyType;
    shown.studyRate = record->studyRate;
    // A nonzero study rate is what marks the course as selected here, and that decides whether the
    // progress label replaces the graduate condition.
    shown.selected = record->studyRate != 0;
  }
  return shown;
}

// A unit's row: the unit with the learner's record of it, when there is one.
ScoViewInfo cmsManagerUnitShown(const CourseSco& sco, const std::shared_ptr<ScoStudyRecord>& record) {
  ScoViewInfo unit;
  unit.scoId = sco.scoId;
  unit.scoName = sco.scoName;
  unit.minStudyTime = sco.minStudyTime;
  // Without a record, the unit keeps ScoViewInfo's own defaults for position, completion, time and
  // rate.
  if (record) {
    unit.currentPosition = record->currentPosition;
    unit.studyComplete = record->studyComplete;
    unit.totalTime = record->totalTime;
    unit.studyRate = record->studyRate;
  }
  return unit;
}

}  // namespace

CmsDownloadCourseViewController::CmsDownloadCourseViewController() = default;
CmsDownloadCourseViewController::CmsDownloadCourseViewController(std::string nibName)
    : BaseViewController(std::move(nibName)) {}
CmsDownloadCourseViewController::~CmsDownloadCourseViewController() {
  // The delete bar lives in the tab root's view, not this one, so it has to be taken out
  // explicitly.
  if (deleteBar) deleteBar->removeFromSuperview();
}

void CmsDownloadCourseViewController::initService() {
  // Both services report back to this controller as their ServiceDelegate.
  auto self = sharedAs<ServiceDelegate>();
  courseServer = std::make_shared<CourseService>(self);
  commonServer = std::make_shared<CommonService>(self);
}

void CmsDownloadCourseViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  auto self = sharedAs<CmsDownloadCourseViewController>();
  setNavgationItemTitle(kTitle);
  setShowBackBtn(false);
  // The button's action holds the controller weakly, because a strong capture would make the
  // controller own itself through navBtnItem.
  std::weak_ptr<CmsDownloadCourseViewController> weak = self;
  navBtnItem = std::make_shared<CmnNaviBtnItem>(std::string("CMN_BASE_btn_n.png"), std::string("CMN_BASE_btn_p.png"),
                                                std::string("CMS_WCOM_navi_write_n.png"), std::string("编辑"), weak,
                                                [weak] {
                                                  if (auto manager = weak.lock()) manager->edit();
                                                });
  navBtnItem->setIconHidden(true);
  navigationItem()->setRightBarButtonItem(navBtnItem);
  dServer = DownloadService::instance();
  dServer->setDownloadDelegete(self);

  downloadSwitchBar = ViewUtil::view<CmsDownloadSwitchBar>();
  downloadSwitchBar->delegete = self;
  view()->addSubview(downloadSwitchBar);
  deleteBar = ViewUtil::view<CmsDownloadDeleteBar>();
  // The select-all title is set in code, and the bar starts hidden until edit mode.
  if (auto selectAll = deleteBar->selectAllBtn.lock()) selectAll->setTitle(std::string("全选"), pf::Control::kNormal);
  deleteBar->delegete = self;
  deleteBar->setHidden(true);
  placeDeleteBar();
  if (auto table = downloadContentView.lock()) ViewUtil::configForTableView(*table, self);
  // The manager opens on the downloading list.
  setDownType(kDownloading);
}

// Over the tab bar: at the bottom of the tab root's view, which may start below the status bar.
void CmsDownloadCourseViewController::placeDeleteBar() {
  auto root = tabRoot();
  if (!deleteBar || !root) return;
  const double width = pf::Screen::mainScreen().bounds().width() / 320 * 320;
  deleteBar->setFrame(pf::Rect(0, root->view()->bounds().height() - kDeleteBarHeight, width, kDeleteBarHeight));
  // The bar is added once; later calls only reframe it, since it is already the root view's child.
  if (deleteBar->superview() != root->view()) root->view()->addSubview(deleteBar);
}

std::shared_ptr<pf::ViewController> CmsDownloadCourseViewController::tabRoot() const {
  // Null when the controller has no navigation controller or that has no parent; placeDeleteBar
  // then does nothing, and setIsOnEditing leaves the tab bar alone.
  auto navigation = navigationController();
  return navigation ? navigation->parentViewController() : nullptr;
}

// The course download tab takes the observer while it shows; it comes back here.
void CmsDownloadCourseViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  dServer->setDownloadDelegete(sharedAs<CmsDownloadCourseViewController>());
  placeDeleteBar();
  // Rebuilds the current list from the service, which also clears any marks left from before.
  setDownType(downType_);
  refreshCounts();
  checkShouldPromptNoDownloadInfos();
}

void CmsDownloadCourseViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  // Leaving edit mode on the way out restores the tab bar and hides the delete bar, which both sit
  // outside this view.
  if (isOnEditing_) setIsOnEditing(false);
}

// Collects the records behind a row mode: downloading unit records, downloaded course records, or
// the selected course's downloaded units. Any other mode, or the units view without a course,
// yields an empty list.
std::vector<pf::ObjectPtr> CmsDownloadCourseViewController::listOfView(int type) {
  std::vector<pf::ObjectPtr> list;
  if (type == kDownloading) {
    for (const auto& record : dServer->downloadingScos()) list.push_back(record);
  } else if (type == kDownloadedCourses) {
    for (const auto& course : dServer->downloadedCourses()) list.push_back(course);
  } else if (type == kDownloadedUnits && selectedCourseInfo && selectedCourseInfo->courseInfo) {
    // A course the service has no unit list for gives no rows.
    for (const auto& unit : dServer->downloadedScosOfCourse(selectedCourseInfo->courseInfo->id).value_or(
             std::vector<std::shared_ptr<CourseSco>>{}))
      list.push_back(unit);
  }
  return list;
}

void CmsDownloadCourseViewController::setDownType(int type) {
  // Any other value is ignored, leaving the current mode and items as they are.
  if (type != kDownloading && type != kDownloadedCourses && type != kDownloadedUnits) return;
  downType_ = type;
  Items items;
  // Each record is wrapped afresh, so a mode change clears every mark, and the delete count is
  // zeroed to match.
  for (const auto& value : listOfView(type)) items.push_back(std::make_shared<SelectedObject>(pf::Value(value)));
  editableItems = std::move(items);
  reloadTable();
  checkShouldPromptNoDownloadInfos();
  if (deleteBar) deleteBar->setDeleteCount(0);
  showItemCount();
}

void CmsDownloadCourseViewController::showItemCount() {
  const int count = editableItems ? static_cast<int>(editableItems->size()) : 0;
  if (deleteBar) {
    deleteBar->totalCount = count;
    // Clamping keeps the count within the new total: 5 marked over a list now 3 long shows 3.
    deleteBar->setDeleteCount(std::clamp(deleteBar->deleteCount(), 0, count));
  }
  // The edit button hides on an empty list, and edit mode ends along with it.
  if (navBtnItem && navBtnItem->customView()) navBtnItem->customView()->setHidden(count == 0);
  if (isOnEditing_ && count == 0) setIsOnEditing(false);
}

void CmsDownloadCourseViewController::reloadTable() {
  if (auto table = downloadContentView.lock()) table->reloadData();
}

void CmsDownloadCourseViewController::reloadTableSoon() {
  // Any number of reload requests before the next turn of the loop become one reload.
  onNextTurn(&CmsDownloadCourseViewController::reloadPending_, &CmsDownloadCourseViewController::reloadTable);
}

// pending is a flag member chosen per task, so different tasks merge separately. A second call
// with the same flag before the posted block runs adds nothing.
void CmsDownloadCourseViewController::onNextTurn(bool CmsDownloadCourseViewController::*pending, Step step) {
  if (this->*pending) return;
  this->*pending = true;
  std::weak_ptr<CmsDownloadCourseViewController> weak =
      sharedAs<CmsDownloadCourseViewController>();
  // The block holds the controller weakly and does nothing if it is gone. The flag is cleared
  // before the step runs, so the step may schedule itself again.
  pf::RunLoop::main()->post([weak, pending, step] {
    auto self = weak.lock();
    if (!self) return;
    (*self).*pending = false;
    ((*self).*step)();
  });
}

void CmsDownloadCourseViewController::refreshCounts() {
  if (downloadSwitchBar)
    downloadSwitchBar->setCounts(static_cast<int>(dServer->downloadingCount()), dServer->downloadedCount());
}

void CmsDownloadCourseViewController::checkShouldPromptNoDownloadInfos() {
  auto prompt = noDownloadInfoPromptView.lock();
  // A null list counts as empty.
  const bool empty = !editableItems || editableItems->empty();
  if (!empty) {
    if (prompt) prompt->setHidden(true);
    return;
  }
  // An emptied course returns to the course list, out of edit mode.
  if (downType_ == kDownloadedUnits) {
    dServer->getDownloadedCourses();
    selectedCourseInfo.reset();
    if (isOnEditing_) setIsOnEditing(false);
    // After the switch, downType_ is the course list, so the check that setDownType runs again
    // cannot come back here; if the course list is also empty, its prompt shows.
    return setDownType(kDownloadedCourses);
  }
  if (!prompt) return;
  const pf::Rect screen = pf::Screen::mainScreen().bounds();
  const double statusBar = pf::Application::sharedApplication().statusBarFrame().height();
  pf::Rect frame = prompt->frame();
  // The height leaves out 98 points, the status bar and 49 points: on a 375×667 screen with a
  // 20-point status bar the prompt is 375 × 500.
  frame.size = {screen.width(), screen.height() - 98 - statusBar - 49};
  prompt->setFrame(frame);
  prompt->setHidden(false);
  // The downloaded-courses mode is the only other mode that reaches this point.
  const bool downloading = downType_ == kDownloading;
  if (auto label = downloadPromptTitleLabel.lock())
    label->setText(std::string(downloading ? "暂无下载中视频" : "暂无已下载视频"));
  if (auto label = downloadPromptLabel1.lock())
    label->setText(std::string(downloading ? "请进入“课程详情”下载视频" : "您可以进入“课程详情”下载视频"));
  if (auto label = downloadPromptLabel2.lock())
    label->setText(std::string(downloading ? "在wifi环境下将视频下载到本地离线学习" : "针对已下载视频，无wifi时也能学习"));
}

// View 4 shows its units when the course holds more downloads than units, rather than nothing.
size_t CmsDownloadCourseViewController::unitRowsShown() const { return editableItems ? editableItems->size() : 0; }

bool CmsDownloadCourseViewController::hasMoreRow() const {
  // True only in the units view of a course with fewer downloaded chapters than units, for example
  // 3 of 10, and that adds the more row.
  return downType_ == kDownloadedUnits && selectedCourseInfo &&
         selectedCourseInfo->downloadChapterCount < selectedCourseInfo->totalCount;
}

long CmsDownloadCourseViewController::numberOfRowsInSection(pf::TableView&, long) {
  if (downType_ != kDownloadedUnits) return static_cast<long>(unitRowsShown());
  if (!selectedCourseInfo) return 0;
  // The head row, one row per downloaded unit, then the optional more row: 3 units of 10 give 5
  // rows, and with no selected course there are none.
  return 1 + static_cast<long>(unitRowsShown()) + (hasMoreRow() ? 1 : 0);
}

std::optional<double> CmsDownloadCourseViewController::heightForRowAtIndexPath(pf::TableView&,
                                                                               const pf::IndexPath& indexPath) {
  // List rows are 80 high; in the units view the head row is 112 and the rest are 60, all times
  // the tablet scale.
  if (downType_ != kDownloadedUnits) return 80 * cmsManagerRowScale();
  return (indexPath.row == 0 ? 112 : 60) * cmsManagerRowScale();
}

std::shared_ptr<pf::TableViewCell> CmsDownloadCourseViewController::cellForRowAtIndexPath(
    pf::TableView& tableView, const pf::IndexPath& indexPath) {
  const auto row = static_cast<size_t>(indexPath.row);
  if (downType_ == kDownloading) {
    const auto item = editableItems->at(row);
    // Every editable row takes the current edit mode and mark as it is made, so a reused row never
    // keeps another's.
    return markedForEditing(downloadingCell(tableView, item), item);
  }
  if (downType_ == kDownloadedCourses) {
    const auto item = editableItems->at(row);
    return markedForEditing(downloadedCourseCell(tableView, item), item);
  }
  // In the units view row 0 is the head, rows 1..n show items 0..n-1, and the row after them is
  // the more row.
  if (row == 0) return courseInfoCell(tableView);
  if (row <= unitRowsShown()) {
    const auto item = editableItems->at(row - 1);
    return markedForEditing(unitCell(tableView, item), item);
  }
  return moreUnitsCell(tableView);
}

std::shared_ptr<DownloadCell> CmsDownloadCourseViewController::downloadingCell(
    pf::TableView& tableView, const std::shared_ptr<SelectedObject>& item) {
  auto downloading = ViewUtil::cell<CmsDownloadingCell>(tableView);
  if (auto record = cmsManagerValue<ScoDownloadInfo>(item); downloading && record) downloading->fillWithRecord(*record);
  return downloading;
}

std::shared_ptr<DownloadCell> CmsDownloadCourseViewController::downloadedCourseCell(
    pf::TableView& tableView, const std::shared_ptr<SelectedObject>& item) {
  auto course = ViewUtil::cell<CmsCosDownloadedCell>(tableView);
  if (auto download = cmsManagerValue<CourseDownloadInfo>(item); course && download) course->fillWithCourse(*download);
  return course;
}

std::shared_ptr<pf::TableViewCell> CmsDownloadCourseViewController::courseInfoCell(pf::TableView& tableView) {
  auto info = ViewUtil::cell<CmsBaseInfoCell>(tableView);
  // The row is returned unfilled when there is no course, so the table still gets a row.
  if (!info || !selectedCourseInfo || !selectedCourseInfo->courseInfo) return info;
  const CourseViewInfo shown = cmsManagerCourseShown(*selectedCourseInfo);
  info->fillWithCourse(shown, CmsBaseInfoCell::kStudyFormats);
  if (shown.selected)
    if (auto label = info->graduateConditionLabel.lock()) label->setText(pf::format("学习进度：%0.1f%%", shown.studyRate));
  return info;
}

std::shared_ptr<DownloadCell> CmsDownloadCourseViewController::unitCell(pf::TableView& tableView,
                                                                       const std::shared_ptr<SelectedObject>& item) {
  auto cell = ViewUtil::cell<CmsStudySelCosCell>(tableView);
  auto sco = cmsManagerValue<CourseSco>(item);
  if (!cell || !sco) return cell;
  // The learner's study record comes from the download service and is merged into the row's unit
  // before progress is worked out against the course standard.
  ScoViewInfo unit = cmsManagerUnitShown(*sco, dServer->scoStudyInfoOfScoInfo(sco));
  const auto standard = selectedCourseInfo && selectedCourseInfo->courseInfo
                            ? selectedCourseInfo->courseInfo->courseStandard
                            : std::nullopt;
  cell->setProgress(CmsStudySelCosCell::progressOfUnit(unit, standard));
  cell->setStudyComplete(unit.studyComplete);
  cell->setCellType(standard);
  auto download = dServer->sdiWithScoId(sco->scoId);
  // The unit counts as downloaded only when a record exists and says so.
  cell->setHasDownloaded(download && download->hasDownloaded);
  if (auto name = cell->scoNameLabel.lock()) name->setText(sco->scoName.value_or(""));
  cell->setCheckSymbolHidden(true);
  if (auto status = cell->downloadStatusView.lock()) status->setHidden(true);
  return cell;
}

// The last row, when the course has units not yet downloaded: their count and a way to them.
std::shared_ptr<pf::TableViewCell> CmsDownloadCourseViewController::moreUnitsCell(pf::TableView& tableView) {
  auto more = ViewUtil::cell<CmsScoDownloadedCell>(tableView);
  if (more) {
    more->setTotalCount(selectedCourseInfo ? selectedCourseInfo->totalCount : 0);
    more->setDownloadedCount(static_cast<int>(unitRowsShown()));
    // This controller becomes the more row's delegate, so its tap leads back here.
    more->delegate = sharedAs<CmsDownloadCourseViewController>();
  }
  return more;
}

std::shared_ptr<pf::TableViewCell> CmsDownloadCourseViewController::markedForEditing(
    const std::shared_ptr<DownloadCell>& cell, const std::shared_ptr<SelectedObject>& item) const {
  if (cell) {
    cell->setIsOnEditing(isOnEditing_);
    cell->setHasBeenSelected(item && item->selected);
  }
  return cell;
}

void CmsDownloadCourseViewController::didSelectRowAtIndexPath(pf::TableView& tableView, const pf::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  const auto row = static_cast<size_t>(indexPath.row);
  // The head row and the more row in the units view are not items, so they take no tap.
  if (downType_ == kDownloadedUnits && (row == 0 || row > unitRowsShown())) return;
  // In the units view row 1 is item 0.
  const size_t index = downType_ == kDownloadedUnits ? row - 1 : row;
  // Guards against a tap on a row that is no longer backed by editableItems.
  if (!editableItems || index >= editableItems->size()) return;
  if (isOnEditing_) return toggleMark(index, indexPath);
  if (downType_ == kDownloading) return tapDownloading(index);
  if (downType_ == kDownloadedCourses) {
    // Opens the course: the units view reads this course from selectedCourseInfo.
    selectedCourseInfo = cmsManagerValue<CourseDownloadInfo>(editableItems->at(index));
    return setDownType(kDownloadedUnits);
  }
  openDownloadedUnit(index);
}

void CmsDownloadCourseViewController::toggleMark(size_t index, const pf::IndexPath& indexPath) {
  auto& item = editableItems->at(index);
  // Flips one mark and repaints just that row if it is on screen; a row scrolled off takes the
  // mark from markedForEditing when it comes back.
  item->selected = !item->selected;
  if (auto table = downloadContentView.lock())
    if (auto cell = std::dynamic_pointer_cast<DownloadCell>(table->cellForRowAtIndexPath(indexPath)))
      cell->setHasBeenSelected(item->selected);
  // The delete count moves by one with the mark.
  if (deleteBar) deleteBar->setDeleteCount(deleteBar->deleteCount() + (item->selected ? 1 : -1));
}

// A unit the course service no longer knows is left alone.
void CmsDownloadCourseViewController::tapDownloading(size_t index) {
  auto record = cmsManagerValue<ScoDownloadInfo>(editableItems->at(index));
  if (!record) return;
  auto unit = courseServer->scoInfoWithScoId(record->scoId);
  const int state = record->downloadState;
  // States are compared as numbers: 5 does nothing, any state other than 1 or 4 pauses, and only 1
  // or 4 go on to start the download.
  if (state == 5) return;
  if (state != 1 && state != 4) return dServer->pauseDownloadingSco(record->scoId);
  if (!unit) return;
  // When offline, only an alert shows and no download starts.
  if (!commonServer->linkIsUp()) {
    pendingAlert_ = std::make_shared<pf::AlertView>(std::string("提示"), std::string(kOffline),
                                                    std::weak_ptr<pf::AlertViewDelegate>(), std::string("确定"));
    return pendingAlert_->show();
  }
  // On a non-wifi link with the cellular prompt on, the unit waits in downloadSco until the
  // alert's second button confirms it in clickedButtonAtIndex.
  if (!commonServer->netIsWifi() && commonServer->g3PromptStatus()) {
    downloadSco = unit;
    pendingAlert_ = std::make_shared<pf::AlertView>(
        std::nullopt, std::string(kCellularPrompt),
        sharedAs<CmsDownloadCourseViewController>(), std::string("取消"),
        std::vector<std::string>{"确定"});
    pendingAlert_->setTag(kCellularTag);
    return pendingAlert_->show();
  }
  dServer->startDownloadingSco(unit);
}

void CmsDownloadCourseViewController::openDownloadedUnit(size_t index) {
  auto sco = cmsManagerValue<CourseSco>(editableItems->at(index));
  if (!sco || !selectedCourseInfo || !selectedCourseInfo->courseInfo) return;
  // The player needs the course service's view models of the unit and the course. Without either
  // one, or without a navigation controller at the window root, the tap does nothing.
  auto unit = courseServer->getScoViewInfoWithScoID(sco->scoId);
  auto course = courseServer->getCourseViewInfoWithCourseID(selectedCourseInfo->courseInfo->id);
  // The player is pushed on the window's root navigation controller, not this tab's, with the
  // bottom bar hidden.
  auto navigation = std::dynamic_pointer_cast<pf::NavigationController>(ViewUtil::getWindowRootViewController());
  if (!unit || !course || !navigation) return;
  auto player = std::make_shared<CmsMainMediaPlayerViewController>();
  player->setHidesBottomBarWhenPushed(true);
  player->courseViewInfo = course;
  player->scoViewInfo = unit;
  navigation->pushViewController(player, true);
}

void CmsDownloadCourseViewController::edit() {
  const bool empty = !editableItems || editableItems->empty();
  // With nothing listed, edit mode can be left but not entered.
  if (empty && !isOnEditing_) return;
  const bool editing = !isOnEditing_;
  // Entering or leaving clears every mark on items and visible rows alike; rows made later take
  // their state from markedForEditing.
  if (editableItems)
    for (const auto& item : *editableItems) item->selected = false;
  if (auto table = downloadContentView.lock()) {
    for (const auto& visible : table->visibleCells()) {
      if (auto cell = std::dynamic_pointer_cast<DownloadCell>(visible)) {
        cell->setIsOnEditing(editing);
        cell->setHasBeenSelected(false);
      }
    }
  }
  setIsOnEditing(editing);
}

void CmsDownloadCourseViewController::setIsOnEditing(bool editing) {
  isOnEditing_ = editing;
  if (navBtnItem) navBtnItem->setItemTitle(std::string(editing ? "取消" : "编辑"));
  // The tab bar hides while editing, so the delete bar is the one seen at the bottom.
  if (auto root = std::dynamic_pointer_cast<pf::TabBarController>(tabRoot()))
    if (auto bar = root->tabBar()) bar->setHidden(editing);
  if (deleteBar) {
    deleteBar->setHidden(!editing);
    // The bar is raised on entry so that views added to the tab root since then do not cover it.
    if (editing && deleteBar->superview()) deleteBar->superview()->bringSubviewToFront(deleteBar.get());
  }
}

void CmsDownloadCourseViewController::leftItemDidSelected(bool selectAll) {
  if (!editableItems) return;
  for (const auto& item : *editableItems) item->selected = selectAll;
  // Select-all marks every item and sets the count to the total, deselect sets it to zero, and the
  // whole table reloads to repaint the marks.
  if (deleteBar) deleteBar->setDeleteCount(selectAll ? static_cast<int>(editableItems->size()) : 0);
  reloadTable();
}

void CmsDownloadCourseViewController::rightItemDidSelected() {
  // With nothing marked, no prompt shows.
  if (!deleteBar || deleteBar->deleteCount() <= 0) return;
  pendingAlert_ = std::make_shared<pf::AlertView>(
      std::nullopt, std::string(kDeletePrompt),
      sharedAs<CmsDownloadCourseViewController>(), std::string("取消"),
      std::vector<std::string>{"确定"});
  pendingAlert_->setTag(kDeleteTag);
  pendingAlert_->show();
}

void CmsDownloadCourseViewController::clickedButtonAtIndex(pf::AlertView& alertView, long buttonIndex) {
  // Only the second button, 确定, acts; 取消 at index 0 does nothing.
  if (buttonIndex != 1) return;
  if (alertView.tag() == kDeleteTag) return deleteFiles();
  if (alertView.tag() == kCellularTag && downloadSco) {
    // The unit is moved out of downloadSco so that a repeated confirmation cannot start it twice.
    auto unit = std::move(downloadSco);
    dServer->startDownloadingSco(unit);
  }
}

void CmsDownloadCourseViewController::deleteFiles() {
  if (downType_ == kDownloadedCourses) {
    // The course mode removes whole marked courses; the other modes remove marked units.
    dServer->removeDownloadedCoursesInMarkableDownlaodedCourses(editableItems);
  } else {
    dServer->removeDownloadScosInMarkableDownloadScos(editableItems);
  }
  if (downType_ == kDownloadedUnits && selectedCourseInfo && selectedCourseInfo->courseInfo)
    if (auto fresh = dServer->courseDownloadInfoOfCourse(selectedCourseInfo->courseInfo->id)) selectedCourseInfo = fresh;
  if (deleteBar) deleteBar->setDeleteCount(0);
  refreshCounts();
  // Rebuilding the list clears every mark; an emptied course may then be sent back to the course
  // list by checkShouldPromptNoDownloadInfos.
  setDownType(downType_);
  if (!editableItems || editableItems->empty()) setIsOnEditing(false);
  checkShouldPromptNoDownloadInfos();
}

void CmsDownloadCourseViewController::selectedDownloadType(bool downloading) {
  // The switch bar chooses between the downloading list and the downloaded course list.
  setDownType(downloading ? kDownloading : kDownloadedCourses);
}

void CmsDownloadCourseViewController::selectedMoreChapter() {
  if (!selectedCourseInfo || !selectedCourseInfo->courseInfo) return;
  auto course = courseServer->getCourseViewInfoWithCourseID(selectedCourseInfo->courseInfo->id);
  auto navigation = navigationController();
  if (!course || !navigation) return;
  // The download tab needs the course's units, so they are fetched when the view model has none.
  if (course->scoInfoList.empty())
    if (auto units = courseServer->getScoViewInfosWithCourseViewInfo(course)) course->scoInfoList = *units;
  auto tab = std::make_shared<CmsDownloadViewCotnroller>();
  tab->viewType = 1;
  tab->fromViewType = CmsDownloadViewCotnroller::kFromManager;
  tab->setCourseViewInfo(course);
  tab->navigationItem()->setLeftBarButtonItem(CmnNaviBtnItem::backItem(tab));
  std::weak_ptr<CmsDownloadViewCotnroller> weakTab = tab;
  auto list = std::make_shared<CmnNaviBtnItem>(std::string("CMN_BASE_btn_n.png"), std::string("CMN_BASE_btn_p.png"),
                                               std::nullopt, std::string("下载列表"), weakTab, [weakTab] {
                                                 // The tab's right button, labelled 下载列表, goes back,
                                                 // and its badge shows how many units are downloading
                                                 // now.
                                                 if (auto shown = weakTab.lock()) shown->goback();
                                               });
  list->setIconHidden(true);
  list->setBadgeHidden(false);
  list->setItemLength(80);
  list->setBadgeNumber(static_cast<int>(dServer->downloadingScos().size()));
  tab->navigationItem()->setRightBarButtonItem(list);
  // The pushed tab becomes the download service's observer before the push.
  dServer->setDownloadDelegete(tab);
  navigation->pushViewController(tab, true);
}

// A start changes only the counts on the switch bar, not the rows.
void CmsDownloadCourseViewController::downloadStartedRequest(const HttpRequest::Ptr&, const Unit&) { refreshCounts(); }
// Progress, pause, wait and failure each ask for a reload, and any number of them before the next
// turn share one.
void CmsDownloadCourseViewController::downloadRefreshDownloadedProgress() { reloadTableSoon(); }
void CmsDownloadCourseViewController::downloadFailedRequest(const HttpRequest::Ptr& request,
                                                            const Unit& scoId, const pf::ErrorPtr&) {
  reloadTableSoon();
  // A failure also shows the failure notice for that unit.
  CmsDownloadFailureNotice::show(*this, scoId, request);
}
void CmsDownloadCourseViewController::downloadPausedRequest(const HttpRequest::Ptr&, const Unit&) { reloadTableSoon(); }
void CmsDownloadCourseViewController::downloadWaitRequest(const HttpRequest::Ptr&, const Unit&) { reloadTableSoon(); }

// The service has already moved the unit out of its downloading list and rebuilt its downloaded
// courses. Reloading every record and row on each finish held the main loop with hundreds of records:
// the downloading view loses just the unit's row, and the rest waits for the next turn of the loop.
void CmsDownloadCourseViewController::downloadFinishedRequest(const HttpRequest::Ptr&, const Unit& scoId) {
  // Only the downloading view lists units in progress, so only it loses rows at once.
  if (downType_ == kDownloading) removeFinishedRows(scoId);
  onNextTurn(&CmsDownloadCourseViewController::finishesPending_,
             &CmsDownloadCourseViewController::refreshAfterFinishes);
}

void CmsDownloadCourseViewController::removeFinishedRows(const Unit& scoId) {
  if (!editableItems) return;
  std::vector<pf::IndexPath> rows;
  int unmarked = 0;
  // Walks backwards so an erase does not shift the indexes still to visit; the collected paths are
  // rows as shown before removal.
  for (size_t i = editableItems->size(); i-- > 0;) {
    const auto& item = editableItems->at(i);
    const auto record = cmsManagerValue<ScoDownloadInfo>(item);
    // Only complete records of that unit are removed, so one whose finish is not yet recorded
    // stays.
    if (!record || record->scoId != scoId || !record->isComplete()) continue;
    // Marks on removed rows come off the delete count.
    if (item->selected && isOnEditing_) ++unmarked;
    rows.push_back(pf::IndexPath::forRow(static_cast<long>(i), 0));
    editableItems->erase(editableItems->begin() + static_cast<long>(i));
  }
  if (rows.empty()) return;
  auto table = downloadContentView.lock();
  const long shown = static_cast<long>(editableItems->size() + rows.size());
  // Deleting rows needs the table to hold exactly the old count; if it differs, for example 10
  // shown when 9 + 2 are expected, the whole table reloads instead.
  if (table && table->numberOfRowsInSection(0) == shown) {
    table->deleteRowsAtIndexPaths(rows);
  } else {
    reloadTable();
  }
  if (deleteBar) deleteBar->setDeleteCount(deleteBar->deleteCount() - unmarked);
  showItemCount();
  // An emptied list shows the empty prompt.
  checkShouldPromptNoDownloadInfos();
}

void CmsDownloadCourseViewController::refreshAfterFinishes() {
  refreshCounts();
  // The downloading view has already dropped its rows, so only the counts change there.
  if (downType_ == kDownloading) return;
  // The downloaded views show what the store holds now: read once for a whole burst of finishes.
  dServer->getDownloadInfos();
  if (selectedCourseInfo && selectedCourseInfo->courseInfo)
    if (auto fresh = dServer->courseDownloadInfoOfCourse(selectedCourseInfo->courseInfo->id)) selectedCourseInfo = fresh;
  // Rebuilds the downloaded view's items from the fresh read, which also clears any marks in it.
  setDownType(downType_);
}

}  // namespace app
