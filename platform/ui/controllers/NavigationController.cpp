/*
 * Keeps the navigation stack as the controller's children and sends every change through
 * changeStack. changeStack finishes any pending move, swaps the children, refreshes the bar's
 * items and builds a Move from the old and new stacks. bringInNewTop places the new top's view and
 * starts the appearance calls; slide animates both views, and an unanimated move finishes at once.
 * Move::finish removes the old view, ends the appearance calls, releases leavers, tells comers of
 * their parent and informs the delegate. A root given at construction waits in pendingRoot_ until
 * ensureRoot runs.
 */
#include "platform/ui/controllers/NavigationController.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/controls/NavigationBarMaker.h"
#include "platform/ui/controls/NavigationItem.h"
#include "platform/ui/views/TransitionView.h"
#include "platform/ui/views/View.h"

namespace pf {

namespace {

bool contains(const NavigationController::Stack& stack, const std::shared_ptr<ViewController>& controller) {
  return std::find(stack.begin(), stack.end(), controller) != stack.end();
}

}  // namespace

// A move from one top to another; finishing it ends the appearance calls and the parent moves.
struct NavigationController::Move {
  Move(const Stack& old, const Stack& stack);
  void finish() const;
  void putAwayOldTop(NavigationController& navigation) const;

  // Weak, so a pending move never keeps the navigation controller alive; changeStack sets it after
  // construction.
  std::weak_ptr<NavigationController> owner;
  std::shared_ptr<ViewController> oldTop;
  std::shared_ptr<ViewController> newTop;
  Stack leavers;
  Stack comers;
  bool isPush = false;
  bool onScreen = false;
  bool moves = false;
  bool animated = false;
};

// Leavers are on the old stack but not the new one, and comers the reverse: old [A, B, C] and new
// [A, D] give leavers B and C and comer D.
NavigationController::Move::Move(const Stack& old, const Stack& stack)
    : oldTop(old.empty() ? nullptr : old.back()), newTop(stack.empty() ? nullptr : stack.back()) {
  for (auto& c : old) {
    if (!contains(stack, c)) leavers.push_back(c);
  }
  for (auto& c : stack) {
    if (!contains(old, c)) comers.push_back(c);
  }
  // A push means the new top was not on the old stack: [A, B] to [A, B, C] is a push, [A, B, C] to
  // [A, B] is not, and an empty new stack is not.
  isPush = newTop && !contains(old, newTop);
  // False when the top stays and only controllers below it change; then no views move and no
  // appearance or delegate calls are made.
  moves = oldTop != newTop;
}

void NavigationController::Move::finish() const {
  auto navigation = owner.lock();
  if (!navigation) return;
  // Takes the old top's view off the content, unless it is the top again, before the appearance
  // calls end.
  putAwayOldTop(*navigation);
  if (onScreen && moves) {
    if (oldTop) oldTop->endAppearanceTransition();
    if (newTop) newTop->endAppearanceTransition();
  }
  // Leavers are released and comers told of their parent only when the move finishes; a comer
  // since taken off the stack again fails the parent check and is skipped.
  for (auto& leaver : leavers) navigation->releaseChild(leaver);
  for (auto& comer : comers) {
    if (comer->parentViewController() == navigation) comer->didMoveToParentViewController(navigation.get());
  }
  if (onScreen && moves && newTop) {
    if (auto delegate = navigation->delegate_.lock()) delegate->didShowViewController(*navigation, *newTop, animated);
  }
}

// The old top's view leaves the content, framed to it again for a later return.
void NavigationController::Move::putAwayOldTop(NavigationController& navigation) const {
  // Skipped when the top did not change, when a later change made the old top the top again, or
  // when its view never loaded.
  if (!moves || !oldTop || oldTop == navigation.topViewController() || !oldTop->isViewLoaded()) return;
  auto gone = oldTop->view();
  if (navigation.content_ && gone->superview() == navigation.content_) {
    gone->removeFromSuperview();
    View::performWithoutAnimation([&] { gone->setFrame(navigation.content_->bounds()); });
  }
}

NavigationController::NavigationController() = default;

NavigationController::NavigationController(std::shared_ptr<ViewController> rootViewController) {
  pendingRoot_ = std::move(rootViewController);
}

NavigationController::~NavigationController() = default;

const NavigationController::Stack& NavigationController::viewControllers() const {
  // ensureRoot may install the pending root, so even this const getter can change the stack.
  const_cast<NavigationController*>(this)->ensureRoot();
  return childViewControllers();
}

std::shared_ptr<ViewController> NavigationController::topViewController() const {
  const auto& stack = viewControllers();
  return stack.empty() ? nullptr : stack.back();
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
  if (auto presented = presentedViewController()) return presented;
  return topViewController();
}

std::vector<std::shared_ptr<ViewController>> NavigationController::childrenInView() const {
  if (auto top = topViewController(); top && top->isViewLoaded() && isViewLoaded()) return {top};
  return {};
}

std::shared_ptr<TabBarItem> NavigationController::tabBarItem() {
  const auto& stack = viewControllers();
  if (hasOwnTabBarItem() || stack.empty()) return ViewController::tabBarItem();
  return stack.front()->tabBarItem();
}

bool NavigationController::hidesBottomBar() const {
  const auto& stack = viewControllers();
  // Starts past the root, at index 1, or at 0 for an empty stack so that begin never passes end;
  // the root's own flag never hides the bar.
  return std::any_of(stack.begin() + std::min<size_t>(1, stack.size()), stack.end(),
                     [](auto& controller) { return controller->hidesBottomBarWhenPushed(); });
}

void NavigationController::setViewControllers(Stack controllers, bool animated) {
  Stack unique;
  for (auto& controller : controllers) {
    // Drops null entries, repeats after the first, and this controller itself: [A, null, B, A]
    // becomes [A, B].
    if (controller && !contains(unique, controller) && controller.get() != this) unique.push_back(controller);
  }
  changeStack(std::move(unique), animated);
}

void NavigationController::pushViewController(const std::shared_ptr<ViewController>& controller,
                                              bool animated) {
  if (!controller || controller.get() == this) return;
  ensureRoot();
  if (contains(viewControllers(), controller)) {
    logf("Refused to push %s, which is already on the stack", controller->className());
    return;
  }
  Stack stack = viewControllers();
  stack.push_back(controller);
  changeStack(std::move(stack), animated);
}

std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated) {
  ensureRoot();
  Stack stack = viewControllers();
  if (stack.size() < 2) return nullptr;
  auto popped = stack.back();
  stack.pop_back();
  changeStack(std::move(stack), animated);
  return popped;
}

