/*
 * Implements the deck by handing most calls to one of its parts (controllers, layout, opening,
 * panning, shadow, fan-out). The logic kept here covers construction, keeping the title in step, a
 * few guards and the view-controller lifecycle. Appearance runs from Hidden to Transitioning to
 * Shown and back. Each step moves the centre controller's own appearance transition and steps the
 * sides through the controllers part. The first viewWillAppear arranges the views, possibly one
 * tick later, then sets up panners and the centre's state; a later appearance replays a rotation
 * that shouldAutorotate recorded and that was not yet arranged. Rotation calls reach the children
 * by hand, and the centre controller answers the orientation questions.
 */
#include "ui/deck/PanelDeckController.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Path.h"
#include "platform/ui/application/Application.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/events/PanGestureRecognizer.h"
#include "platform/ui/layers/BasicAnimation.h"
#include "platform/ui/layers/Layer.h"
#include "platform/ui/layers/ShapeLayer.h"
#include "platform/ui/views/Window.h"
#include "ui/deck/PanelDeckItem.h"
#include "ui/deck/PanelDeckView.h"

namespace ui {

namespace {

using pf::Rect;
using pf::View;

}  // namespace

// --- Construction -----------------------------------------------------------------------------

PanelDeckController::PanelDeckController() = default;

PanelDeckController::~PanelDeckController() {
  // cleanup() runs while every part is still alive: the layout part forgets its views and the
  // opening part drops the tapper. The members themselves are destroyed only after the body ends.
  cleanup();
  // The controllers' links are weak and expire with the deck; the slots go with the members.
}

std::shared_ptr<PanelDeckController> PanelDeckController::create(Controller center, Controller left,
                                                                 Controller right, Controller top,
                                                                 Controller bottom) {
  // The deck comes back in a shared pointer because viewWillAppear takes shared and weak
  // references to it through sharedAs, for its bounds observer and its delayed blocks.
  auto deck = std::make_shared<PanelDeckController>();
  // The centre is set even when it is null, but a side slot is set only for a non-null controller,
  // so a null side argument leaves that slot as constructed.
  deck->setCenterController(std::move(center));
  if (left) deck->setLeftController(std::move(left));
  if (right) deck->setRightController(std::move(right));
  if (top) deck->setTopController(std::move(top));
  if (bottom) deck->setBottomController(std::move(bottom));
  return deck;
}

void PanelDeckController::cleanup() {
  // Shared by the destructor and viewDidUnload, so the same two parts let go of their views and
  // tapper in both cases.
  layout_.forget();
  opening_.dropTapper();
}

PanelDeckView* PanelDeckController::deckView() const {
  // Answers null before the view is loaded, and also null when the loaded view is not a
  // PanelDeckView. The const_cast is needed only because view() is not const.
  if (!isViewLoaded()) return nullptr;
  return dynamic_cast<PanelDeckView*>(const_cast<PanelDeckController*>(this)->view().get());
}

// --- Controllers ------------------------------------------------------------------------------

PanelDeckController::Controller PanelDeckController::controllerForSide(DeckSide side) const {
  return controllers_.forSide(side);
}

int PanelDeckController::sideControllerCount() const { return controllers_.sideCount(); }

std::vector<PanelDeckController::Controller> PanelDeckController::controllers() const { return controllers_.all(); }

void PanelDeckController::doForControllers(const ControllerBlock& block) const {
  if (!block) return;
  // Visits the four sides in kDeckSides order and never the centre. The block gets each slot's
  // controller as forSide returns it, which may be empty. An empty block makes the whole call a
  // no-op.
  for (DeckSide side : kDeckSides) block(controllers_.forSide(side), side);
}

int PanelDeckController::sideForController(const pf::ViewController* controller) const {
  return controllers_.sideOf(controller);
}

void PanelDeckController::setController(Controller controller, DeckSide side) {
  controllers_.set(std::move(controller), side);
}

void PanelDeckController::setCenterController(Controller controller) { controllers_.setCenter(std::move(controller)); }

void PanelDeckController::enqueueFinishTransitionBlock(FinishTransitionBlock block, const Controller& controller) {
  controllers_.enqueueFinishTransitionBlock(std::move(block), controller);
}

void PanelDeckController::finishTransitionBlocks() { controllers_.finishTransitionBlocks(); }

void PanelDeckController::setAutomaticallyUpdateTabBarItems(bool update) { controllers_.setFollowsTabBarItem(update); }

void PanelDeckController::setTitle(std::optional<std::string> title) {
  // Keeps the deck's title and the centre's in step without setting either when nothing changes.
  // With the centre titled "Mail", setTitle("Inbox") differs, so both take "Inbox".
  // setTitle("Mail") equals the centre's title, so only the deck's own title is set, and only if
  // it differs. Without a centre the centre's title counts as none, so a real title sets just the
  // deck's.
  const auto& center = centerController();
  const auto centerTitle = center ? center->title() : std::optional<std::string>();
  if (title != centerTitle) {
    pf::ViewController::setTitle(title);
    if (center) center->setTitle(title);
  } else if (this->title() != title) {
    pf::ViewController::setTitle(title);
  }
}

DeckSide PanelDeckController::oppositeOfSide(DeckSide side) {
  // Pairs left with right and top with bottom; None and any value outside the four answer None.
  switch (side) {
    case DeckSide::Left: return DeckSide::Right;
    case DeckSide::Right: return DeckSide::Left;
    case DeckSide::Top: return DeckSide::Bottom;
    case DeckSide::Bottom: return DeckSide::Top;
    default: return DeckSide::None;
  }
}

DeckOffsetOrientation PanelDeckController::orientationOfSide(DeckSide side) {
  // A side that is none of the four answers DeckOffsetNone.
  if (side == DeckSide::Left || side == DeckSide::Right) return DeckOffsetHorizontal;
  if (side == DeckSide::Top || side == DeckSide::Bottom) return DeckOffsetVertical;
  return DeckOffsetNone;
}

void PanelDeckController::setNavigationControllerBehavior(unsigned behavior) {
  // viewFirstAppeared_ turns true in the first viewWillAppear and goes back to false only in
  // loadView. So the behaviour can be changed before the first appearance or after the view has
  // been loaded again. The unsigned value is cast to the enum as given.
  if (viewFirstAppeared_) {
    throw pf::ContractViolation("Cannot set navigationcontroller behavior when the view deck is already showing.");
  }
  navigationBehavior_ = static_cast<DeckNavigationControllerBehavior>(behavior);
}

// --- Sizes and ledges (the panning part keeps them) ---------------------------------------------

double PanelDeckController::ledge(DeckSide side) const { return panning_.ledge(side); }
double PanelDeckController::sizeAsLedge(double size, DeckSide side) const { return panning_.sizeAsLedge(size, side); }
double PanelDeckController::ledgeAsSize(double ledge, unsigned mode, DeckSide side) const {
  return panning_.ledgeAsSize(ledge, mode, side);
}
// Reads the ledge in the current sizeMode_, through the two-argument ledgeAsSize in the header.
double PanelDeckController::sizeForSide(DeckSide side) const { return ledgeAsSize(ledge(side), side); }
void PanelDeckController::setLedgeValue(double ledge, DeckSide side) { panning_.setLedge(ledge, side); }
void PanelDeckController::setSize(double size, DeckSide side, std::function<void(bool finished)> completion) {
  panning_.setSize(size, side, std::move(completion));
}
void PanelDeckController::setMaxSize(double size, std::function<void(bool finished)> completion) {
  panning_.setMaxSize(size, std::move(completion));
}

// --- Notifications and appearance -------------------------------------------------------------

bool PanelDeckController::checkCanOpenSide(DeckSide side) {
  // A side that is already open answers false without asking any delegate. Otherwise the fan-out
  // puts shouldOpenViewSide to the delegates and its check decides the answer.
  if (isSideOpen(side)) return false;
  return fanOut_.check([this, side](PanelDeckControllerDelegate& d) { return d.shouldOpenViewSide(*this, side); });
}

bool PanelDeckController::checkCanCloseSide(DeckSide side, bool animated) {
  // Mirrors checkCanOpenSide: a side that is already closed answers false before any delegate is
  // asked.
  if (isSideClosed(side)) return false;
  return fanOut_.check(
      [this, side, animated](PanelDeckControllerDelegate& d) { return d.shouldCloseViewSide(*this, side, animated); });
}

// A side opening ends the editing in the centre: its keyboard bar would stand over the side.
void PanelDeckController::notifyWillOpenSide(DeckSide side, bool animated) {
  // The isViewLoaded test leaves out a centre whose view is not loaded. The delegates are told
  // only after editing has ended.
  if (const auto& center = centerController(); center && center->isViewLoaded()) center->view()->endEditing(true);
  fanOut_.willOpenSide(side, animated);
}
void PanelDeckController::notifyDidOpenSide(DeckSide side, bool animated) { fanOut_.didOpenSide(side, animated); }
void PanelDeckController::notifyWillCloseSide(DeckSide side, bool animated) { fanOut_.willCloseSide(side, animated); }
void PanelDeckController::notifyDidCloseSide(DeckSide side, bool animated) { fanOut_.didCloseSide(side, animated); }
void PanelDeckController::notifyDidChangeOffset(double offset, unsigned orientation, bool panning) {
  // The orientation arrives as unsigned and is cast to DeckOffsetOrientation for the fan-out.
  fanOut_.didChangeOffset(offset, static_cast<DeckOffsetOrientation>(orientation), panning);
}

DeckAppearanceState PanelDeckController::sideAppearance(DeckSide side) const { return controllers_.appearance(side); }

void PanelDeckController::notifyAppearanceForSide(DeckSide side, bool animated, DeckAppearanceState from,
                                                  DeckAppearanceState to) {
  controllers_.stepAppearance(side, animated, from, to);
}

void PanelDeckController::transitionAppearanceFrom(DeckAppearanceState from, DeckAppearanceState to, bool animated) {
  controllers_.transitionAppearance(from, to, animated);
}

// --- Opening and closing (the opening part) ----------------------------------------------------

void PanelDeckController::setBounceDurationFactor(double factor) {
  // Example: 1.5 becomes 0.99, -0.2 becomes 0, and 0.5 is kept.
  bounceDurationFactor_ = std::clamp(factor, 0.0, 0.99);
}

bool PanelDeckController::openSideView(DeckSide side, bool animated, DeckCompletionBlock completion) {
  // Without a duration the opening part is given 0, the same value the duration-less close
  // overload passes.
  return opening_.open(side, animated, 0, std::move(completion));
}
bool PanelDeckController::openSideView(DeckSide side, bool animated, double duration, DeckCompletionBlock completion) {
  return opening_.open(side, animated, duration, std::move(completion));
}
bool PanelDeckController::openSideView(DeckSide side, double bounceOffset, double targetOffset,
                                       DeckBouncedBlock bounced, DeckCompletionBlock completion) {
  // The offset form of the bouncing open; openSideViewBouncing is the form that takes no offsets.
  return opening_.openBouncing(side, bounceOffset, targetOffset, std::move(bounced), std::move(completion));
}
bool PanelDeckController::closeSideView(DeckSide side, bool animated, DeckCompletionBlock completion) {
  return opening_.close(side, animated, 0, std::move(completion));
}
bool PanelDeckController::closeSideView(DeckSide side, bool animated, double duration, DeckCompletionBlock completion) {
  return opening_.close(side, animated, duration, std::move(completion));
}
bool PanelDeckController::closeSideView(DeckSide side, double bounceOffset, DeckBouncedBlock bounced,
                                        DeckCompletionBlock completion) {
  return opening_.closeBouncing(side, bounceOffset, std::move(bounced), std::move(completion));
}
bool PanelDeckController::toggleSideView(DeckSide side, bool animated, DeckCompletionBlock completion) {
  return opening_.toggle(side, animated, std::move(completion));
}
bool PanelDeckController::openSideViewBouncing(DeckSide side, DeckBouncedBlock bounced, DeckCompletionBlock completion) {
  return opening_.openBouncing(side, std::move(bounced), std::move(completion));
}
bool PanelDeckController::closeSideViewBouncing(DeckSide side, DeckBouncedBlock bounced, DeckCompletionBlock completion) {
  return opening_.closeBouncing(side, std::move(bounced), std::move(completion));
}
bool PanelDeckController::toggleOpenView(bool animated, DeckCompletionBlock completion) {
  return opening_.switchToOpposite(animated, std::move(completion));
}
bool PanelDeckController::closeOpenView(bool animated, DeckCompletionBlock completion) {
  return opening_.closeOpen(animated, 0, std::move(completion));
}
bool PanelDeckController::closeOpenView(bool animated, double duration, DeckCompletionBlock completion) {
  return opening_.closeOpen(animated, duration, std::move(completion));
}
bool PanelDeckController::closeOpenViewBouncing(DeckBouncedBlock bounced, DeckCompletionBlock completion) {
  return opening_.closeOpenBouncing(std::move(bounced), std::move(completion));
}

// Per-side shorthands. The open forms go through the duration-less overload, while the close forms
// pass 0 straight to the duration overload, so both reach the opening part with 0. Only the left
// side has a close form that takes a duration.
bool PanelDeckController::toggleLeftView(bool animated, DeckCompletionBlock c) { return toggleSideView(DeckSide::Left, animated, std::move(c)); }
bool PanelDeckController::openLeftView(bool animated, DeckCompletionBlock c) { return openSideView(DeckSide::Left, animated, std::move(c)); }
bool PanelDeckController::closeLeftView(bool animated, DeckCompletionBlock c) { return closeSideView(DeckSide::Left, animated, 0, std::move(c)); }
bool PanelDeckController::closeLeftView(bool animated, double duration, DeckCompletionBlock c) { return closeSideView(DeckSide::Left, animated, duration, std::move(c)); }
bool PanelDeckController::openLeftViewBouncing(DeckBouncedBlock b, DeckCompletionBlock c) { return openSideViewBouncing(DeckSide::Left, std::move(b), std::move(c)); }
bool PanelDeckController::closeLeftViewBouncing(DeckBouncedBlock b, DeckCompletionBlock c) { return closeSideViewBouncing(DeckSide::Left, std::move(b), std::move(c)); }
bool PanelDeckController::toggleRightView(bool animated, DeckCompletionBlock c) { return toggleSideView(DeckSide::Right, animated, std::move(c)); }
bool PanelDeckController::openRightView(bool animated, DeckCompletionBlock c) { return openSideView(DeckSide::Right, animated, std::move(c)); }
bool PanelDeckController::closeRightView(bool animated, DeckCompletionBlock c) { return closeSideView(DeckSide::Right, animated, 0, std::move(c)); }
bool PanelDeckController::openRightViewBouncing(DeckBouncedBlock b, DeckCompletionBlock c) { return openSideViewBouncing(DeckSide::Right, std::move(b), std::move(c)); }
bool PanelDeckController::closeRightViewBouncing(DeckBouncedBlock b, DeckCompletionBlock c) { return closeSideViewBouncing(DeckSide::Right, std::move(b), std::move(c)); }
bool PanelDeckController::toggleTopView(bool animated, DeckCompletionBlock c) { return toggleSideView(DeckSide::Top, animated, std::move(c)); }
bool PanelDeckController::openTopView(bool animated, DeckCompletionBlock c) { return openSideView(DeckSide::Top, animated, std::move(c)); }
bool PanelDeckController::closeTopView(bool animated, DeckCompletionBlock c) { return closeSideView(DeckSide::Top, animated, 0, std::move(c)); }
bool PanelDeckController::openTopViewBouncing(DeckBouncedBlock b, DeckCompletionBlock c) { return openSideViewBouncing(DeckSide::Top, std::move(b), std::move(c)); }
bool PanelDeckController::closeTopViewBouncing(DeckBouncedBlock b, DeckCompletionBlock c) { return closeSideViewBouncing(DeckSide::Top, std::move(b), std::move(c)); }
bool PanelDeckController::toggleBottomView(bool animated, DeckCompletionBlock c) { return toggleSideView(DeckSide::Bottom, animated, std::move(c)); }
bool PanelDeckController::openBottomView(bool animated, DeckCompletionBlock c) { return openSideView(DeckSide::Bottom, animated, std::move(c)); }
bool PanelDeckController::closeBottomView(bool animated, DeckCompletionBlock c) { return closeSideView(DeckSide::Bottom, animated, 0, std::move(c)); }
bool PanelDeckController::openBottomViewBouncing(DeckBouncedBlock b, DeckCompletionBlock c) { return openSideViewBouncing(DeckSide::Bottom, std::move(b), std::move(c)); }
bool PanelDeckController::closeBottomViewBouncing(DeckBouncedBlock b, DeckCompletionBlock c) { return closeSideViewBouncing(DeckSide::Bottom, std::move(b), std::move(c)); }

bool PanelDeckController::canRightViewPushViewControllerOverCenterController() const {
  // True only when the centre is a NavigationController. With no centre, the dynamic_cast of a
  // null pointer yields null and the answer is false.
  return dynamic_cast<pf::NavigationController*>(centerController().get()) != nullptr;
}

void PanelDeckController::rightViewPushViewControllerOverCenterController(const Controller& controller) {
  opening_.pushOverCenter(controller);
}

// --- The centre while a side is open (the opening part) ----------------------------------------

void PanelDeckController::setCenterhiddenInteractivity(unsigned interactivity) {
  // The new value is stored first. It is applied at once only while some side is not closed,
  // whether open or still moving; with every side closed nothing more happens here. Example: 0
  // while the left side is open makes the centre visible, and any non-zero value hides it.
  centerInteractivity_ = static_cast<DeckCenterHiddenInteractivity>(interactivity);
  bool anyOpen = false;
  for (DeckSide side : kDeckSides) anyOpen = anyOpen || !isSideClosed(side);
  if (!anyOpen) return;
  if (interactivity != 0) {
    centerViewHidden();
  } else {
    centerViewVisible();
  }
}

void PanelDeckController::centerViewHidden() { opening_.centerHidden(); }
void PanelDeckController::centerViewVisible() { opening_.centerVisible(); }
void PanelDeckController::centerTapped() { opening_.centerTapped(); }
void PanelDeckController::setAccessibilityForCenterTapper() { opening_.setTapperAccessibility(); }
void PanelDeckController::setCenterTapperAccessibilityLabel(std::optional<std::string> label) {
  opening_.setTapperLabel(std::move(label));
}
void PanelDeckController::setCenterTapperAccessibilityHint(std::optional<std::string> hint) {
  opening_.setTapperHint(std::move(hint));
}
void PanelDeckController::disableUserInteraction() { opening_.disableUserInteraction(); }
void PanelDeckController::enableUserInteraction() { opening_.enableUserInteraction(); }

// --- Panning, parallax and the preview bounce (the panning part) -------------------------------

void PanelDeckController::setPanningMode(unsigned mode) {
  panningMode_ = static_cast<DeckPanningMode>(mode);
  // Before the first appearance no re-add is asked for, because the first viewWillAppear asks for
  // panners itself.
  if (viewFirstAppeared_) setNeedsAddPanners();
}

void PanelDeckController::setPanningView(std::shared_ptr<View> view) {
  // An identical view is ignored. A new one causes a re-add only after the first appearance, and
  // only in DeckPanningPanningView mode, the one mode this setter re-adds panners for.
  if (view == panningView_) return;
  panningView_ = std::move(view);
  if (viewFirstAppeared_ && panningMode_ == DeckPanningPanningView) setNeedsAddPanners();
}

void PanelDeckController::setPanningCancelsTouchesInView(bool cancels) {
  // The flag is kept for the getter and also handed on to the panning part.
  panningCancelsTouchesInView_ = cancels;
  panning_.setCancelsTouchesInView(cancels);
}

void PanelDeckController::disablePanOverViewsOfClass(const pf::Class& cls) { panning_.disablePanOverViewsOfClass(cls); }
void PanelDeckController::enablePanOverViewsOfClass(const pf::Class& cls) { panning_.enablePanOverViewsOfClass(cls); }
bool PanelDeckController::canPanOverViewsOfClass(const pf::Class& cls) const {
  return panning_.isPanDisabledOverViewsOfClass(cls);
}
std::vector<const pf::Class*> PanelDeckController::viewClassesWithDisabledPan() const {
  return panning_.viewClassesWithDisabledPan();
}
void PanelDeckController::addPanners() { panning_.addPanners(); }
void PanelDeckController::removePanners() { panning_.removePanners(); }
void PanelDeckController::setNeedsAddPanners() { panning_.setNeedsAddPanners(); }
bool PanelDeckController::hasActivePanner() const { return panning_.hasActivePanner(); }
double PanelDeckController::locationOfPanner(pf::PanGestureRecognizer& panner, unsigned orientation) const {
  return panning_.locationOfPanner(panner, orientation);
}
std::optional<bool> PanelDeckController::gestureRecognizerShouldBegin(pf::GestureRecognizer& recognizer) {
  // All three gesture-delegate answers come from the panning part and are passed through
  // unchanged, an empty optional included.
  return panning_.shouldBegin(recognizer);
}
std::optional<bool> PanelDeckController::shouldReceiveTouch(pf::GestureRecognizer& recognizer, pf::Touch& touch) {
  return panning_.shouldReceiveTouch(recognizer, touch);
}
std::optional<bool> PanelDeckController::shouldRecognizeSimultaneously(pf::GestureRecognizer& recognizer,
                                                                       pf::GestureRecognizer& other) {
  return panning_.shouldRecognizeSimultaneously(recognizer, other);
}
void PanelDeckController::setParallax() { panning_.setParallax(); }
Rect PanelDeckController::getLeftParallax() const { return panning_.leftParallax(); }
Rect PanelDeckController::getRightParallax() const { return panning_.rightParallax(); }

std::optional<std::vector<double>> PanelDeckController::bouncingValuesForViewSide(DeckSide side, double maximumBounce,
                                                                                  float numberOfBounces,
                                                                                  float dampingFactor,
                                                                                  double duration) const {
  return panning_.bouncingValues(side, maximumBounce, numberOfBounces, dampingFactor, duration);
}

bool PanelDeckController::previewBounceView(DeckSide side, DeckCompletionBlock completion) {
  // Defaults chain: a distance of 40, a duration of 1.2 and a delegate call. The next overload
  // adds 4 bounces with a damping factor of 0.4, and the last hands all the values to the panning
  // part.
  return previewBounceView(side, 40.0, 1.2, true, std::move(completion));
}

bool PanelDeckController::previewBounceView(DeckSide side, double distance, double duration, bool callDelegate,
                                            DeckCompletionBlock completion) {
  return previewBounceView(side, distance, duration, 4.0f, 0.4f, callDelegate, std::move(completion));
}

bool PanelDeckController::previewBounceView(DeckSide side, double distance, double duration, float numberOfBounces,
                                            float dampingFactor, bool callDelegate, DeckCompletionBlock completion) {
  return panning_.previewBounce(side, distance, duration, numberOfBounces, dampingFactor, callDelegate,
                                std::move(completion));
}

// --- View lifecycle ---------------------------------------------------------------------------

void PanelDeckController::loadView() {
  // Resets the offset and the first-appearance flag, so a view loaded again goes through the full
  // first-appearance setup in viewWillAppear. The appearance state also starts again at Hidden.
  layout_.resetOffset();
  viewFirstAppeared_ = false;
  viewAppeared_ = DeckAppearanceHidden;
  // The deck view starts at the main screen's application frame. It is flagged for an offset
  // adjustment when a navigation controller presented the deck, it stretches in both directions
  // with its superview, and it clips its subviews to its bounds.
  auto deckView = std::make_shared<PanelDeckView>(pf::Screen::mainScreen().applicationFrame());
  if (std::dynamic_pointer_cast<pf::NavigationController>(presentingViewController())) {
    deckView->setNeedsOffsetAdjustment();
  }
  deckView->setAutoresizingMask(View::kFlexibleWidth | View::kFlexibleHeight);
  deckView->setAutoresizesSubviews(true);
  deckView->setClipsToBounds(true);
  setView(deckView);
}

void PanelDeckController::viewDidLoad() {
  pf::ViewController::viewDidLoad();
  // The centre view is loaded only after the base class has finished its own viewDidLoad.
  layout_.loadCenterView();
}

void PanelDeckController::viewDidLayoutSubviews() {
  pf::ViewController::viewDidLayoutSubviews();
  // Leaves early unless the sliding view has a shape-layer mask with a path. Mask and shadow are
  // redone without animation only when the path's bounding size no longer matches the layer's
  // bounds. A 320 by 460 path on a layer that is now 320 by 504 is rebuilt; a path of equal size
  // is left alone.
  View* sliding = slidingControllerView();
  auto mask = sliding ? std::dynamic_pointer_cast<pf::ShapeLayer>(sliding->layer()->mask()) : nullptr;
  if (!mask || !mask->path()) return;
  if (mask->path()->boundingBox().size == sliding->layer()->bounds().size) return;
  applyCenterViewCornerRadiusAnimated(false);
  applyShadowToSlidingViewAnimated(false);
}

void PanelDeckController::viewDidUnload() {
  // cleanup runs before the base class's viewDidUnload.
  cleanup();
  pf::ViewController::viewDidUnload();
}

void PanelDeckController::viewWillAppear(bool animated) {
  pf::ViewController::viewWillAppear(animated);
  std::weak_ptr<PanelDeckController> weak = sharedAs<PanelDeckController>();
  // The observer holds the deck only weakly, so it cannot keep the deck alive. viewDidDisappear
  // removes it, and each appearance installs a fresh one.
  boundsObservation_ = pf::ChangeObservers::observe(*view(), "bounds", [weak](const std::string&) {
    if (auto deck = weak.lock()) deck->layout_.boundsChanged();
  });
  // First appearance: placing the sliding and reference views may fail at this point. The shared
  // flag records whether arranging happened, and the block run 0.001 s later on the main queue
  // retries when it did not. Either way, that block sets the sliding frame for the current offset
  // without animation and hides the side views. The block holds the deck strongly until it runs.
  if (!viewFirstAppeared_) {
    viewFirstAppeared_ = true;
    auto arranged = std::make_shared<bool>(false);
    if (setSlidingAndReferenceViews()) {
      layout_.arrangeViews();
      *arranged = true;
    }
    auto deck = sharedAs<PanelDeckController>();
    pf::DispatchQueue::main()->after(0.001, [deck, arranged] {
      if (!*arranged) {
        deck->setSlidingAndReferenceViews();
        deck->layout_.arrangeViews();
      }
      deck->setSlidingFrameForOffset(deck->offset(), deck->offsetOrientation(), false);
      deck->hideAppropriateSideViews();
    });
    // The centre starts hidden when any side is not closed and visible when all are closed.
    setNeedsAddPanners();
    bool allClosed = true;
    for (DeckSide side : kDeckSides) allClosed = allClosed && isSideClosed(side);
    if (allClosed) {
      centerViewVisible();
    } else {
      centerViewHidden();
    }
  } else if (willAppearShouldArrangeViewsAfterRotation_ != 0) {
    // A rotation recorded by shouldAutorotate and not yet arranged is replayed with zero
    // durations. The stored orientation is read first because
    // willAnimateRotationToInterfaceOrientation clears the field through
    // arrangeViewsAfterRotation.
    const auto stored = static_cast<Orientation>(willAppearShouldArrangeViewsAfterRotation_);
    willRotateToInterfaceOrientation(interfaceOrientation(), 0);
    willAnimateRotationToInterfaceOrientation(interfaceOrientation(), 0);
    didRotateFromInterfaceOrientation(stored);
  }
  // The centre and the sides move from Hidden to Transitioning here; viewDidAppear finishes the
  // step.
  if (centerController()) centerController()->beginAppearanceTransition(true, animated);
  transitionAppearanceFrom(DeckAppearanceHidden, DeckAppearanceTransitioning, animated);
  // With the integrated navigation behaviour, the sliding view's origin saved by viewDidDisappear
  // is put back 0.010 s later.
  if (navigationBehavior_ == DeckNavigationIntegrated) {
    auto deck = sharedAs<PanelDeckController>();
    pf::DispatchQueue::main()->after(0.010, [deck] {
      if (View* sliding = deck->slidingControllerView()) {
        Rect frame = sliding->frame();
        frame.origin = deck->willAppearOffset_;
        sliding->setFrame(frame);
      }
    });
  }
  viewAppeared_ = DeckAppearanceTransitioning;
}

void PanelDeckController::viewDidAppear(bool animated) {
  pf::ViewController::viewDidAppear(animated);
  // Finishes the transition begun in viewWillAppear for the centre and moves the sides from
  // Transitioning to Shown.
  if (centerController()) centerController()->endAppearanceTransition();
  transitionAppearanceFrom(DeckAppearanceTransitioning, DeckAppearanceShown, animated);
  viewAppeared_ = DeckAppearanceShown;
}

void PanelDeckController::viewWillDisappear(bool animated) {
  pf::ViewController::viewWillDisappear(animated);
  // Starts the disappearance: the centre begins a transition out and the sides go from Shown to
  // Transitioning.
  if (centerController()) centerController()->beginAppearanceTransition(false, animated);
  transitionAppearanceFrom(DeckAppearanceShown, DeckAppearanceTransitioning, animated);
  viewAppeared_ = DeckAppearanceTransitioning;
}

void PanelDeckController::viewDidDisappear(bool animated) {
  pf::ViewController::viewDidDisappear(animated);
  // Under the integrated behaviour the sliding view's origin is saved for the next viewWillAppear.
  // The bounds observer is removed before the centre and the sides finish going Hidden.
  if (navigationBehavior_ == DeckNavigationIntegrated) {
    if (View* sliding = slidingControllerView()) willAppearOffset_ = sliding->frame().origin;
  }
  boundsObservation_.remove();
  if (centerController()) centerController()->endAppearanceTransition();
  transitionAppearanceFrom(DeckAppearanceTransitioning, DeckAppearanceHidden, animated);
  viewAppeared_ = DeckAppearanceHidden;
}

void PanelDeckController::didReceiveMemoryWarning() {
  pf::ViewController::didReceiveMemoryWarning();
  // Relays the warning to the centre, left and right controllers that exist; the top and bottom
  // controllers are not told here.
  for (const auto& controller : {centerController(), leftController(), rightController()}) {
    if (controller) controller->didReceiveMemoryWarning();
  }
}

// --- Rotation ---------------------------------------------------------------------------------

bool PanelDeckController::shouldAutorotate() {
  // Records the current orientation so that viewWillAppear replays the rotation if the views are
  // not arranged for it before the deck next appears. The children are asked as well, but their
  // answers are ignored. Only the centre decides, and without a centre the answer is true.
  layout_.rememberSizesBeforeTurn(true);
  willAppearShouldArrangeViewsAfterRotation_ = static_cast<int>(interfaceOrientation());
  relayRotationMethod([](pf::ViewController& c) { c.shouldAutorotate(); });
  return centerController() ? centerController()->shouldAutorotate() : true;
}

bool PanelDeckController::shouldAutorotateToInterfaceOrientation(Orientation orientation) {
  // Works like shouldAutorotate, but records the orientation being asked about instead of the
  // current one.
  layout_.rememberSizesBeforeTurn(true);
  willAppearShouldArrangeViewsAfterRotation_ = static_cast<int>(orientation);
  relayRotationMethod([orientation](pf::ViewController& c) { c.shouldAutorotateToInterfaceOrientation(orientation); });
  return centerController() ? centerController()->shouldAutorotateToInterfaceOrientation(orientation) : true;
}

unsigned PanelDeckController::supportedInterfaceOrientations() const {
  // The centre decides; without a centre the base class's answer is used.
  return centerController() ? centerController()->supportedInterfaceOrientations()
                           : pf::ViewController::supportedInterfaceOrientations();
}

PanelDeckController::Orientation PanelDeckController::preferredInterfaceOrientationForPresentation() const {
  return centerController() ? centerController()->preferredInterfaceOrientationForPresentation()
                           : pf::ViewController::preferredInterfaceOrientationForPresentation();
}

void PanelDeckController::willRotateToInterfaceOrientation(Orientation orientation, double duration) {
  pf::ViewController::willRotateToInterfaceOrientation(orientation, duration);
  // Sizes are remembered again before the turn, here with false where the shouldAutorotate methods
  // pass true. The children are told after the deck.
  layout_.rememberSizesBeforeTurn(false);
  relayRotationMethod([orientation, duration](pf::ViewController& c) {
    c.willRotateToInterfaceOrientation(orientation, duration);
  });
}

void PanelDeckController::willAnimateRotationToInterfaceOrientation(Orientation orientation, double duration) {
  pf::ViewController::willAnimateRotationToInterfaceOrientation(orientation, duration);
  // The views are arranged for the new orientation before the children hear of it. Corner radius
  // and shadow are then applied with animation so they follow the new size.
  arrangeViewsAfterRotation();
  relayRotationMethod([orientation, duration](pf::ViewController& c) {
    c.willAnimateRotationToInterfaceOrientation(orientation, duration);
  });
  applyCenterViewCornerRadiusAnimated(true);
  applyShadowToSlidingViewAnimated(true);
}

void PanelDeckController::didRotateFromInterfaceOrientation(Orientation from) {
  pf::ViewController::didRotateFromInterfaceOrientation(from);
  relayRotationMethod([from](pf::ViewController& c) { c.didRotateFromInterfaceOrientation(from); });
  // The tapper's accessibility is set again once the children have heard of the rotation.
  setAccessibilityForCenterTapper();
}

void PanelDeckController::relayRotationMethod(const std::function<void(pf::ViewController& controller)>& relay) {
  controllers_.relay(relay);
}

void PanelDeckController::arrangeViewsAfterRotation() {
  // Clearing the field first means viewWillAppear will not replay a rotation that has been
  // arranged here.
  willAppearShouldArrangeViewsAfterRotation_ = 0;
  layout_.arrangeViewsAfterTurn();
}

}  // namespace ui
