/*
 * Builds the home tab around an embedded list. On load it sets the bar, the write button and a
 * tappable title with a refresh icon, embeds the list in the interface file's container and loads
 * the first page. Reloads come from load, a title tap, or reappearing after a send. Each reload
 * tells the list a refresh is starting before it asks for one. Pushing the composer or choosing a
 * row asks the delegate to lock the side panel.
 */
#include "app/controller/blg/feeds/BlgAllViewController.h"

#include <numbers>

#include "app/controller/blg/feeds/BlgAllTableViewController.h"
#include "app/controller/blg/feeds/BlgAllViewControllerDelegate.h"
#include "app/controller/cmn/CmnEmbeddedChild.h"
#include "app/util/ViewUtil.h"
#include "platform/graphics/Image.h"
#include "platform/text/Font.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/NavigationItem.h"
#include "platform/ui/layers/BasicAnimation.h"
#include "platform/ui/layers/Layer.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"

namespace app {

BlgAllViewController::BlgAllViewController() = default;
BlgAllViewController::BlgAllViewController(std::string nibName) : BlgBaseViewController(std::move(nibName)) {}
BlgAllViewController::~BlgAllViewController() = default;

void BlgAllViewController::viewDidLoad() {
  BlgBaseViewController::viewDidLoad();
  setShowBackBtn(false);
  setNavgationItemTitle(kTitle);
  setRightBtnWithBgImageN("BLG_ABLG_write_n.png", "BLG_ABLG_write_p.png", std::nullopt, std::nullopt);
  installTitleView();
  list_ = std::make_shared<BlgAllTableViewController>();
  // The tab hears the list's row choices, which it uses to lock the panel.
  list_->baseTableViewDelegate = sharedAs<BaseTableViewControllerdelegate>();
  CmnEmbeddedChild::embed(*this, list_, listContainer.lock());
  // The weak field lets others reach the list, while list_ keeps it alive.
  allTableViewController = list_;
  reloadList();
}

void BlgAllViewController::reloadList() {
  // Does nothing until viewDidLoad has made the list.
  if (!list_) return;
  list_->willBeginRefreshData();
  list_->refreshData();
}

void BlgAllViewController::installTitleView() {
  auto titleView = std::make_shared<pf::View>(pf::Rect(0, 0, 200, 44));
  titleView->setBackgroundColor(pf::Color::clear());
  auto label = std::make_shared<pf::Label>(pf::Rect(55, 0, 90, 44));
  label->setBackgroundColor(pf::Color::clear());
  label->setTextColor(pf::Color::white());
  label->setFont(pf::Font::boldSystemFont(21));
  label->setText(std::string(kTitle));
  titleView->addSubview(label);
  // The icon starts at the label's right edge, 55 + 90 = 145, and sits 15 down, so it stays inside
  // the 200 by 44 title view.
  refreshImgView = std::make_shared<pf::ImageView>(pf::Rect(label->frame().maxX(), 15, 15, 15));
  refreshImgView->setImage(pf::Image::named("BLG_DETL_footrefresh.png", pf::Screen::mainScreen().scale()));
  refreshImgView->setBackgroundColor(pf::Color::clear());
  titleView->addSubview(refreshImgView);
  // A clear button covers the whole title view, so a tap anywhere on the title spins the icon and
  // reloads.
  auto button = std::make_shared<pf::Button>(pf::Rect(0, 0, 200, 44));
  button->addTarget(weak_from_this(), "refreshBtnPressedAndAnimationView",
                    [this](pf::Control&, unsigned) { refreshBtnPressedAndAnimationView(); }, pf::Control::kTouchUpInside);
  titleView->addSubview(button);
  navigationItem()->setTitleView(titleView);
}

void BlgAllViewController::viewWillAppear(bool animated) {
  BlgBaseViewController::viewWillAppear(animated);
  if (list_) list_->parentController = parentController;
  // Reloads only when the watcher reports a send since it last looked.
  if (sentWatcher_.takeSent()) reloadList();
  if (auto delegate = blgAllDelegate.lock()) delegate->blgAllViewEnableAppNavigator();
}

void BlgAllViewController::refreshBtnPressedAndAnimationView() {
  auto spin = pf::BasicAnimation::make("transform.rotation.z");
  // One full turn of 2π radians in one second, played once. It runs beside the reload and does not
  // wait for it.
  spin->toValue = 2 * std::numbers::pi_v<float>;
  spin->duration = 1.0;
  spin->repeatCount = 1;
  refreshImgView->layer()->addAnimation(spin, kRotationKey);
  reloadList();
}

void BlgAllViewController::rightBtnPressed() {
  auto navigation = navigationController();
  // Returns without a navigation stack, or when no composer class is registered under that name.
  // In that case the panel is left unlocked.
  if (!navigation || !ViewUtil::isScreenClassRegistered("WriteBlogViewController")) return;
  auto composer = std::dynamic_pointer_cast<pf::ViewController>(
      ViewUtil::viewControllerFromNibOfClass("WriteBlogViewController"));
  if (!composer) return;
  composer->setHidesBottomBarWhenPushed(true);
  navigation->pushViewController(composer, true);
  // The panel is locked only after the push succeeds. viewWillAppear unlocks it again on return.
  disableAppNavigator();
}

void BlgAllViewController::disableAppNavigator() {
  if (auto delegate = blgAllDelegate.lock()) delegate->blgAllViewDisableAppNavigator();
}

// Choosing a row pushes the blog's detail, so the panel is locked here as well.
void BlgAllViewController::tableViewDidSelectRow(const pf::IndexPath&) { disableAppNavigator(); }

}  // namespace app
