/*
 * Builds the settings table from a fixed list of seven rows, where each row's button tag is its
 * index, and turns a pressed tag into an action. The actions are a sync under an overlay on the
 * navigation view, a cache clear told by a reused prompt box, a version check, a pushed password
 * or help screen, or a sign-out back to the root. This controller is the table's data source and
 * delegate, and each cell reports back to it as its delegate. The row list and the common service
 * are set in viewDidLoad, which must run before the table asks for cells.
 */
#include "app/controller/stg/SettingViewController.h"

#include "app/controller/cmn/ScreenErrors.h"
#include "app/controller/lgn/LoginViewController.h"
#include "app/controller/stg/SettingViewCell.h"
#include "app/model/lgn/User.h"
#include "app/service/cmn/CommonService.h"
#include "app/service/cms/CourseSyncService.h"
#include "app/service/lgn/LoginService.h"
#include "app/util/ViewUtil.h"
#include "core/version/VersionPrompt.h"
#include "platform/foundation/Format.h"
#include "platform/graphics/Image.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "ui/deck/PanelDeckController.h"
#include "ui/deck/PanelDeckItem.h"
#include "ui/hud/ProgressHUD.h"

namespace app {

namespace {

// Loads a bundled picture at the main screen's scale.
std::shared_ptr<pf::Image> settingPicture(const std::string& name) {
  return pf::Image::named(name, pf::Screen::mainScreen().scale());
}

}  // namespace

SettingViewController::SettingViewController() = default;
SettingViewController::SettingViewController(std::string nibName) : BaseViewController(std::move(nibName)) {}
SettingViewController::~SettingViewController() = default;

void SettingViewController::initService() {
  BaseViewController::initService();
  courseSyncService = std::make_shared<CourseSyncService>(sharedAs<ServiceDelegate>());
}

void SettingViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setNavgationItemTitle(kTitle);
  setShowBackBtn(false);
  // Index i here is the row whose button gets tag i, so the order must match RowTag: inserting a
  // row shifts every tag after it. The empty button text belongs to the switch row, whose button
  // is hidden, and the logout title is filled in per user by cellForRowAtIndexPath.
  resouceArr_ = {
      {"STG_MAIN_sync.png", "同步数据", "同步"},
      {"STG_MAIN_cleanCache.png", "清空缓存", "清空"},
      {"STG_MAIN_checkVer.png", "更新版本", "检查"},
      {"STG_MAIN_edtPass.png", "修改密码", "修改"},
      {"STG_MAIN_help.png", "使用帮助", "查看"},
      {"STG_MAIN_3G.png", "2G/3G网络时下载提醒", ""},
      {"STG_MAIN_logout.png", kLogoutTitleFormat, "退出"},
  };
  // One prompt box serves every cache clear on this screen.
  commonServer_ = std::make_shared<CommonService>();
  promptHUD_ = ProgressHUD::initWithView(view());
  promptHUD_->setMode(ProgressHUD::kCustomView);
  view()->addSubview(promptHUD_);
  if (auto table = tableView.lock()) {
    ViewUtil::configForTableView(*table, sharedAs<SettingViewController>());
    // Only a row's button or switch acts: a tap beside them leaves no row highlighted.
    table->setAllowsSelection(false);
  }
}

void SettingViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // Panning comes back here because pressing the password row turns it off before pushing that
  // screen, and returning re-enables it.
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false);
  setPanning(true);
}

long SettingViewController::numberOfRowsInSection(pf::TableView&, long) {
  return static_cast<long>(resouceArr_.size());
}

std::optional<double> SettingViewController::heightForRowAtIndexPath(pf::TableView&, const pf::IndexPath&) {
  // Scales the row height to the screen height against a 480-point base: on a 568-point screen,
  // 568 / 480 × 60 ≈ 71 points per row.
  return pf::Screen::mainScreen().bounds().height() / 480 * kRowHeight;
}

void SettingViewController::willDisplayCell(pf::TableView&, pf::TableViewCell& cell, const pf::IndexPath&) {
  // A clear background lets the table's own background show behind each row.
  cell.setBackgroundColor(pf::Color::clear());
}

