/*
 * Roots a module in the side-panel deck. On load it hides the navigation bar, gets the list from
 * the subclass's makeList and embeds it in listContainer (or the whole view when that outlet is
 * empty), keeping only a weak reference to it. It makes itself the deck's delegate on load and
 * again on each appearance. While a side is open it takes no touches.
 */
#include "app/controller/cmn/CmnModuleRootViewController.h"

#include "app/controller/cmn/BaseTableViewController.h"
#include "app/controller/cmn/CmnEmbeddedChild.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/nib/NibRegistry.h"
#include "ui/deck/PanelDeckController.h"
#include "ui/deck/PanelDeckItem.h"

namespace app {

CmnModuleRootViewController::CmnModuleRootViewController() = default;
CmnModuleRootViewController::CmnModuleRootViewController(std::string nibName)
    : BaseViewController(std::move(nibName)) {}
CmnModuleRootViewController::~CmnModuleRootViewController() = default;

void CmnModuleRootViewController::defineInterface() {
  pf::NibRegistry::define<CmnModuleRootViewController>([](pf::NibClassBuilder<CmnModuleRootViewController>& b) {
    b.outlet("listContainer", &CmnModuleRootViewController::listContainer)
        .action("forwardIndexBtnClick", &CmnModuleRootViewController::forwardIndexBtnClick);
  });
}

void CmnModuleRootViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true);
  auto list = makeList();
  // When makeList returns null nothing is embedded and refreshAllData later does nothing.
  if (list) CmnEmbeddedChild::embed(*this, list, listContainer.lock());
  list_ = list;
  becomeDeckDelegate();
}

void CmnModuleRootViewController::viewDidAppear(bool animated) {
  BaseViewController::viewDidAppear(animated);
  // Set again on every appearance, so the root is the deck's delegate whenever it is back on top.
  becomeDeckDelegate();
  if (auto deck = panelDeckController(*this)) deck->setEnabled(true);
}

void CmnModuleRootViewController::becomeDeckDelegate() {
  if (auto deck = panelDeckController(*this))
    deck->setDelegate(sharedAs<PanelDeckControllerDelegate>());
}

void CmnModuleRootViewController::forwardIndexBtnClick() {
  if (auto deck = panelDeckController(*this)) {
    deck->setEnabled(true);
    deck->toggleLeftView();
  }
}

void CmnModuleRootViewController::refreshAllData() {
  auto list = list_.lock();
  if (!list) return;
  // The spinner is shown first because this refresh was not pulled. refreshData answers NO while a
  // refresh runs, and that answer is ignored, so a call made during a refresh does nothing.
  list->willBeginRefreshData();
  list->refreshData();
}

void CmnModuleRootViewController::didOpenViewSide(PanelDeckController&, DeckSide, bool) {
  view()->setUserInteractionEnabled(false);
}

void CmnModuleRootViewController::didCloseViewSide(PanelDeckController&, DeckSide, bool) {
  view()->setUserInteractionEnabled(true);
}

}  // namespace app
