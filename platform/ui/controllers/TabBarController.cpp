/*
 * Keeps child controllers as tabs, one of them selected by index, and shows the selected child's
 * view in a content view above a bar view. setViewControllers swaps the children and then selects
 * again; select moves the selected view in and out of the content view, sending appearance calls
 * when this controller is on screen. showItems and layoutTabs keep the bar's items and all frames
 * in step with selected_. The view is built lazily in loadView, and until then a selection only
 * changes selected_. Taps on the bar come back through didSelectItem into tabTapped, where the
 * delegate can refuse a tap or be told of it.
 */
#include "platform/ui/controllers/TabBarController.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/application/Screen.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/TabBarItem.h"
#include "platform/ui/views/TransitionView.h"
#include "platform/ui/views/View.h"

namespace pf {

TabBarController::TabBarController() = default;

TabBarController::~TabBarController() = default;

// Drops null entries, this controller itself and duplicates, keeping the order of first
// occurrence. For example, [A, null, B, A] becomes [A, B]. The animated flag has no effect.
void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool) {
  auto kept = selectedViewController();
  std::vector<std::shared_ptr<ViewController>> unique;
  for (auto& c : controllers) {
    if (c && c.get() != this && std::find(unique.begin(), unique.end(), c) == unique.end())
      unique.push_back(c);
  }
  // Read before the children change. Appearance calls go out only when the view is loaded and not
  // fully disappeared.
  const bool onScreen = isViewLoaded() && appearanceState() != AppearanceState::Disappeared;
  auto keptAt = std::find(unique.begin(), unique.end(), kept);
  // A kept controller keeps its new index; otherwise the first tab is chosen, or kNoSelection for
  // an empty list. For example, with B selected in [A, B, C] and a new list [C, B], next is 1.
  const size_t next = keptAt != unique.end() ? static_cast<size_t>(keptAt - unique.begin())
                                             : (unique.empty() ? kNoSelection : 0);
  auto shown = next == kNoSelection ? nullptr : unique[next];
  // Only a selection that stops being shown gets will-disappear; a tab that stays selected gets no
  // calls at all.
  if (onScreen && kept && kept != shown) kept->beginAppearanceTransition(false, false);
  // The old selection's view leaves the content before the children are swapped, so it cannot stay
  // on screen once it is no longer a tab.
  if (kept && kept != shown && kept->isViewLoaded()) kept->view()->removeFromSuperview();
  const auto old = childViewControllers();
  replaceChildren(std::move(unique));
  // Resetting makes select treat next as a new selection with no previous tab to take down, since
  // that was done above. The shown tab's view is then added and laid out.
  selected_ = kNoSelection;
  if (onScreen && kept && kept != shown) kept->endAppearanceTransition();
  // releaseChild skips controllers that are still children, so only the leavers lose their parent
  // link and get their did-move call. Newcomers get didMoveToParentViewController(this) below,
  // after replaceChildren has sent their will-move.
  for (auto& c : old) releaseChild(c);
  for (auto& c : viewControllers()) {
    if (std::find(old.begin(), old.end(), c) == old.end()) c->didMoveToParentViewController(this);
  }
  if (next != kNoSelection) select(next);
  // Refreshes the bar even when the list became empty and nothing was selected.
  if (isViewLoaded()) showItems();
}

std::shared_ptr<ViewController> TabBarController::selectedViewController() const {
  const auto& tabs = viewControllers();
  // kNoSelection is the largest size_t, so it always falls out of range and yields null.
  return selected_ < tabs.size() ? tabs[selected_] : nullptr;
}

void TabBarController::setSelectedIndex(size_t index) {
  if (index >= viewControllers().size()) return;
  select(index);
}

void TabBarController::setSelectedViewController(const std::shared_ptr<ViewController>& controller) {
  const auto& tabs = viewControllers();
  auto at = std::find(tabs.begin(), tabs.end(), controller);
  if (at != tabs.end()) select(static_cast<size_t>(at - tabs.begin()));
}

// The delegate is asked before anything changes, and a refusal stops both the selection and the
// did-select call. Tapping the tab already selected pops a navigation stack to its root with
// animation instead of selecting again.
void TabBarController::tabTapped(size_t index) {
  const auto& tabs = viewControllers();
  if (index >= tabs.size()) return;
  auto tapped = tabs[index];
  auto delegate = delegate_.lock();
  if (delegate && !delegate->shouldSelectViewController(*this, *tapped)) return;
  if (index == selected_) {
    if (auto navigation = std::dynamic_pointer_cast<NavigationController>(tapped))
      navigation->popToRootViewControllerAnimated(true);
  } else {
    select(index);
  }
  if (delegate) delegate->didSelectViewController(*this, *tapped);
}

