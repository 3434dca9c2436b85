/*
 * Keeps the deck's centre controller and its side slots, and moves those children into and out of
 * the view-controller hierarchy with balanced appearance calls. set and setCenter first detach the
 * old child and empty whatever place the newcomer held, then attach the newcomer. A side's
 * attachment is a finish block: it runs at once when the deck has a reference view, or waits in
 * finishBlocks_ until parentViewController or presentingViewController changes. Change
 * observations on the centre copy its title into the deck, and copy its tab-bar item too while
 * followsTabBarItem_ is on. appeared_ records each side's appearance state, so stepAppearance and
 * transitionAppearance forward only the steps a side really stands at.
 */
#include "ui/deck/DeckControllers.h"

#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/controls/TabBarItem.h"
#include "ui/deck/PanelDeckController.h"
#include "ui/deck/PanelDeckItem.h"

namespace ui {

namespace {

using pf::Rect;
using pf::View;

// One appearance call on a child, through the platform's balanced transitions: a "did" call whose
// "will" was skipped (a slide reversed half way) gets it first, so the child never stops hearing.
void sendDeckAppearance(pf::ViewController& controller, DeckAppearanceState from, DeckAppearanceState to,
                        bool animated) {
  using State = pf::ViewController::AppearanceState;
  // A from below to is taken as appearing and the opposite as disappearing. The child's own state
  // shows whether its "will" half was already sent.
  const State state = controller.appearanceState();
  if (from < to) {
    // Reaching Shown while the child is still disappearing or has disappeared means its "will
    // appear" was skipped. One is begun here so the end call below has a matching begin.
    if (to == DeckAppearanceShown && (state == State::Disappeared || state == State::Disappearing)) {
      controller.beginAppearanceTransition(true, animated);
    }
    // Transitioning is the "will" half of the move. Any other target closes the transition that
    // was begun.
    if (to == DeckAppearanceTransitioning) {
      controller.beginAppearanceTransition(true, animated);
    } else {
      controller.endAppearanceTransition();
    }
  } else {
    // This mirrors the appearing case: reaching Hidden while the child is appearing or has
    // appeared begins a "will disappear" first.
    if (to == DeckAppearanceHidden && (state == State::Appeared || state == State::Appearing)) {
      controller.beginAppearanceTransition(false, animated);
    }
    if (to == DeckAppearanceTransitioning) {
      controller.beginAppearanceTransition(false, animated);
    } else {
      controller.endAppearanceTransition();
    }
  }
}

}  // namespace

// --- The slots --------------------------------------------------------------------------------

DeckControllers::Controller DeckControllers::forSide(DeckSide side) const {
  const Controller* slot = sides_.find(side);
  return slot ? *slot : nullptr;
}

int DeckControllers::sideCount() const {
  int count = 0;
  // The count holds one per filled slot, so an empty deck gives 0.
  for (DeckSide side : kDeckSides) count += sides_[side] ? 1 : 0;
  return count;
}

std::vector<DeckControllers::Controller> DeckControllers::all() const {
  std::vector<Controller> all;
  if (center_) all.push_back(center_);
  for (DeckSide side : kDeckSides) {
    if (sides_[side]) all.push_back(sides_[side]);
  }
  return all;
}

int DeckControllers::sideOf(const pf::ViewController* controller) const {
  for (DeckSide side : kDeckSides) {
    // The null check keeps a null argument from matching an empty slot, whose get() is null too.
    if (controller && sides_[side].get() == controller) return static_cast<int>(side);
  }
  return PanelDeckController::kNotFound;
}

void DeckControllers::relay(const std::function<void(pf::ViewController& controller)>& call) const {
  // The order is the same as all(): the centre first, then the sides in kDeckSides order.
  if (center_) call(*center_);
  for (DeckSide side : kDeckSides) {
    if (sides_[side]) call(*sides_[side]);
  }
}

void DeckControllers::set(Controller controller, DeckSide side) {
  Controller* slot = sides_.find(side);
  // A side that has no slot in the map changes nothing.
  if (!slot) return;
  Controller previous = *slot;
  // Storing the same controller, or null into an empty slot, does nothing. This also ends the
  // recursive set(nullptr, oldSide) below.
  if (controller == previous) return;
  // Where the newcomer sat before (a side or the centre): that place is emptied, whatever the slot held.
  const int oldSide = controller ? sideOf(controller.get()) : PanelDeckController::kNotFound;
  // The newcomer takes the previous child's frame when that view is loaded, and the reference
  // bounds otherwise.
  Rect frame = deck_.referenceBounds();
  // Appearance calls and view moves happen only once the deck's view has first appeared. Before
  // that, only the parent links change.
  const bool shown = deck_.viewFirstAppeared_;
  // sides_[side] still holds the previous child when this runs. stepAppearance skips any step the
  // side doesn't stand at, so for a hidden side only the view removal has an effect.
  auto before = [this, side, shown] {
    if (!shown) return;
    stepAppearance(side, false, DeckAppearanceShown, DeckAppearanceTransitioning);
    if (sides_[side] && sides_[side]->isViewLoaded()) sides_[side]->view()->removeFromSuperview();
    stepAppearance(side, false, DeckAppearanceTransitioning, DeckAppearanceHidden);
  };
  // The detach order is: willMove(nullptr), the appearance steps with view removal, clearing the
  // deck pointer, removal from the parent, then didMove(nullptr).
  if (previous) {
    frame = previous->isViewLoaded() ? previous->view()->frame() : frame;
    previous->willMoveToParentViewController(nullptr);
    before();
    setPanelDeckController(*previous, nullptr);
    previous->removeFromParentViewController();
    previous->didMoveToParentViewController(nullptr);
  }
  // A newcomer that was the centre is detached from the centre before it takes the side.
  if (controller && controller == center_) setCenter(nullptr);
  // The recursion detaches the newcomer from its old side. Inside it the controller is null, so
  // oldSide is kNotFound and the recursion goes no deeper.
  if (oldSide != PanelDeckController::kNotFound) set(nullptr, static_cast<DeckSide>(oldSide));
  // The slot is filled before the finish block runs, so the block's check below finds this
  // controller.
  sides_[side] = controller;
  if (!controller) return;
  // A weak reference keeps a queued block from keeping the deck alive.
  std::weak_ptr<PanelDeckController> weak = deck_.sharedAs<PanelDeckController>();
  enqueueFinishTransitionBlock(
      [weak, controller, side, frame, shown] {
        auto deck = weak.lock();
        // The block is dropped if the deck is gone or the slot was given to another controller
        // before the block ran.
        if (!deck || deck->controllerForSide(side) != controller) return;
        // The parent is chosen in this order: the deck's parent's parent, then the deck's
        // presenter, then the deck itself.
        auto parent = deck->parentViewController() ? deck->parentViewController()->parentViewController() : nullptr;
        if (!parent) parent = deck->presentingViewController();
        if (!parent) parent = deck;
        parent->addChildViewController(controller);
        setPanelDeckController(*controller, deck);
        if (shown) {
          // The side view is put in place between the Hidden→Transitioning step and the
          // Transitioning→Shown step, so the child hears both halves around its insertion.
          deck->notifyAppearanceForSide(side, false, DeckAppearanceHidden, DeckAppearanceTransitioning);
          deck->hideAppropriateSideViews();
          auto view = controller->view();
          view->setFrame(frame);
          view->setAutoresizingMask(View::kFlexibleWidth | View::kFlexibleHeight);
          if (View* sliding = deck->slidingControllerView(); sliding && deck->slidingController()) {
            // The side view goes below the sliding view so the centre covers it until the side
            // opens.
            deck->referenceView()->insertSubviewBelow(view, sliding);
          } else {
            deck->referenceView()->addSubview(view);
          }
          deck->notifyAppearanceForSide(side, false, DeckAppearanceTransitioning, DeckAppearanceShown);
        }
        controller->didMoveToParentViewController(parent.get());
        deck->applyCenterViewOpacityIfNeeded();
      },
      controller);
}

void DeckControllers::setCenter(Controller controller) {
  // Setting the same centre again, or nullptr on a deck without a centre, does nothing.
  if (controller == center_) return;
  Rect frame = deck_.referenceBounds();
  const bool shown = deck_.viewFirstAppeared_;
  // The side the new centre sat in is emptied, also on a deck without a centre.
  for (DeckSide side : kDeckSides) {
    // set(nullptr, side) runs the full side detachment before the controller becomes the centre.
    if (controller && sides_[side] == controller) set(nullptr, side);
  }
  // Copying into old keeps the outgoing centre alive while center_ is still being replaced.
  if (auto old = center_) {
    if (old->isViewLoaded()) frame = old->view()->frame();
    old->willMoveToParentViewController(nullptr);
    // The disappearance calls bracket the teardown: the shadow is restored, the panners are
    // removed, and both views leave their superviews.
    if (shown) {
      old->beginAppearanceTransition(false, false);
      deck_.restoreShadowToSlidingView();
      deck_.removePanners();
      if (old->isViewLoaded()) old->view()->removeFromSuperview();
      old->endAppearanceTransition();
      if (deck_.centerView()) deck_.centerView()->removeFromSuperview();
    }
    // Dropping the observations stops the old centre's title and tab-bar changes from reaching the
    // deck.
    centerTitleObservation_.remove();
    tabBarObservations_.clear();
    setPanelDeckController(*old, nullptr);
    old->removeFromParentViewController();
    old->didMoveToParentViewController(nullptr);
  }
  // center_ is assigned before observeCenter, which reads it.
  center_ = controller;
  if (!controller) return;
  controller->willMoveToParentViewController(&deck_);
  deck_.addChildViewController(controller);
  setPanelDeckController(*controller, deck_.sharedAs<PanelDeckController>());
  observeCenter();
  deck_.setTitle(controller->title());
  if (followsTabBarItem_) {
    observeCenterTabBarItem();
    copyCenterTabBarItem();
    deck_.setHidesBottomBarWhenPushed(controller->hidesBottomBarWhenPushed());
  }
  // view() is called so the view is loaded before opacity and corner radius are applied to it.
  controller->view();
  deck_.applyCenterViewOpacityIfNeeded();
  deck_.applyCenterViewCornerRadiusAnimated(false);
  if (shown) {
    deck_.view()->addSubview(deck_.centerView());
    controller->beginAppearanceTransition(true, false);
    auto navigation = std::dynamic_pointer_cast<pf::NavigationController>(controller);
    const bool barShown = navigation && !navigation->isNavigationBarHidden();
    // A visible navigation bar is hidden while the view is placed and shown again right after,
    // both without animation.
    if (barShown) navigation->setNavigationBarHidden(true, false);
    // The sliding and reference views are picked after the centre view is in the deck's view and
    // before the child's view gets its frame.
    deck_.setSlidingAndReferenceViews();
    auto centerControllerView = controller->view();
    centerControllerView->setFrame(frame);
    centerControllerView->setAutoresizingMask(View::kFlexibleWidth | View::kFlexibleHeight);
    centerControllerView->setHidden(false);
    deck_.centerView()->addSubview(centerControllerView);
    if (barShown) navigation->setNavigationBarHidden(false, false);
    deck_.addPanners();
    deck_.applyShadowToSlidingViewAnimated(false);
    controller->endAppearanceTransition();
  }
  controller->didMoveToParentViewController(&deck_);
  // If a side is already open, centerViewHidden runs after the new centre is in place.
  if (deck_.isAnySideOpen()) deck_.centerViewHidden();
}

// --- Steps that wait for a place in the hierarchy ---------------------------------------------

void DeckControllers::enqueueFinishTransitionBlock(FinishTransitionBlock block, const Controller& controller) {
  // willMove is sent at once, even when the rest of the attachment has to wait.
  controller->willMoveToParentViewController(&deck_);
  if (deck_.referenceView()) {
    block();
    return;
  }
  // The deck pointer is set now, so a waiting child already points at its deck.
  setPanelDeckController(*controller, deck_.sharedAs<PanelDeckController>());
  // Only the first waiting block creates the list and starts watching the deck's placement. Later
  // blocks just join that list.
  if (!finishBlocks_) {
    finishBlocks_ = std::make_shared<std::vector<FinishTransitionBlock>>();
    std::weak_ptr<PanelDeckController> weak = deck_.sharedAs<PanelDeckController>();
    auto handler = [weak](const std::string&) {
      if (auto deck = weak.lock()) deck->finishTransitionBlocks();
    };
    placementObservations_.clear();
    placementObservations_.push_back(pf::ChangeObservers::observe(deck_, "parentViewController", handler));
    placementObservations_.push_back(pf::ChangeObservers::observe(deck_, "presentingViewController", handler));
  }
  finishBlocks_->push_back(std::move(block));
}

void DeckControllers::finishTransitionBlocks() {
  // The blocks stay queued until the deck has a parent or a presenter, and also a reference view.
  if (!deck_.parentViewController() && !deck_.presentingViewController()) return;
  if (!deck_.referenceView() || !finishBlocks_) return;
  placementObservations_.clear();
  // The list is moved out before its blocks run. A block that queues again therefore starts a
  // fresh list and fresh observations instead of adding to the list being run.
  auto blocks = std::move(finishBlocks_);
  finishBlocks_.reset();
  for (auto& block : *blocks) block();
}

// --- The centre's title and tab-bar item ------------------------------------------------------

void DeckControllers::observeCenter() {
  std::weak_ptr<PanelDeckController> weak = deck_.sharedAs<PanelDeckController>();
  centerTitleObservation_ = pf::ChangeObservers::observe(*center_, "title", [weak](const std::string&) {
    // The handler goes through the weak deck, so observing the centre doesn't keep the deck alive.
    if (auto deck = weak.lock()) deck->controllers_.centerTitleChanged();
  });
}

void DeckControllers::observeCenterTabBarItem() {
  // Clearing first stops a repeat call from stacking duplicate observers.
  tabBarObservations_.clear();
  std::weak_ptr<PanelDeckController> weak = deck_.sharedAs<PanelDeckController>();
  auto handler = [weak](const std::string& key) {
    if (auto deck = weak.lock()) deck->controllers_.centerTabBarItemChanged(key);
  };
  tabBarObservations_.push_back(pf::ChangeObservers::observe(*center_, "tabBarItem", handler));
  tabBarObservations_.push_back(pf::ChangeObservers::observe(*center_, "hidesBottomBarWhenPushed", handler));
  auto item = center_->tabBarItem();
  // Title and image are watched on the centre's current item. A change of "tabBarItem" calls this
  // method again to move to the new item.
  tabBarObservations_.push_back(pf::ChangeObservers::observe(*item, "title", handler));
  tabBarObservations_.push_back(pf::ChangeObservers::observe(*item, "image", handler));
}

void DeckControllers::copyCenterTabBarItem() {
  if (!center_) return;
  auto from = center_->tabBarItem();
  auto to = deck_.tabBarItem();
  to->setTitle(from->title());
  to->setImage(from->image());
}

void DeckControllers::centerTabBarItemChanged(const std::string& key) {
  if (!center_) return;
  // hidesBottomBarWhenPushed is copied to the deck and to its tab-bar controller. It never touches
  // the item.
  if (key == "hidesBottomBarWhenPushed") {
    const bool hides = center_->hidesBottomBarWhenPushed();
    deck_.setHidesBottomBarWhenPushed(hides);
    if (auto tabs = deck_.tabBarController()) tabs->setHidesBottomBarWhenPushed(hides);
    return;
  }
  // A new item on the centre: follow that one from now on.
  if (key == "tabBarItem") observeCenterTabBarItem();
  copyCenterTabBarItem();
}

void DeckControllers::centerTitleChanged() {
  if (!center_) return;
  // The comparison skips a setTitle that would change nothing.
  if (deck_.title() != center_->title()) deck_.setTitle(center_->title());
}

void DeckControllers::setFollowsTabBarItem(bool follow) {
  // The old observations are dropped whatever the new value. Turning following on without a centre
  // waits for setCenter to start it.
  if (followsTabBarItem_) tabBarObservations_.clear();
  followsTabBarItem_ = follow;
  if (follow && center_) {
    observeCenterTabBarItem();
    copyCenterTabBarItem();
  }
}

// --- Appearance -------------------------------------------------------------------------------

DeckAppearanceState DeckControllers::appearance(DeckSide side) const {
  const DeckAppearanceState* appeared = appeared_.find(side);
  // A side outside the map reads as Hidden.
  return appeared ? *appeared : DeckAppearanceHidden;
}

bool DeckControllers::stepAppearance(DeckSide side, bool animated, DeckAppearanceState from,
                                     DeckAppearanceState to) {
  DeckAppearanceState* appeared = appeared_.find(side);
  if (!appeared) return false;
  // While the deck itself stands below `to`, the new state is only recorded and the child hears
  // nothing. transitionAppearance sends it when the deck moves. For example, a side opened to
  // Shown while the deck is Hidden just records Shown.
  if (deck_.viewAppearance() < to) {
    *appeared = to;
    return true;
  }
  // The step is skipped, while still returning true, when the side is not at `from`. Upward, that
  // means already past it; downward, already below it.
  if (from < to ? *appeared > from : *appeared < from) return true;
  *appeared = to;
  if (auto controller = sides_[side]) {
    controller->view();
    sendDeckAppearance(*controller, from, to, animated);
  }
  return true;
}

void DeckControllers::transitionAppearance(DeckAppearanceState from, DeckAppearanceState to, bool animated) {
  for (DeckSide side : kDeckSides) {
    const Controller& controller = sides_[side];
    if (!controller) continue;
    // Upward, only sides recorded above `from` follow the deck. Downward, sides at or above `from`
    // follow. For example, when the deck goes Hidden→Transitioning, a side recorded Shown hears it
    // and a hidden side stays silent.
    if (from < to ? appeared_[side] <= from : appeared_[side] < from) continue;
    sendDeckAppearance(*controller, from, to, animated);
  }
}

}  // namespace ui
