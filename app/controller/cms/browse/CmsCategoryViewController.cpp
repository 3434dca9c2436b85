/*
 * Builds and fills the categories screen. viewDidLoad starts the tree load, then lays out a
 * container with the menu controller's view in a fixed left column and a stacked-panels
 * controller's view filling the rest. loadData fetches the root category in a progress overlay's
 * background block and passes it to showTree on completion, through a weak reference so a closed
 * screen is left alone. showTree gives the root's children to the menu table, points the menu at
 * the panels, and opens the first row as if tapped. It does nothing when the root, the menu
 * controller or its table controller is missing.
 */
#include "app/controller/cms/browse/CmsCategoryViewController.h"

#include "app/components/stackedpanels/StackedPanelsController.h"
#include "app/controller/cmn/ScreenErrors.h"
#include "app/controller/cms/browse/CmsCategoryMenuTableViewController.h"
#include "app/controller/cms/browse/CmsCategoryMenuViewController.h"
#include "app/controller/cms/browse/UIViewExt.h"
#include "app/model/cms/Category.h"
#include "app/service/cms/CmsCategoryService.h"
#include "app/util/ViewUtil.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/TableView.h"
#include "ui/hud/ProgressHUD.h"

namespace app {

CmsCategoryViewController::CmsCategoryViewController() = default;
CmsCategoryViewController::CmsCategoryViewController(std::string nibName) : BaseViewController(std::move(nibName)) {}
CmsCategoryViewController::~CmsCategoryViewController() = default;

void CmsCategoryViewController::initService() {
  categoryService = std::make_shared<CmsCategoryService>(sharedAs<ServiceDelegate>());
}

void CmsCategoryViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setNavgationItemTitle(kTitle);
  loadData();
  const pf::Screen& screen = pf::Screen::mainScreen();
  const pf::Rect bounds = view()->bounds();
  container_ = std::make_shared<UIViewExt>(pf::Rect(0, 0, bounds.width(), bounds.height()));
  container_->setAutoresizingMask(pf::View::kFlexibleWidth | pf::View::kFlexibleHeight);
  container_->setBackgroundColor(pf::Color::clear());

  // The column keeps kMenuWidth's share of a 320-point-wide screen: on a 375-point screen it is
  // 375 / 320 * 130 ≈ 152.3 points. Only its height follows the container.
  auto leftView = std::make_shared<pf::View>(pf::Rect(0, 0, screen.bounds().width() / 320 * kMenuWidth, bounds.height()));
  leftView->setAutoresizingMask(pf::View::kFlexibleHeight);
  menuViewController = std::dynamic_pointer_cast<CmsCategoryMenuViewController>(
      ViewUtil::viewControllerFromNibOfClass(CmsCategoryMenuViewController::kClassName));
  menuViewController->view()->setFrame(leftView->frame());
  menuViewController->parentController = sharedAs<pf::ViewController>();
  // The begin and end calls come back to back because the menu's view is added as a plain subview,
  // with no transition of its own to wait for.
  menuViewController->beginAppearanceTransition(true, false);
  menuViewController->endAppearanceTransition();
  leftView->addSubview(menuViewController->view());

  // The status bar is whatever the screen has beyond the application frame. The right view takes
  // it off together with both bars: on a 568-point screen with a 20-point bar the height is 568 −
  // 49 − 44 − 20 = 455.
  const double statusBar = screen.bounds().height() - screen.applicationFrame().height();
  const double leftWidth = leftView->frame().width();
  auto rightView = std::make_shared<pf::View>(pf::Rect(leftWidth, 0, container_->frame().width() - leftWidth,
                                                       screen.bounds().height() - kTabBarHeight -
                                                           kNavigationBarHeight - statusBar));
  stackedPanelsController = std::make_shared<StackedPanelsController>()->init();
  stackedPanelsController->view()->setFrame(pf::Rect(0, 0, rightView->frame().width(), rightView->frame().height()));
  stackedPanelsController->view()->setAutoresizingMask(pf::View::kFlexibleWidth | pf::View::kFlexibleHeight);
  stackedPanelsController->beginAppearanceTransition(true, false);
  stackedPanelsController->endAppearanceTransition();
  rightView->addSubview(stackedPanelsController->view());

  container_->addSubview(leftView);
  container_->addSubview(rightView);
  view()->addSubview(container_);
}

void CmsCategoryViewController::loadData() {
  auto navigation = navigationController();
  auto host = navigation ? navigation->view() : view();
  auto hud = ProgressHUD::initWithView(host);
  host->addSubview(hud);
  hud->setLabelText(std::string(kLoading));
  auto service = categoryService;
  // The slot is shared by two closures: the background block writes the root into it and the
  // completion reads it.
  auto root = std::make_shared<std::shared_ptr<Category>>();
  std::weak_ptr<CmsCategoryViewController> weak = sharedAs<CmsCategoryViewController>();
  hud->showAnimated(
      true, [service, root] { *root = service->getCourseCategory(); },
      [weak, hud, root] {
        // A screen already gone is skipped, but the overlay is still removed. The third argument
        // handles a failed load with kLoadFailed.
        if (auto self = weak.lock()) self->showTree(*root);
        hud->removeFromSuperview();
      },
      failureTold(ScreenErrors::kLoadFailed));
}

void CmsCategoryViewController::showTree(const std::shared_ptr<Category>& root) {
  if (!root || !menuViewController) return;
  category = root;
  auto menu = menuViewController->categoryMenuTableViewController.lock();
  if (!menu) return;
  menu->stackViewController = stackedPanelsController;
  menu->categoryArr = root->childCategories;
  menu->tableView()->reloadData();
  if (menu->categoryArr.empty()) return;
  // Row 0 is both marked selected and passed to didSelectRowAtIndexPath, so the first category's
  // panel opens without a tap. An empty list has already returned above.
  const auto first = pf::IndexPath::forRow(0, 0);
  menu->tableView()->selectRowAtIndexPath(first, true, pf::TableView::ScrollPosition::None);
  menu->didSelectRowAtIndexPath(*menu->tableView(), first);
}

}  // namespace app