std::shared_ptr<pf::TableViewCell> SettingViewController::cellForRowAtIndexPath(pf::TableView& table,
                                                                                const pf::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<SettingViewCell>(ViewUtil::tableViewCellWithClass(kCellClass, table));
  // A cell of any other class gives no cell.
  if (!cell) return nullptr;
  const int row = static_cast<int>(indexPath.row);
  // at() throws for a row past the list, which numberOfRowsInSection keeps from being asked for.
  const Row& entry = resouceArr_.at(indexPath.row);
  cell->delegate = sharedAs<SettingViewCellDelegate>();
  if (auto picture = cell->imgView.lock()) picture->setImage(settingPicture(entry.image));
  if (auto title = cell->content.lock()) {
    if (row == kLogout) {
      const auto user = commonServer_->getCurrentUser();
      // The name is read each time the row is drawn, so the title follows whoever is signed in;
      // with no user or no name, the format gets an empty string.
      title->setText(pf::format(kLogoutTitleFormat, user && user->userName ? *user->userName : std::string()));
    } else {
      title->setText(entry.title);
    }
  }
  auto button = cell->btn.lock();
  auto toggle = cell->wifiSwitch.lock();
  if (button) {
    button->setBackgroundImage(settingPicture("STG_MAIN_btn_n.png"), pf::Control::kNormal);
    button->setBackgroundImage(settingPicture("STG_MAIN_btn_p.png"), pf::Control::kHighlighted);
    // Both controls' visibility is set for every row: the button for all rows but the switch row,
    // the switch only there.
    button->setHidden(row == kPromptSwitch);
    // pressedTheBtnWithTag maps this tag back through RowTag.
    button->setTag(row);
    button->setTitle(entry.btnText, pf::Control::kNormal);
  }
  if (toggle) {
    toggle->setHidden(row != kPromptSwitch);
    // The switch shows the stored prompt status, not whatever state the control had before.
    if (row == kPromptSwitch) toggle->setOn(commonServer_->g3PromptStatus());
  }
  return cell;
}

void SettingViewController::pressedTheBtnWithTag(int tag) {
  // Tags with no case, such as the switch row's hidden button, do nothing.
  switch (tag) {
    case kSync: return synchronise();
    case kClearCache: return clearCache();
    case kCheckVersion: return VersionPrompt::sharedInstance()->checkForNewVersion();
    case kModifyPassword:
      pushScreen("ModifyViewController");
      // Panning is turned off so the deck cannot be dragged open over the password screen;
      // viewWillAppear restores it on return.
      return disableOpenAppnavigatorView();
    case kHelp: return pushScreen("HelpViewController");
    case kLogout: return logout();
    default: return;
  }
}

void SettingViewController::wifiSwithValueChange(bool) {
  // Flips what is stored, whatever the switch says.
  commonServer_->switchDownloadPromptStatus();
}

void SettingViewController::disableOpenAppnavigatorView() {
  setPanning(false);
}

void SettingViewController::setPanning(bool enabled) {
  // Without a panel deck around this screen, nothing changes.
  if (auto deck = panelDeckController(*this)) deck->setPanningMode(enabled ? DeckPanningFullView : DeckPanningNone);
}

void SettingViewController::synchronise() {
  auto navigation = navigationController();
  // The overlay covers the navigation controller's whole view, bar included; without a navigation
  // controller there is no sync at all.
  if (!navigation) return;
  auto hud = ProgressHUD::initWithView(navigation->view());
  navigation->view()->addSubview(hud);
  hud->setLabelText(std::string(kSyncing));
  // A quick sync still leaves the notice up long enough to be read.
  hud->setMinShowTime(1.0f);
  // What the sync reports waits for the notice to go: one box at a time.
  auto boxesWait = ScreenErrors::holdBoxes(*this);
  // The first block runs the sync and the second takes the overlay down.
  hud->showAnimated(
      true, [service = courseSyncService] { service->syncCourseInfoAndStudyRecord(); },
      [hud, boxesWait]() mutable {
        hud->removeFromSuperview();
        // The hold is released only after the overlay is removed, so boxes held back by the sync
        // appear after it and not over it.
        boxesWait.reset();
      },
      failureTold(kSyncFailed));
}

void SettingViewController::clearCache() {
  // The text tells whether there was anything to clear, from clearCache's result.
  promptHUD_->setLabelText(std::string(commonServer_->clearCache() ? kCacheCleared : kNoCache));
  // Raised each time, since views added to this view after viewDidLoad could cover the box.
  view()->bringSubviewToFront(promptHUD_.get());
  promptHUD_->show(true);
  // Hides after kPromptSeconds, one second.
  promptHUD_->hide(true, kPromptSeconds);
}

void SettingViewController::pushScreen(const std::string& className) {
  auto screen = std::dynamic_pointer_cast<pf::ViewController>(ViewUtil::viewControllerFromNibOfClass(className));
  // A class name that yields no view controller, or a missing navigation controller, leaves the
  // screen as it is.
  if (auto navigation = navigationController(); screen && navigation) navigation->pushViewController(screen, true);
}

// Forgets the user, the server session (a next user signing in offline must not work in this account)
// and the download service; the course list synchronises again after the next sign-in.
void SettingViewController::logout() {
  LoginService::signOut();
  commonServer_->updateAlreadyFisrtLoadSynCourse(false);
  auto root = std::dynamic_pointer_cast<pf::NavigationController>(ViewUtil::getWindowRootViewController());
  // Sign-out has already happened; only the return to the login screen is skipped when the root is
  // not a navigation stack with a first screen.
  if (!root || root->viewControllers().empty()) return;
  if (auto login = std::dynamic_pointer_cast<LoginViewController>(root->viewControllers().front()))
    login->isLogout = true;
  root->popToRootViewControllerAnimated(true);
}

}  // namespace app