NavigationController::Stack NavigationController::popToViewController(
    const std::shared_ptr<ViewController>& controller, bool animated) {
  ensureRoot();
  const Stack& stack = viewControllers();
  auto at = std::find(stack.begin(), stack.end(), controller);
  if (at == stack.end()) return {};
  // For [A, B, C, D] and target B, popped is [C, D] and the stack becomes [A, B]; when the target
  // is the top, nothing is popped and nothing changes.
  Stack popped(at + 1, stack.end());
  if (popped.empty()) return {};
  // The kept part is copied into the argument before changeStack replaces the children that stack
  // refers to.
  changeStack(Stack(stack.begin(), at + 1), animated);
  return popped;
}

NavigationController::Stack NavigationController::popToRootViewControllerAnimated(bool animated) {
  ensureRoot();
  if (viewControllers().empty()) return {};
  return popToViewController(viewControllers().front(), animated);
}

void NavigationController::ensureRoot() {
  if (!pendingRoot_) return;
  // pendingRoot_ is emptied before changeStack, which reaches viewControllers and so ensureRoot
  // again; that nested call then returns at once instead of installing the root twice.
  auto root = std::move(pendingRoot_);
  pendingRoot_.reset();
  if (viewControllers().empty()) changeStack({root}, false);
}

void NavigationController::finishMove() {
  if (!move_) return;
  // move_ is emptied before finish runs, so a call made from finish, such as a delegate pushing,
  // that reaches finishMove again cannot finish the same move twice.
  auto move = std::move(move_);
  move_.reset();
  move->finish();
}

void NavigationController::changeStack(Stack stack, bool animated) {
  // Settles a pending move first, so the new Move compares against a stack whose views and calls
  // are complete.
  finishMove();
  auto move = std::make_shared<Move>(viewControllers(), stack);
  replaceChildren(std::move(stack));
  showItems(animated);

  const auto self = sharedAs<NavigationController>();
  move->owner = self;
  move->onScreen = isOnScreen();
  // Animates only when asked, while on screen, when the top changes, when there was an old top,
  // and when animations are on; a first root never slides.
  move->animated = animated && move->onScreen && move->moves && move->oldTop && View::areAnimationsEnabled();
  if (isViewLoaded() && move->moves) bringInNewTop(*move);
  move_ = move;
  // The tab bar follows the new stack's hidesBottomBar, with the same animation.
  if (auto tabs = tabBarController()) tabs->updateTabBarVisibility(move->animated);
  // Animated moves finish in slide's completion, or earlier at the next change.
  if (!move->animated) {
    finishMove();
    return;
  }
  slide(move);
}

bool NavigationController::isOnScreen() const {
  return isViewLoaded() &&
         (appearanceState() == AppearanceState::Appearing || appearanceState() == AppearanceState::Appeared);
}

