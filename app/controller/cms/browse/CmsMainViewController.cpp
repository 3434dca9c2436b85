/*
 * Builds the tab bar at load and makes itself the delegate of the panel deck, the tab bar and each
 * tab's first screen. The tab bar's selection callback keeps `currentItem` up to date. The deck's
 * open and close callbacks use `currentItem` to make the bar and that tab's first screen inert,
 * then live again. Every enable and disable entry point inherited from the child screens'
 * delegates ends in the deck's enabled flag, so a child locks or unlocks the side menu without
 * holding the deck.
 */
#include "app/controller/cms/browse/CmsMainViewController.h"

#include "app/controller/cmn/ModuleScreens.h"
#include "app/controller/cms/browse/CmsAllViewController.h"
#include "app/controller/cms/browse/CmsMyViewController.h"
#include "app/controller/cms/browse/CmsSearchViewController.h"
#include "app/util/ViewUtil.h"
#include "platform/graphics/Image.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/TabBarItem.h"
#include "ui/deck/PanelDeckController.h"
#include "ui/deck/PanelDeckItem.h"

namespace app {

namespace {

// Loads the nib named by the type's `kClassName` and casts the controller it yields; a controller
// of another class comes back as null.
template <typename Screen>
std::shared_ptr<Screen> cmsMainLoadScreen() {
  return std::dynamic_pointer_cast<Screen>(ViewUtil::viewControllerFromNibOfClass(Screen::kClassName));
}

}  // namespace

CmsMainViewController::CmsMainViewController() = default;
CmsMainViewController::CmsMainViewController(std::string nibName) : BaseViewController(std::move(nibName)) {}
CmsMainViewController::~CmsMainViewController() = default;

void CmsMainViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  auto self = sharedAs<CmsMainViewController>();
  // All back-references here are weak: the deck, the tab bar and the child screens point at this
  // root without owning it.
  if (auto deck = panelDeckController(*this)) deck->setDelegate(std::weak_ptr<PanelDeckControllerDelegate>(self));
  // A tab bar controller already set, for example by the nib, is reused; one is created only when
  // none exists.
  if (!tabBarCon) tabBarCon = std::make_shared<pf::TabBarController>();
  tabBarCon->setDelegate(std::weak_ptr<pf::TabBarControllerDelegate>(self));
  // A child, so the tabs hear their appearance calls.
  addChildViewController(tabBarCon);
  tabBarCon->view()->setFrame(view()->bounds());
  tabBarCon->view()->setAutoresizingMask(pf::View::kFlexibleWidth | pf::View::kFlexibleHeight);
  view()->addSubview(tabBarCon->view());
  // Ends the containment begun by `addChildViewController`. The order is: add the child, add its
  // view, then call `didMove`.
  tabBarCon->didMoveToParentViewController(this);

  allCourseViewController = cmsMainLoadScreen<CmsAllViewController>();
  allCourseViewController->allCourseDelegate = std::weak_ptr<AllCourseViewDelegate>(self);
  myCourseViewController = cmsMainLoadScreen<CmsMyViewController>();
  myCourseViewController->myDelegate = std::weak_ptr<MyCourseViewDelegate>(self);
  searchCourseViewController = cmsMainLoadScreen<CmsSearchViewController>();
  searchCourseViewController->searchDelegate = std::weak_ptr<CmsSearchViewDelegate>(self);
  // Either the download module's own screen or a plain placeholder; see `makeDownloadScreen`.
  downloadViewController = makeDownloadScreen();