// Without a loaded view only selected_ changes, and loadView later shows whatever is selected.
// Otherwise the new view is loaded first, so viewDidLoad runs before any appearance call. The old
// tab then gets will-disappear and leaves the content, the new one is added, sized and gets
// will-appear, and both end calls follow.
void TabBarController::select(size_t index) {
  if (index == selected_) return;
  auto old = selectedViewController();
  selected_ = index;
  auto now = selectedViewController();
  if (!isViewLoaded()) return;
  showItems();
  const bool onScreen = appearanceState() != AppearanceState::Disappeared;
  if (now) now->view();
  if (onScreen && old) old->beginAppearanceTransition(false, false);
  if (old && old->isViewLoaded()) old->view()->removeFromSuperview();
  if (now) {
    auto shown = now->view();
    shown->setAutoresizingMask(View::kFlexibleWidth | View::kFlexibleHeight);
    content_->addSubview(shown);
    layoutTabs();
    if (onScreen) now->beginAppearanceTransition(true, false);
  }
  if (onScreen && old) old->endAppearanceTransition();
  if (onScreen && now) now->endAppearanceTransition();
}

std::vector<std::shared_ptr<ViewController>> TabBarController::childrenInView() const {
  auto selected = selectedViewController();
  if (selected && selected->isViewLoaded() && isViewLoaded()) return {selected};
  return {};
}

// The bar hides only when the selected tab is a navigation controller that reports hidesBottomBar;
// any other kind of tab keeps the bar.
bool TabBarController::barHidden() const {
  auto navigation = std::dynamic_pointer_cast<NavigationController>(selectedViewController());
  return navigation && navigation->hidesBottomBar();
}

std::shared_ptr<View> TabBarController::makeTabBar() {
  return std::make_shared<TabBar>();
}

// Only a TabBar gets items, so a custom bar view from makeTabBar is left alone. tabBarItem makes a
// missing item on demand, so every tab contributes one.
void TabBarController::showItems() {
  auto bar = std::dynamic_pointer_cast<TabBar>(bar_);
  if (!bar) return;
  std::vector<std::shared_ptr<TabBarItem>> items;
  for (auto& controller : viewControllers()) items.push_back(controller->tabBarItem());
  bar->setItems(std::move(items));
  auto selected = selectedViewController();
  bar->setSelectedItem(selected ? selected->tabBarItem() : nullptr);
}

void TabBarController::didSelectItem(TabBar&, TabBarItem& item) {
  const auto& tabs = viewControllers();
  for (size_t i = 0; i < tabs.size(); ++i) {
    // Items are matched by identity, not by title.
    if (tabs[i]->tabBarItem().get() == &item) {
      tabTapped(i);
      break;
    }
  }
  // A refused tap leaves the bar on the tab still selected.
  showItems();
}

std::shared_ptr<View> TabBarController::tabBar() {
  // Loads the view so that bar_ exists before it is returned.
  view();
  return bar_;
}

// setView has to come before layoutTabs, because layoutTabs reads view() and would otherwise start
// loadView again. The content view starts with an empty frame that layoutTabs sizes from the
// container. layoutTabs runs a second time after a selected view is added, so that view takes the
// content bounds.
void TabBarController::loadView() {
  auto container = std::make_shared<View>(Screen::mainScreen().applicationFrame());
  container->setClipsToBounds(true);
  content_ = std::make_shared<TransitionView>(Rect());
  content_->setAutoresizingMask(View::kFlexibleWidth | View::kFlexibleHeight);
  container->addSubview(content_);
  bar_ = makeTabBar();
  bar_->setAutoresizingMask(View::kFlexibleWidth | View::kFlexibleTopMargin);
  container->addSubview(bar_);
  if (auto bar = std::dynamic_pointer_cast<TabBar>(bar_)) bar->setDelegate(sharedAs<TabBarController>());
  setView(container);
  showItems();
  layoutTabs();
  if (auto selected = selectedViewController()) {
    auto shown = selected->view();
    shown->setAutoresizingMask(View::kFlexibleWidth | View::kFlexibleHeight);
    content_->addSubview(shown);
    layoutTabs();
  }
}

// The bar always keeps its height; hiding it only moves it just below the bottom edge. For
// example, with bounds 320x480 and the bar shown, the bar sits at y 431 and the content is 431
// high; with the bar hidden, the bar sits at y 480 and the content fills all 480.
void TabBarController::layoutTabs() {
  const Rect bounds = view()->bounds();
  const bool hidden = barHidden();
  bar_->setFrame(Rect(0, bounds.height() - (hidden ? 0 : kTabBarHeight), bounds.width(), kTabBarHeight));
  content_->setFrame(Rect(0, 0, bounds.width(), bounds.height() - (hidden ? 0 : kTabBarHeight)));
  if (auto selected = selectedViewController(); selected && selected->isViewLoaded()) {
    selected->view()->setFrame(content_->bounds());
  }
}

void TabBarController::updateTabBarVisibility(bool animated) {
  if (!isViewLoaded()) return;
  if (animated && View::areAnimationsEnabled()) {
    // Uses the push duration so that the bar slides along with a navigation push.
    View::animateWithDuration(NavigationController::kPushDuration, [this] { layoutTabs(); });
    return;
  }
  layoutTabs();
}

}  // namespace pf
