/*
 * Reads the current user and the filtered menu entries once, in viewDidLoad, and serves them as
 * the table's data source and delegate. A chosen row either makes a module screen, found by app
 * code, the deck's centre, or launches another application. When that launch fails, it asks
 * whether to open the store page, and the app id waits in mobileAppID_ until the alert's answer
 * arrives. Settings and modules both need a panel deck above this controller and do nothing
 * without one.
 */
#include "app/controller/cmn/AppNavigatorViewController.h"

#include "app/controller/cmn/MainMenuCell.h"
#include "app/controller/cmn/ModuleScreens.h"
#include "app/controller/cmn/OtherApplications.h"
#include "app/model/cmn/MobileApp.h"
#include "app/model/lgn/User.h"
#include "app/service/cmn/CommonService.h"
#include "app/service/cmn/UserMobileAppService.h"
#include "app/util/ViewUtil.h"
#include "platform/graphics/Image.h"
#include "platform/net/Url.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "ui/deck/PanelDeckController.h"
#include "ui/deck/PanelDeckItem.h"
#include "ui/webimage/ImageViewWebCache.h"

namespace app {

AppNavigatorViewController::AppNavigatorViewController() = default;
AppNavigatorViewController::AppNavigatorViewController(std::string nibName) : BaseViewController(std::move(nibName)) {}
AppNavigatorViewController::~AppNavigatorViewController() = default;

void AppNavigatorViewController::initService() {
  mobileAppService_ = std::make_shared<UserMobileAppService>();
  commonService_ = std::make_shared<CommonService>();
}

void AppNavigatorViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  // The menu keeps its own dark look under the common backdrop.
  bgImageView->setHidden(true);
  // With no signed-in user the name is cleared and the placeholder photo is shown; a face URL that
  // does not parse also falls back to the placeholder.
  const auto user = commonService_->getCurrentUser();
  if (userName) userName->setText(user ? user->userName : std::nullopt);
  if (userPic) {
    const std::optional<pf::Url> face = user && user->faceUrl ? pf::Url::parse(*user->faceUrl) : std::nullopt;
    ImageViewWebCache::setImageWithURL(userPic, face,
                                       pf::Image::named("CMN_NAVI_avatar.png", pf::Screen::mainScreen().scale()));
  }
  // Cleared first so that a second load does not append the entries again.
  resourceArr_.clear();
  for (auto& app : mobileAppService_->getLeftMenuApps()) {
    // Entries that isShown rejects are dropped, so row indexes count only the kept entries.
    if (ModuleScreens::isShown(*mobileAppService_, *app)) resourceArr_.push_back(std::move(app));
  }
  if (tableView) {
    // The data source is wired only after resourceArr_ is filled, and the reload makes the table
    // read it.
    tableView->setDataSource(sharedAs<pf::TableViewDataSource>());
    tableView->setDelegate(sharedAs<pf::TableViewDelegate>());
    tableView->reloadData();
  }
}

void AppNavigatorViewController::settingBtnPressed() {
  // The plain interface file on every idiom.
  auto settings = ModuleScreens::screenOfClass(kSettingsScreenClass, kSettingsScreenNib);
  auto deck = panelDeckController(*this);
  if (!settings || !deck) return;
  deck->setCenterController(std::make_shared<pf::NavigationController>(settings));
  deck->closeLeftView();
}

long AppNavigatorViewController::numberOfRowsInSection(pf::TableView&, long) {
  return static_cast<long>(resourceArr_.size());
}

std::optional<double> AppNavigatorViewController::heightForRowAtIndexPath(pf::TableView&, const pf::IndexPath&) {
  // Scales the base height with the screen: on a 568-point-high screen, 568 / 480 * 60 gives 71
  // points.
  return pf::Screen::mainScreen().bounds().height() / 480 * kRowHeight;
}

std::shared_ptr<pf::TableViewCell> AppNavigatorViewController::cellForRowAtIndexPath(pf::TableView& table,
                                                                                     const pf::IndexPath& indexPath) {
  auto cell = ViewUtil::tableViewCellWithClass(MainMenuCell::kReuseIdentifier, table);
  // A cell of another class is returned unfilled.
  if (auto row = std::dynamic_pointer_cast<MainMenuCell>(cell)) row->fill(*resourceArr_.at(indexPath.row));
  return cell;
}

void AppNavigatorViewController::willDisplayCell(pf::TableView&, pf::TableViewCell& cell, const pf::IndexPath&) {
  cell.setBackgroundColor(pf::Color::clear());
}

void AppNavigatorViewController::didSelectRowAtIndexPath(pf::TableView& table, const pf::IndexPath& indexPath) {
  // at() throws on an index past the list rather than reading outside it.
  const auto app = resourceArr_.at(indexPath.row);
  if (ModuleScreens::isModule(*app)) {
    openModule(*app);
  } else if (!OtherApplications::launch(*app)) {
    offerInstallation(*app);
  }
  // The row is deselected after acting, so it does not stay highlighted when the menu shows again.
  table.deselectRowAtIndexPath(indexPath, true);
}

void AppNavigatorViewController::openModule(const MobileApp& app) {
  auto screen = ModuleScreens::screenWithAppCode(*mobileAppService_, app.appCode);
  auto deck = panelDeckController(*this);
  if (!screen || !deck) return;
  deck->setCenterController(screen);
  deck->closeLeftView();
}

void AppNavigatorViewController::offerInstallation(const MobileApp& app) {
  // Kept because the store page is opened later, in clickedButtonAtIndex, after the user answers.
  mobileAppID_ = app.iosAppId;
  auto alert = std::make_shared<pf::AlertView>(
      std::string("提示"), std::string(OtherApplications::kNotInstalledMessage),
      sharedAs<pf::AlertViewDelegate>(), std::string("取消"),
      std::vector<std::string>{"确定"});
  alert->show();
}

void AppNavigatorViewController::clickedButtonAtIndex(pf::AlertView&, long buttonIndex) {
  // Only kInstallButtonIndex opens the store; any other button just dismisses the alert.
  if (buttonIndex == kInstallButtonIndex) OtherApplications::openStorePage(mobileAppID_);
}

}  // namespace app
