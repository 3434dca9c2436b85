/*
 * Implements the course detail shell as a tab bar controller with study, brief, comment and
 * download tabs. viewDidLoad builds the tabs, dresses their tab items and makes this shell the tab
 * bar delegate and the weak delegate of each base tab. dressTab runs on every appearance and every
 * tab switch. It sets the title, the back item and a right bar item suited to the tab, passes the
 * course down, and reloads a loaded table. Taps on the right item reach the tab's rightBtnPressed
 * through a closure. afterEditCourseSelectCondition takes back a selection result, and the
 * download callbacks keep the badge and the download tab current.
 */
#include "app/controller/cms/detail/CmsDetailViewController.h"

#include "app/controller/cmn/CmnNaviBtnItem.h"
#include "app/controller/cms/CmsDownloadFailureNotice.h"
#include "app/controller/cms/detail/CmsBriefViewController.h"
#include "app/controller/cms/detail/CmsCommentViewController.h"
#include "app/controller/cms/detail/CmsStudyViewController.h"
#include "app/controller/cms/player/CmsDownloadViewCotnroller.h"
#include "app/model/cms/CourseViewInfo.h"
#include "app/service/cms/DownloadService.h"
#include "app/util/ViewUtil.h"
#include "platform/graphics/Image.h"
#include "platform/text/Font.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TableViewController.h"
#include "platform/ui/controls/NavigationItem.h"
#include "platform/ui/controls/TabBarItem.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/TableView.h"

