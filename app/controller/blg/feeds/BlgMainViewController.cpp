/*
 * Builds the module root when its view loads: a tab bar controller as a child filling the view,
 * and one navigation stack for each tab screen that can be created. The root stays the tab bar's
 * delegate to track the selected index, each tab screen's delegate so their enable and disable
 * calls switch the panel deck's dragging, and the panel deck's delegate so opening and closing it
 * switch touches on the tab bar and the current first screen. The deck delegate is claimed in
 * viewDidLoad and again on every viewDidAppear.
 */
#include "app/controller/blg/feeds/BlgMainViewController.h"

#include "app/controller/blg/detail/BlgTopicViewController.h"
#include "app/controller/blg/feeds/BlgAllViewController.h"
#include "app/controller/blg/feeds/BlgSquareViewController.h"
#include "app/controller/blg/feeds/BlgUserInfoViewController.h"
#include "app/util/ViewUtil.h"
#include "platform/graphics/Image.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/TabBarItem.h"
#include "ui/deck/PanelDeckController.h"
#include "ui/deck/PanelDeckItem.h"

namespace app {

namespace {

// A tab whose screen is not part of this client is left out.
template <typename Screen>
std::shared_ptr<Screen> blgMainTabScreen() {
  // Answers null when the screen class is not registered with ViewUtil, and also when the loaded
  // controller is not of type Screen.
  if (!ViewUtil::isScreenClassRegistered(Screen::kClassName)) return nullptr;
  return std::dynamic_pointer_cast<Screen>(ViewUtil::viewControllerFromNibOfClass(Screen::kClassName));
}

}  // namespace

BlgMainViewController::BlgMainViewController() = default;
BlgMainViewController::BlgMainViewController(std::string nibName) : BlgBaseViewController(std::move(nibName)) {}
BlgMainViewController::~BlgMainViewController() = default;

void BlgMainViewController::viewDidLoad() {
  BlgBaseViewController::viewDidLoad();
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true);
  becomeDeckDelegate();
  tabBarController = std::make_shared<pf::TabBarController>();
  tabBarController->setDelegate(sharedAs<pf::TabBarControllerDelegate>());
  // Child containment in order: addChildViewController, add the child's view, then
  // didMoveToParentViewController; the autoresizing mask keeps the tab bar filling this view as it
  // resizes.
  addChildViewController(tabBarController);
  tabBarController->view()->setFrame(view()->bounds());
  tabBarController->view()->setAutoresizingMask(pf::View::kFlexibleWidth | pf::View::kFlexibleHeight);
  view()->addSubview(tabBarController->view());
  tabBarController->didMoveToParentViewController(this);

  auto self = sharedAs<BlgMainViewController>();
  // Assignment inside the condition: a tab whose screen is missing keeps a null field and gets no
  // delegate.
  if ((blgAllViewController = blgMainTabScreen<BlgAllViewController>())) blgAllViewController->blgAllDelegate = self;
  if ((blgSquareViewController = blgMainTabScreen<BlgSquareViewController>()))
    blgSquareViewController->blgSquareDelegate = self;
  if ((blgTopicViewController = blgMainTabScreen<BlgTopicViewController>()))
    blgTopicViewController->blgTopicDelegate = self;
  if ((blgUserInfoViewController = blgMainTabScreen<BlgUserInfoViewController>())) {
    blgUserInfoViewController->blgUserInfoDelegate = self;
    // needBack is turned off only for the profile screen.
    blgUserInfoViewController->needBack = false;
  }

