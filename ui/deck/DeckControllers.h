#pragma once
// The deck's controllers and their lifecycle: the centre and the four side slots, setting and
// replacing them (a newcomer leaves the place it sat in), the steps that wait until the deck has a
// place in the hierarchy, the centre's title and tab-bar item the deck follows, and the appearance
// calls each side's controller hears. A part of PanelDeckController, which owns it; main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/ChangeObservers.h"
#include "ui/Namespace.h"
#include "ui/deck/DeckSideMap.h"
#include "ui/deck/PanelDeckTypes.h"

namespace pf {
class ViewController;
}  // namespace pf

namespace ui {

class DeckControllers {
 public:
  using Controller = std::shared_ptr<pf::ViewController>;
  using FinishTransitionBlock = std::function<void()>;

  explicit DeckControllers(PanelDeckController& deck) : deck_(deck) {}
  DeckControllers(const DeckControllers&) = delete;
  DeckControllers& operator=(const DeckControllers&) = delete;

  const Controller& center() const { return center_; }
  // Null for an empty slot or a side outside the four.
  Controller forSide(DeckSide side) const;
  int sideCount() const;
  // The existing controllers: centre, left, right, top, bottom.
  std::vector<Controller> all() const;
  // The side whose slot holds exactly this controller, else PanelDeckController::kNotFound.
  int sideOf(const pf::ViewController* controller) const;
  void set(Controller controller, DeckSide side);
  void setCenter(Controller controller);

  void enqueueFinishTransitionBlock(FinishTransitionBlock block, const Controller& controller);
  void finishTransitionBlocks();
  size_t pendingFinishTransitionBlocks() const { return finishBlocks_ ? finishBlocks_->size() : 0; }

  bool followsTabBarItem() const { return followsTabBarItem_; }
  void setFollowsTabBarItem(bool follow);

  DeckAppearanceState appearance(DeckSide side) const;
  // A side's controller moves from one appearance state to the next (the step is skipped when the
  // side is not where it starts); false for a side outside the four.
  bool stepAppearance(DeckSide side, bool animated, DeckAppearanceState from, DeckAppearanceState to);
  // Every side's controller that stands at `from` moves to `to` with the deck's own appearance.
  void transitionAppearance(DeckAppearanceState from, DeckAppearanceState to, bool animated);
  // The centre, then each side's controller.
  void relay(const std::function<void(pf::ViewController& controller)>& call) const;

 private:
  void observeCenter();
  void observeCenterTabBarItem();
  void copyCenterTabBarItem();
  void centerTabBarItemChanged(const std::string& key);
  void centerTitleChanged();

  PanelDeckController& deck_;
  Controller center_;
  DeckSideMap<Controller> sides_;
  DeckSideMap<DeckAppearanceState> appeared_{DeckAppearanceHidden};
  std::shared_ptr<std::vector<FinishTransitionBlock>> finishBlocks_;
  bool followsTabBarItem_ = false;
  pf::ChangeObservers::Observation centerTitleObservation_;
  std::vector<pf::ChangeObservers::Observation> tabBarObservations_;
  std::vector<pf::ChangeObservers::Observation> placementObservations_;
};

}  // namespace ui