  struct Tab {
    std::shared_ptr<pf::ViewController> screen;
    const char* title;
    const char* image;
  };
  // The order of this array fixes the tab indices that `firstScreenOfItem` switches on: 0 all, 1
  // mine, 2 search, 3 downloads. `kFirstItem` (1) therefore opens on my courses.
  const Tab tabs[] = {{allCourseViewController, "全部课程", "CMS_MAIN_allCourse_n.png"},
                      {myCourseViewController, "我的课程", "CMS_MAIN_myCourse_n.png"},
                      {searchCourseViewController, "课程搜索", "CMS_MAIN_search_n.png"},
                      {downloadViewController, "下载管理", "CMS_MAIN_download_n.png"}};
  std::vector<std::shared_ptr<pf::ViewController>> stacks;
  for (const auto& tab : tabs) {
    // Only screens that are `BaseViewController`s get the base delegate; a download screen of
    // another class is left as it is.
    if (auto screen = std::dynamic_pointer_cast<BaseViewController>(tab.screen))
      screen->baseDelegate = std::weak_ptr<BaseViewDelegate>(self);
    tab.screen->tabBarItem()->setTitle(std::string(tab.title));
    tab.screen->tabBarItem()->setImage(pf::Image::named(tab.image, pf::Screen::mainScreen().scale()));
    auto stack = std::make_shared<pf::NavigationController>(tab.screen);
    // The bar shows the items of the tabs themselves, the navigation stacks.
    stack->tabBarItem()->setTitle(std::string(tab.title));
    // The stack's item reuses the image just loaded for the screen, so each image is read once.
    stack->tabBarItem()->setImage(tab.screen->tabBarItem()->image());
    stacks.push_back(stack);
  }
  tabBarCon->setViewControllers(std::move(stacks));
  tabBarCon->setSelectedIndex(kFirstItem);
  // Read back from the bar rather than copied from `kFirstItem`, so it matches the index the bar
  // actually took.
  currentItem = static_cast<unsigned>(tabBarCon->selectedIndex());
  // Building the catalogue's frame starts its first page while my courses show.
  allCourseViewController->view();
}

void CmsMainViewController::viewDidAppear(bool animated) {
  BaseViewController::viewDidAppear(animated);
  if (auto deck = panelDeckController(*this))
    deck->setDelegate(std::weak_ptr<PanelDeckControllerDelegate>(sharedAs<CmsMainViewController>()));
}

std::shared_ptr<pf::ViewController> CmsMainViewController::makeDownloadScreen() {
  // Null when no screen of that class is registered; a titled placeholder without a back button
  // then fills the tab.
  if (auto screen = ModuleScreens::screenOfClass(kDownloadScreenClass)) return screen;
  auto placeholder = std::make_shared<BaseViewController>();
  placeholder->view();
  placeholder->setShowBackBtn(false);
  placeholder->setNavgationItemTitle("下载管理");
  return placeholder;
}

void CmsMainViewController::didSelectViewController(pf::TabBarController& tabs, pf::ViewController&) {
  // Kept so the deck callbacks know which tab's first screen to make inert.
  currentItem = static_cast<unsigned>(tabs.selectedIndex());
}

bool CmsMainViewController::showAppNavigatorView() {
  auto deck = panelDeckController(*this);
  // False tells the caller that no deck holds this root, so no menu was toggled.
  if (!deck) return false;
  deck->toggleLeftView();
  return true;
}

void CmsMainViewController::enablePanelDeckController() {
  if (auto deck = panelDeckController(*this)) deck->setEnabled(true);
}

void CmsMainViewController::disablePanelDeckController() {
  if (auto deck = panelDeckController(*this)) deck->setEnabled(false);
}

// Maps a tab index to its first screen, not to its navigation stack. Any out-of-range index gives
// null.
std::shared_ptr<pf::ViewController> CmsMainViewController::firstScreenOfItem(unsigned item) const {
  switch (item) {
    case 0: return allCourseViewController;
    case 1: return myCourseViewController;
    case 2: return searchCourseViewController;
    case 3: return downloadViewController;
    default: return nullptr;
  }
}

void CmsMainViewController::setTabsInteractive(bool interactive) {
  if (tabBarCon) tabBarCon->tabBar()->setUserInteractionEnabled(interactive);
  // Only the current tab's first screen is touched. For an index with no screen, only the bar
  // changes.
  if (auto screen = firstScreenOfItem(currentItem)) screen->view()->setUserInteractionEnabled(interactive);
}

// Any side and either animation makes the tabs inert until `didCloseViewSide`.
void CmsMainViewController::didOpenViewSide(PanelDeckController&, DeckSide, bool) {
  setTabsInteractive(false);
}

void CmsMainViewController::didCloseViewSide(PanelDeckController&, DeckSide, bool) {
  setTabsInteractive(true);
}

}  // namespace app