// The new top's view joins the content (beside it when it slides in) and the appearance calls begin.
void NavigationController::bringInNewTop(const Move& move) {
  const auto& newTop = move.newTop;
  const auto& oldTop = move.oldTop;
  auto delegate = delegate_.lock();
  // Loads the new top's view before willShow and the appearance calls.
  if (newTop) newTop->view();
  if (move.onScreen && delegate && newTop) delegate->willShowViewController(*this, *newTop, move.animated);
  if (move.onScreen && oldTop) oldTop->beginAppearanceTransition(false, move.animated);
  if (newTop) {
    auto shown = newTop->view();
    const double width = content_->bounds().width();
    View::performWithoutAnimation([&] {
      shown->setTransform(AffineTransform::identity());
      shown->setFrame(content_->bounds());
      shown->setAutoresizingMask(View::kFlexibleWidth | View::kFlexibleHeight);
      // Starts one content width to the right for a push, or to the left for a pop: with 320-point
      // content, a push starts at x 320 and a pop at x −320.
      if (move.animated)
        shown->setFrame(Rect(move.isPush ? width : -width, 0, width, content_->bounds().height()));
    });
    content_->addSubview(shown);
  }
  if (move.onScreen && newTop) newTop->beginAppearanceTransition(true, move.animated);
}

// Both views slide; the move finishes when the slide ends unless a later move finished it first.
void NavigationController::slide(const std::shared_ptr<Move>& move) {
  const double width = content_->bounds().width();
  View::animateWithDuration(
      kPushDuration, 0, View::kAnimationCurveEaseInOut,
      [&] {
        if (move->newTop) move->newTop->view()->setFrame(content_->bounds());
        if (move->oldTop) {
          Rect leaving = content_->bounds();
          leaving.origin.x = move->isPush ? -width : width;
          move->oldTop->view()->setFrame(leaving);
        }
      },
      [weakSelf = move->owner, move](bool) {
        auto navigation = weakSelf.lock();
        // If a later change already finished this move and replaced move_, the stale completion
        // does nothing.
        if (navigation && navigation->move_ == move) navigation->finishMove();
      });
}

std::shared_ptr<View> NavigationController::makeNavigationBar() {
  return NavigationBarMaker::makeBar();
}

void NavigationController::showItems(bool animated) {
  auto bar = std::dynamic_pointer_cast<NavigationBar>(bar_);
  if (!bar) return;
  std::vector<std::shared_ptr<NavigationItem>> items;
  for (auto& controller : childViewControllers()) items.push_back(controller->navigationItem());
  bar->setItems(std::move(items), animated);
}

bool NavigationController::shouldPopItem(NavigationBar&, NavigationItem& item) {
  auto top = topViewController();
  // Pops only when the item belongs to the top and the top is not the root; the answer is true in
  // every case.
  if (top && top->navigationItem().get() == &item && viewControllers().size() > 1)
    popViewControllerAnimated(true);
  return true;
}

std::shared_ptr<View> NavigationController::navigationBar() {
  view();
  return bar_;
}

void NavigationController::loadView() {
  auto container = std::make_shared<View>(Screen::mainScreen().applicationFrame());
  container->setClipsToBounds(true);
  content_ = std::make_shared<TransitionView>(Rect());
  content_->setAutoresizingMask(View::kFlexibleWidth | View::kFlexibleHeight);
  container->addSubview(content_);
  bar_ = makeNavigationBar();
  bar_->setAutoresizingMask(View::kFlexibleWidth | View::kFlexibleBottomMargin);
  if (auto bar = std::dynamic_pointer_cast<NavigationBar>(bar_))
    bar->setDelegate(sharedAs<NavigationController>());
  container->addSubview(bar_);
  bar_->setHidden(barHidden_);
  setView(container);
  // The content area first: the root's view is framed to it.
  layoutBar();
  ensureRoot();
  showItems(false);
  if (auto top = topViewController()) {
    auto shown = top->view();
    shown->setFrame(content_->bounds());
    shown->setAutoresizingMask(View::kFlexibleWidth | View::kFlexibleHeight);
    content_->addSubview(shown);
  }
}

void NavigationController::layoutBar() {
  const Rect bounds = view()->bounds();
  // With the bar shown on a 320 by 480 view, the bar sits at y 0 and the content runs from y 44
  // with height 436; hidden, the bar moves to y −44 and the content fills the view.
  const double top = barHidden_ ? 0 : kNavigationBarHeight;
  bar_->setFrame(Rect(0, top - kNavigationBarHeight, bounds.width(), kNavigationBarHeight));
  content_->setFrame(Rect(0, top, bounds.width(), bounds.height() - top));
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated) {
  if (hidden == barHidden_) return;
  barHidden_ = hidden;
  if (!isViewLoaded()) return;
  if (animated && View::areAnimationsEnabled()) {
    // The bar stays visible while it slides away and is hidden only in the completion, which reads
    // barHidden_ then, so a toggle made during the slide wins.
    bar_->setHidden(false);
    View::animateWithDuration(
        kBarHideDuration, [this] { layoutBar(); },
        [weak = std::weak_ptr<NavigationController>(sharedAs<NavigationController>())](bool) {
          if (auto navigation = weak.lock()) navigation->bar_->setHidden(navigation->barHidden_);
        });
    return;
  }
  layoutBar();
  bar_->setHidden(hidden);
}

}  // namespace pf