namespace app {

namespace {

constexpr char kCmsDetailButtonN[] = "CMN_BASE_btn_n.png";
constexpr char kCmsDetailButtonP[] = "CMN_BASE_btn_p.png";
constexpr char kCmsDetailWriteIcon[] = "CMS_WCOM_navi_write_n.png";
constexpr char kCmsDetailStudyTitle[] = "学习";
constexpr char kCmsDetailBriefTitle[] = "简介";
constexpr char kCmsDetailCommentTitle[] = "评论";
constexpr char kCmsDetailDownloadTitle[] = "下载";
constexpr char kCmsDetailDownloadList[] = "下载列表";

// Loads images at the main screen's scale.
std::shared_ptr<const pf::Image> cmsDetailPicture(const std::string& name) {
  return pf::Image::named(name, pf::Screen::mainScreen().scale());
}

// Each tab gets its own insets, so the icons line up inside the bar.
void cmsDetailDressTabItem(pf::ViewController& tab, const char* image, const char* title, pf::EdgeInsets insets) {
  auto item = std::make_shared<pf::TabBarItem>(std::string(title), cmsDetailPicture(image), 0);
  item->setImageInsets(insets);
  tab.setTabBarItem(item);
}

}  // namespace

CmsDetailViewController::CmsDetailViewController() = default;
CmsDetailViewController::~CmsDetailViewController() = default;

// Builds the download tab; viewDidLoad sets its delegate only if it derives from
// CmsDetailBaseViewController.
std::shared_ptr<pf::ViewController> CmsDetailViewController::makeDownloadTab() {
  return std::make_shared<CmsDownloadViewCotnroller>();
}

void CmsDetailViewController::viewDidLoad() {
  pf::TabBarController::viewDidLoad();
  auto self = sharedAs<CmsDetailViewController>();
  // Makes didSelectViewController run on each tab switch, which redresses the navigation bar.
  setDelegate(std::weak_ptr<pf::TabBarControllerDelegate>(self));
  study_ = std::make_shared<CmsStudyViewController>();
  // A weak link: the tab reports selection results back here without keeping the shell alive.
  study_->delegate = self;
  cmsDetailDressTabItem(*study_, "CMS_ALLC_study_n.png", kCmsDetailStudyTitle, {5, 7, 3, 7});
  brief_ = std::make_shared<CmsBriefViewController>();
  brief_->delegate = self;
  cmsDetailDressTabItem(*brief_, "CMS_ALLC_brief_n.png", kCmsDetailBriefTitle, {6, 7, 3, 7});
  // The comment tab gets no delegate, because it never sends a selection result.
  comment_ = std::make_shared<CmsCommentViewController>();
  cmsDetailDressTabItem(*comment_, "CMS_ALLC_comment_n.png", kCmsDetailCommentTitle, {6, 8, 3, 8});
  download_ = makeDownloadTab();
  if (auto base = std::dynamic_pointer_cast<CmsDetailBaseViewController>(download_)) base->delegate = self;
  cmsDetailDressTabItem(*download_, "CMS_ALLC_download_n.png", kCmsDetailDownloadTitle, {6, 7, 3, 7});
  // The tab order here is the order shown in the bar.
  setViewControllers({study_, brief_, comment_, download_});
  // selected_ tracks the tab that dressTab last dressed, and starts on study because that tab is
  // shown first.
  selected_ = study_;
  setTitle(std::string(kCmsDetailStudyTitle));
  downloadServer = DownloadService::instance();
}

void CmsDetailViewController::viewWillAppear(bool animated) {
  pf::TabBarController::viewWillAppear(animated);
  // Redressing on each appearance brings the right item and course up to date after another screen
  // was on top.
  if (auto tab = selected_.lock()) dressTab(tab);
}

// Every call builds a new title label, 90 wide at x 55, and replaces the navigation item's title
// view with it.
void CmsDetailViewController::setTitle(std::optional<std::string> title) {
  pf::TabBarController::setTitle(title);
  auto label = std::make_shared<pf::Label>();
  label->setFrame({55, 0, 90, 44});
  label->setBackgroundColor(pf::Color::clear());
  label->setTextColor(pf::Color::white());
  label->setFont(pf::Font::boldSystemFont(21));
  label->setTextAlignment(pf::TextAlignment::center);
  label->setText(title);
  navigationItem()->setTitleView(label);
}

void CmsDetailViewController::goback() {
  // Does nothing when the shell is not inside a navigation controller.
  if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void CmsDetailViewController::didSelectViewController(pf::TabBarController&, pf::ViewController& controller) {
  dressTab(controller.sharedAs<pf::ViewController>());
}

std::shared_ptr<CmnNaviBtnItem> CmsDetailViewController::barItem(const std::optional<std::string>& icon,
                                                                 const std::string& text,
                                                                 const std::shared_ptr<pf::ViewController>& target) const {
  // The closure captures the tab weakly. On a tap it tries the base tab first and then the
  // download controller, and ignores a tab that is already gone.
  std::weak_ptr<pf::ViewController> weak = target;
  return std::make_shared<CmnNaviBtnItem>(std::string(kCmsDetailButtonN), std::string(kCmsDetailButtonP), icon, text,
                                          target, [weak] {
                                            auto tab = weak.lock();
                                            if (auto base = std::dynamic_pointer_cast<CmsDetailBaseViewController>(tab))
                                              base->rightBtnPressed();
                                            else if (auto down = std::dynamic_pointer_cast<CmsDownloadViewCotnroller>(tab))
                                              down->rightBtnPressed();
                                          });
}

std::shared_ptr<CmnNaviBtnItem> CmsDetailViewController::selectItemFor(
    const std::shared_ptr<pf::ViewController>& tab) const {
  // A null course counts as not selected.
  const bool selected = courseViewInfo_ && courseViewInfo_->selected;
  // A selected course whose obtainedWay is not kOwnWay gets no right item at all.
  if (selected && courseViewInfo_->obtainedWay != std::optional<std::string>(kOwnWay)) return nullptr;
  // Example: an unselected course shows the select icon and text, and a selected course obtained
  // through kOwnWay shows the remove pair.
  return barItem(std::string(selected ? kRemoveIcon : kSelectIcon), selected ? kRemoveText : kSelectText, tab);
}

void CmsDetailViewController::dressTab(const std::shared_ptr<pf::ViewController>& tab) {
  if (!tab) return;
  auto item = navigationItem();
  auto self = sharedAs<CmsDetailViewController>();
  // The back item is set again on every dress, whatever the tab.
  item->setLeftBarButtonItem(CmnNaviBtnItem::backItem(self));
  std::shared_ptr<CmnNaviBtnItem> right;
  if (tab == study_ || tab == brief_) {
    setTitle(std::string(tab == study_ ? kCmsDetailStudyTitle : kCmsDetailBriefTitle));
    right = selectItemFor(tab);
  } else if (tab == comment_) {
    setTitle(std::string(kCmsDetailCommentTitle));
    // The comment tab gets a write item only when the course has openDsc set; otherwise the right
    // item is cleared.
    if (courseViewInfo_ && courseViewInfo_->openDsc)
      right = barItem(std::string(kCmsDetailWriteIcon), kCmsDetailCommentTitle, tab);
  } else if (tab == download_) {
    setTitle(std::string(kCmsDetailDownloadTitle));
    right = barItem(std::nullopt, kCmsDetailDownloadList, tab);
    right->setIconHidden(true);
    right->setBadgeHidden(false);
    right->setItemLength(80);
    // The badge shows the number of downloadingScos, or 0 without a download service.
    right->setBadgeNumber(downloadServer ? static_cast<int>(downloadServer->downloadingScos().size()) : 0);
    if (auto down = std::dynamic_pointer_cast<CmsDownloadViewCotnroller>(tab)) {
      // Passes this shell's viewType on, and resets fromViewType to 0 each time.
      down->viewType = viewType;
      down->fromViewType = 0;
    }
  }
  item->setRightBarButtonItem(right);
  // Base tabs receive the shell's current course on every switch, so a result recorded while one
  // tab was open reaches the other tabs.
  if (auto base = std::dynamic_pointer_cast<CmsDetailBaseViewController>(tab)) base->setCourseViewInfo(courseViewInfo_);
  // Only a loaded table is reloaded, so dressing does not force an unseen tab's view to load.
  if (auto list = std::dynamic_pointer_cast<pf::TableViewController>(tab); list && list->isViewLoaded())
    list->tableView()->reloadData();
  selected_ = tab;
}

void CmsDetailViewController::afterEditCourseSelectCondition(const std::shared_ptr<CourseViewInfo>& info) {
  auto tab = selected_.lock();
  // The right item is retitled only off the download tab and for a non-null course, and only when
  // it is a CmnNaviBtnItem.
  if (tab != download_ && info) {
    if (auto right = std::dynamic_pointer_cast<CmnNaviBtnItem>(navigationItem()->rightBarButtonItem())) {
      right->setItemTitle(std::string(info->selected ? kRemoveText : kSelectText));
      right->setIconImg(cmsDetailPicture(info->selected ? kRemoveIcon : kSelectIcon));
    }
  }
  // The course is stored even when null, and the next dressTab hands it to the tabs.
  courseViewInfo_ = info;
  if (auto base = std::dynamic_pointer_cast<CmsDetailBaseViewController>(tab)) {
    base->setCourseViewInfo(info);
    // Clears the flag for the tab that is selected now, which may differ from the tab that asked.
    base->isRequestingEditSelectingCourse = false;
  }
}

void CmsDetailViewController::refreshDownloadBadge() {
  auto right = std::dynamic_pointer_cast<CmnNaviBtnItem>(navigationItem()->rightBarButtonItem());
  // The count is the size of downloadingScos at the moment of the call.
  if (right && downloadServer) right->setBadgeNumber(static_cast<int>(downloadServer->downloadingScos().size()));
}

void CmsDetailViewController::reloadDownloadTabIfShown() {
  // Reloads only when the download tab is the current tab and its view is loaded.
  if (selected_.lock() != download_) return;
  if (auto list = std::dynamic_pointer_cast<pf::TableViewController>(download_); list && list->isViewLoaded())
    list->tableView()->reloadData();
}

// A start changes only the count, so the list is not reloaded.
void CmsDetailViewController::downloadStartedRequest(const HttpRequest::Ptr&, const Unit&) {
  refreshDownloadBadge();
}

void CmsDetailViewController::downloadFinishedRequest(const HttpRequest::Ptr&, const Unit&) {
  refreshDownloadBadge();
  reloadDownloadTabIfShown();
}

void CmsDetailViewController::downloadFailedRequest(const HttpRequest::Ptr& request, const Unit& scoId,
                                                    const pf::ErrorPtr&) {
  refreshDownloadBadge();
  reloadDownloadTabIfShown();
  // After the badge and list are updated, the failure notice is shown with the failed unit and its
  // request.
  CmsDownloadFailureNotice::show(*this, scoId, request);
}

void CmsDetailViewController::downloadHasBeenRemovedRequest(const HttpRequest::Ptr&, const Unit& scoId, int,
                                                            const pf::ErrorPtr&) {
  refreshDownloadBadge();
  // Clears hasDownload on every unit whose scoId matches; an empty scoId or a null unit is
  // skipped.
  if (courseViewInfo_)
    for (const auto& unit : courseViewInfo_->scoInfoList)
      if (unit && scoId && unit->scoId == scoId) unit->hasDownload = false;
  // The list is reloaded only if the download tab is showing; the other tabs pick up the cleared
  // marks when they next reload.
  reloadDownloadTabIfShown();
}

}  // namespace app