  struct Tab {
    std::shared_ptr<BlgBaseViewController> screen;
    const char* title;
    const char* image;
  };
  const Tab tabs[] = {{blgAllViewController, "微博首页", "BLG_BASE_home.png"},
                      {blgSquareViewController, "广场", "BLG_BASE_square.png"},
                      {blgTopicViewController, "话题", "BLG_BASE_topic.png"},
                      {blgUserInfoViewController, "我的资料", "BLG_BASE_myProfile.png"}};
  std::vector<std::shared_ptr<pf::ViewController>> stacks;
  for (const auto& tab : tabs) {
    // A missing screen makes no stack, so the tab bar then holds fewer than four items.
    if (!tab.screen) continue;
    tab.screen->baseDelegate = sharedAs<BaseViewDelegate>();
    tab.screen->tabBarItem()->setTitle(std::string(tab.title));
    // The screen and its stack each get the same title and image, loaded at the main screen's
    // scale.
    tab.screen->tabBarItem()->setImage(pf::Image::named(tab.image, pf::Screen::mainScreen().scale()));
    auto stack = std::make_shared<pf::NavigationController>(tab.screen);
    stack->tabBarItem()->setTitle(std::string(tab.title));
    stack->tabBarItem()->setImage(pf::Image::named(tab.image, pf::Screen::mainScreen().scale()));
    tab.screen->setParentController(sharedAs<pf::ViewController>());
    stacks.push_back(stack);
  }
  tabBarController->setViewControllers(stacks);
  // currentItem starts at whatever index the tab bar selected after its controllers were set.
  currentItem = static_cast<std::uint32_t>(tabBarController->selectedIndex());
}

// The tabs bring their own bars: the one of the stack the module lives in stays hidden, also when the
// module was loaded before it was placed there.
void BlgMainViewController::viewWillAppear(bool animated) {
  BlgBaseViewController::viewWillAppear(animated);
  auto navigation = navigationController();
  // Nothing is changed when there is no stack or its bar is already hidden; otherwise the bar is
  // hidden and this view takes its holder's full bounds, including the space the bar used.
  if (!navigation || navigation->isNavigationBarHidden()) return;
  navigation->setNavigationBarHidden(true);
  if (auto holder = view()->superview()) view()->setFrame(holder->bounds());
}

void BlgMainViewController::viewDidAppear(bool animated) {
  BlgBaseViewController::viewDidAppear(animated);
  // Claiming the deck's delegate on each appearance routes open and close events back here after
  // being covered by another screen.
  becomeDeckDelegate();
}

void BlgMainViewController::becomeDeckDelegate() {
  if (auto deck = panelDeckController(*this))
    deck->setDelegate(sharedAs<PanelDeckControllerDelegate>());
}

// Answers false when no panel deck is above this controller, so nothing was toggled.
bool BlgMainViewController::showAppNavigatorView() {
  auto deck = panelDeckController(*this);
  if (!deck) return false;
  deck->toggleLeftView();
  return true;
}

void BlgMainViewController::didSelectViewController(pf::TabBarController& tabs, pf::ViewController&) {
  currentItem = static_cast<std::uint32_t>(tabs.selectedIndex());
}

// Maps tab indexes 0 to 3 to the four tab screen fields; any other index, or a tab whose screen is
// missing, gives null.
std::shared_ptr<pf::ViewController> BlgMainViewController::firstScreenOfTab(std::uint32_t index) const {
  switch (index) {
    case 0: return blgAllViewController;
    case 1: return blgSquareViewController;
    case 2: return blgTopicViewController;
    case 3: return blgUserInfoViewController;
    default: return nullptr;
  }
}

void BlgMainViewController::setTabsInteraction(bool enabled) {
  // The tab bar controller is null until viewDidLoad has run.
  if (tabBarController) {
    if (auto bar = tabBarController->tabBar()) bar->setUserInteractionEnabled(enabled);
  }
  if (auto screen = firstScreenOfTab(currentItem)) screen->view()->setUserInteractionEnabled(enabled);
}

// Any side, animated or not, blocks touches on the tab bar and the current first screen; closing
// any side restores them.
void BlgMainViewController::didOpenViewSide(PanelDeckController&, DeckSide, bool) { setTabsInteraction(false); }

void BlgMainViewController::didCloseViewSide(PanelDeckController&, DeckSide, bool) { setTabsInteraction(true); }

void BlgMainViewController::enablePanelDeckViewController() {
  if (auto deck = panelDeckController(*this)) deck->setEnabled(true);
}

void BlgMainViewController::disablePanelDeckViewController() {
  if (auto deck = panelDeckController(*this)) deck->setEnabled(false);
}

}  // namespace app
