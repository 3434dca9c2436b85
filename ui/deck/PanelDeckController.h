/*
 * Declares the deck's whole public surface. Most members are one-line forwards to the six parts
 * declared last, each built with a reference to the deck. All of those parts but DeckShadow are
 * friends, so they can read the deck's private settings and state. Settings with enum types are
 * taken as unsigned and cast as given, and the per-side helpers only fix the DeckSide for the
 * general calls. The three automatic-forwarding overrides answer false, which is why the lifecycle
 * and rotation overrides call the children themselves.
 */
#pragma once
// The side-panel deck: a container that shows a centre controller in a sliding view over up to four
// side controllers (left, right, top, bottom). Sliding the centre along one axis reveals one side and
// leaves a strip of the centre (the ledge) at the far edge. Sides open and close from code (plain or
// bouncing slides, toggles, switching to the opposite side) and by dragging the centre; the deck
// forwards appearance and rotation calls to its children itself, tells its delegate (and, in
// delegate mode 1, its children) of every change, and casts a shadow from the sliding view.
//
// Offsets: positive horizontal shows the left side, negative the right; positive vertical the top,
// negative the bottom; 0 is closed. Made with create(); main thread only. The deck owns its
// controllers, views and recognisers; delegates are weak, and the controllers' links back to the deck
// are weak (a controller that outlives its deck finds none).
//
// The class is the deck's interface; its concerns live in parts it owns: the controllers and their
// lifecycle (DeckControllers), the layout and geometry (DeckLayout), opening and closing with the
// centre's tapper (DeckOpening), panning with the ledges and the preview bounce (DeckPanning), the
// shadow, corners and opacity (DeckShadow), and the delegate fan-out (DeckFanOut).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Rect.h"
#include "platform/runtime/ChangeObservers.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/events/GestureRecognizer.h"
#include "ui/Namespace.h"
#include "ui/deck/DeckControllers.h"
#include "ui/deck/DeckFanOut.h"
#include "ui/deck/DeckLayout.h"
#include "ui/deck/DeckOpening.h"
#include "ui/deck/DeckPanning.h"
#include "ui/deck/DeckShadow.h"
#include "ui/deck/PanelDeckControllerDelegate.h"
#include "ui/deck/PanelDeckTypes.h"

namespace pf {
class Button;
class Class;
class Layer;
class PanGestureRecognizer;
class View;
}  // namespace pf

namespace ui {

class PanelDeckView;

// Acts as its own gesture-recognizer delegate; the three overrides further down hand each question
// to the panning part.
class PanelDeckController : public pf::ViewController, public pf::GestureRecognizerDelegate {
  PF_OBJECT(PanelDeckController, pf::ViewController)

  using Controller = std::shared_ptr<pf::ViewController>;
  using ControllerBlock = std::function<void(const Controller& controller, DeckSide side)>;
  using FinishTransitionBlock = std::function<void()>;

  static constexpr double kDefaultLedge = 44;
  // The starting value of both the open and the close slide duration. openSlideDuration and
  // closeSlideDuration answer 0 instead when the slide is not animated.
  static constexpr double kDefaultSlideDuration = 0.3;
  static constexpr double kFlingSpeed = 500;
  // -1 lies outside 1..4, the numbers of the four sides, so it cannot be mistaken for one.
  static constexpr int kNotFound = -1;

  // The deck with no centre; create() sets the controllers after.
  PanelDeckController();
  ~PanelDeckController() override;
  // Every argument defaults to null; the centre is set even when null, and each side only when it
  // is given.
  static std::shared_ptr<PanelDeckController> create(Controller center = nullptr, Controller left = nullptr,
                                                     Controller right = nullptr, Controller top = nullptr,
                                                     Controller bottom = nullptr);

  // --- Controllers and slots.
  const Controller& centerController() const { return controllers_.center(); }
  void setCenterController(Controller controller);
  Controller controllerForSide(DeckSide side) const;
  void setController(Controller controller, DeckSide side);
  Controller leftController() const { return controllerForSide(DeckSide::Left); }
  Controller rightController() const { return controllerForSide(DeckSide::Right); }
  Controller topController() const { return controllerForSide(DeckSide::Top); }
  Controller bottomController() const { return controllerForSide(DeckSide::Bottom); }
  void setLeftController(Controller c) { setController(std::move(c), DeckSide::Left); }
  void setRightController(Controller c) { setController(std::move(c), DeckSide::Right); }
  void setTopController(Controller c) { setController(std::move(c), DeckSide::Top); }
  void setBottomController(Controller c) { setController(std::move(c), DeckSide::Bottom); }
  int sideControllerCount() const;
  // The existing controllers: centre, left, right, top, bottom.
  std::vector<Controller> controllers() const;
  // Calls the block once for each of the four sides, never for the centre, and even for an empty
  // slot.
  void doForControllers(const ControllerBlock& block) const;
  // Answers None for anything but the four sides.
  static DeckSide oppositeOfSide(DeckSide side);
  static DeckOffsetOrientation orientationOfSide(DeckSide side);
  // The side whose slot holds exactly this controller, else kNotFound.
  int sideForController(const pf::ViewController* controller) const;
  pf::ViewController* slidingController() const { return layout_.slidingController(); }
  pf::View* slidingControllerView() const { return layout_.slidingView(); }
  const std::shared_ptr<pf::View>& referenceView() const { return layout_.referenceView(); }
  void setReferenceView(std::shared_ptr<pf::View> view) { layout_.setReferenceView(std::move(view)); }
  const std::shared_ptr<pf::View>& centerView() const { return layout_.centerView(); }
  void setCenterView(std::shared_ptr<pf::View> view) { layout_.setCenterView(std::move(view)); }
  // Answers whether the views could be placed; on false, the first appearance tries again a moment
  // later.
  bool setSlidingAndReferenceViews() { return layout_.placeSlidingAndReferenceViews(); }
  void enqueueFinishTransitionBlock(FinishTransitionBlock block, const Controller& controller);
  void finishTransitionBlocks();
  size_t pendingFinishTransitionBlocks() const { return controllers_.pendingFinishTransitionBlocks(); }

  // --- Settings.
  std::weak_ptr<PanelDeckControllerDelegate> delegate() const { return delegate_; }
  // Held weakly, so the deck never keeps its delegate alive.
  void setDelegate(std::weak_ptr<PanelDeckControllerDelegate> delegate) { delegate_ = std::move(delegate); }
  DeckDelegateMode delegateMode() const { return delegateMode_; }
  // Cast from unsigned as given; the deck starts in DeckDelegateOnly mode.
  void setDelegateMode(unsigned mode) { delegateMode_ = static_cast<DeckDelegateMode>(mode); }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isElastic() const { return elastic_; }
  void setElastic(bool elastic) { elastic_ = elastic; }
  DeckPanningMode panningMode() const { return panningMode_; }
  // Asks for the panners to be re-added, but only once the deck has first appeared.
  void setPanningMode(unsigned mode);
  const std::shared_ptr<pf::View>& panningView() const { return panningView_; }
  // Setting the same view changes nothing. A new view re-adds panners after the first appearance,
  // and only in DeckPanningPanningView mode.
  void setPanningView(std::shared_ptr<pf::View> view);
  bool panningCancelsTouchesInView() const { return panningCancelsTouchesInView_; }
  void setPanningCancelsTouchesInView(bool cancels);
  std::weak_ptr<pf::GestureRecognizerDelegate> panningGestureDelegate() const { return panningGestureDelegate_; }
  void setPanningGestureDelegate(std::weak_ptr<pf::GestureRecognizerDelegate> d) { panningGestureDelegate_ = std::move(d); }
  DeckNavigationControllerBehavior navigationControllerBehavior() const { return navigationBehavior_; }
  // Throws ContractViolation once the deck has shown.
  void setNavigationControllerBehavior(unsigned behavior);
  DeckCenterHiddenInteractivity centerhiddenInteractivity() const { return centerInteractivity_; }
  // Takes effect at once only while some side is not closed: 0 makes the centre visible and any
  // other value hides it.
  void setCenterhiddenInteractivity(unsigned interactivity);
  bool resizesCenterView() const { return resizesCenterView_; }
  void setResizesCenterView(bool resizes) { resizesCenterView_ = resizes; }
  bool automaticallyUpdateTabBarItems() const { return controllers_.followsTabBarItem(); }
  void setAutomaticallyUpdateTabBarItems(bool update);
  DeckSizeMode sizeMode() const { return sizeMode_; }
  // The mode used by sizeForSide and the two-argument ledgeAsSize; the *ViewSize getters ignore
  // it.
  void setSizeMode(unsigned mode) { sizeMode_ = static_cast<DeckSizeMode>(mode); }
  double bounceDurationFactor() const { return bounceDurationFactor_; }
  // Clamped to 0..0.99.
  void setBounceDurationFactor(double factor);
  double bounceOpenSideDurationFactor() const { return bounceOpenSideDurationFactor_; }
  // Stored as given; unlike bounceDurationFactor, it is not clamped.
  void setBounceOpenSideDurationFactor(double factor) { bounceOpenSideDurationFactor_ = factor; }
  double openSlideAnimationDuration() const { return openSlideAnimationDuration_; }
  // Used only for animated opens; openSlideDuration answers 0 otherwise.
  void setOpenSlideAnimationDuration(double seconds) { openSlideAnimationDuration_ = seconds; }
  double closeSlideAnimationDuration() const { return closeSlideAnimationDuration_; }
  // Used only for animated closes; closeSlideDuration answers 0 otherwise.
  void setCloseSlideAnimationDuration(double seconds) { closeSlideAnimationDuration_ = seconds; }
  double parallaxAmount() const { return parallaxAmount_; }
  void setParallaxAmount(double amount) { parallaxAmount_ = amount; }
  void disablePanOverViewsOfClass(const pf::Class& cls);
  void enablePanOverViewsOfClass(const pf::Class& cls);
  // True when panning over the class is disabled.
  bool canPanOverViewsOfClass(const pf::Class& cls) const;
  std::vector<const pf::Class*> viewClassesWithDisabledPan() const;

  // --- Title and tab-bar item follow the centre.
  void setTitle(std::optional<std::string> title) override;

  // --- Geometry.
  pf::Rect referenceBounds() const { return layout_.referenceBounds(); }
  double statusBarHeight() const { return layout_.statusBarHeight(); }
  double relativeStatusBarHeight() const { return layout_.relativeStatusBarHeight(); }
  pf::Rect centerViewBounds() const { return layout_.centerViewBounds(); }
  pf::Rect sideViewBounds() const { return layout_.sideViewBounds(); }
  double limitOffset(double offset, unsigned orientation) const { return layout_.limitOffset(offset, orientation); }
  pf::Rect slidingRectForOffset(double offset, unsigned orientation) const {
    return layout_.slidingRectForOffset(offset, orientation);
  }
  pf::Size slidingSizeForOffset(double offset, unsigned orientation) const {
    return layout_.slidingSizeForOffset(offset, orientation);
  }
  double ledgeOffsetForSide(DeckSide side) const { return layout_.ledgeOffsetForSide(side); }
  double offset() const { return layout_.offset(); }
  DeckOffsetOrientation offsetOrientation() const { return layout_.orientation(); }
  // Whether the slide is animated is the caller's block's affair; the frame is set either way.
  void setSlidingFrameForOffset(double offset, bool limit, bool panning, unsigned orientation, bool animated) {
    (void)animated;
    layout_.setSlidingFrameForOffset(offset, limit, panning, orientation);
  }
  // The offset is limited and the frame is not marked as panning.
  void setSlidingFrameForOffset(double offset, unsigned orientation, bool animated) {
    setSlidingFrameForOffset(offset, true, false, orientation, animated);
  }
  // The offset is limited and the frame is passed on with panning set.
  void panToSlidingFrameForOffset(double offset, unsigned orientation, bool animated) {
    setSlidingFrameForOffset(offset, true, true, orientation, animated);
  }
  // The caller chooses whether the offset is limited; panning stays false.
  void setSlidingFrameForOffset(double offset, bool limit, unsigned orientation, bool animated) {
    setSlidingFrameForOffset(offset, limit, false, orientation, animated);
  }
  void hideAppropriateSideViews() { layout_.hideAppropriateSideViews(); }
  void hideControllerViewForSide(bool hide, DeckSide side) { layout_.hideControllerViewForSide(hide, side); }

  // --- Sizes and ledges.
  void setSize(double size, DeckSide side, std::function<void(bool finished)> completion = {});
  // The size in the current sizeMode_.
  double sizeForSide(DeckSide side) const;
  double sizeAsLedge(double size, DeckSide side) const;
  double ledgeAsSize(double ledge, unsigned mode, DeckSide side) const;
  double ledgeAsSize(double ledge, DeckSide side) const { return ledgeAsSize(ledge, sizeMode_, side); }
  void setLedgeValue(double ledge, DeckSide side);
  double ledge(DeckSide side) const;
  void setMaxSize(double size, std::function<void(bool finished)> completion = {});
  // Answers the panning part's maxLedge.
  double maxSize() const { return panning_.maxLedge(); }
  void setLeftSize(double size, std::function<void(bool)> completion = {}) { setSize(size, DeckSide::Left, std::move(completion)); }
  void setRightSize(double size, std::function<void(bool)> completion = {}) { setSize(size, DeckSide::Right, std::move(completion)); }
  void setTopSize(double size, std::function<void(bool)> completion = {}) { setSize(size, DeckSide::Top, std::move(completion)); }
  void setBottomSize(double size, std::function<void(bool)> completion = {}) { setSize(size, DeckSide::Bottom, std::move(completion)); }
  // These sizes use the current sizeMode_. The *ViewSize getters below always use
  // DeckSizeModeView, and the *LedgeSize getters return the ledge unchanged.
  double leftSize() const { return sizeForSide(DeckSide::Left); }
  double rightSize() const { return sizeForSide(DeckSide::Right); }
  double topSize() const { return sizeForSide(DeckSide::Top); }
  double bottomSize() const { return sizeForSide(DeckSide::Bottom); }
  double leftViewSize() const { return ledgeAsSize(ledge(DeckSide::Left), DeckSizeModeView, DeckSide::Left); }
  double rightViewSize() const { return ledgeAsSize(ledge(DeckSide::Right), DeckSizeModeView, DeckSide::Right); }
  double topViewSize() const { return ledgeAsSize(ledge(DeckSide::Top), DeckSizeModeView, DeckSide::Top); }
  double bottomViewSize() const { return ledgeAsSize(ledge(DeckSide::Bottom), DeckSizeModeView, DeckSide::Bottom); }
  double leftLedgeSize() const { return ledge(DeckSide::Left); }
  double rightLedgeSize() const { return ledge(DeckSide::Right); }
  double topLedgeSize() const { return ledge(DeckSide::Top); }
  double bottomLedgeSize() const { return ledge(DeckSide::Bottom); }

  // --- State of the sides (read from the sliding view's model frame).
  bool isSideClosed(DeckSide side) const { return layout_.isSideClosed(side); }
  bool isSideOpen(DeckSide side) const { return layout_.isSideOpen(side); }
  bool isAnySideOpen() const { return layout_.isAnySideOpen(); }
  // Neither closed nor open means the sliding view lies somewhere between the two positions.
  bool isSideTransitioning(DeckSide side) const { return !isSideClosed(side) && !isSideOpen(side); }
  // Answers false at once for a side that is already open, or for closing, already closed; only
  // otherwise are the delegates asked.
  bool checkCanOpenSide(DeckSide side);
  bool checkCanCloseSide(DeckSide side, bool animated);

  // --- Opening and closing. Each answers and completes with whether it succeeded.
  bool openSideView(DeckSide side, bool animated, DeckCompletionBlock completion = {});
  bool openSideView(DeckSide side, bool animated, double duration, DeckCompletionBlock completion);
  bool openSideView(DeckSide side, double bounceOffset, double targetOffset, DeckBouncedBlock bounced,
                    DeckCompletionBlock completion);
  bool closeSideView(DeckSide side, bool animated, DeckCompletionBlock completion = {});
  bool closeSideView(DeckSide side, bool animated, double duration, DeckCompletionBlock completion);
  bool closeSideView(DeckSide side, double bounceOffset, DeckBouncedBlock bounced, DeckCompletionBlock completion);
  bool toggleSideView(DeckSide side, bool animated = true, DeckCompletionBlock completion = {});
  bool openSideViewBouncing(DeckSide side, DeckBouncedBlock bounced = {}, DeckCompletionBlock completion = {});
  bool closeSideViewBouncing(DeckSide side, DeckBouncedBlock bounced = {}, DeckCompletionBlock completion = {});
  bool toggleLeftView(bool animated = true, DeckCompletionBlock completion = {});
  bool openLeftView(bool animated = true, DeckCompletionBlock completion = {});
  bool closeLeftView(bool animated = true, DeckCompletionBlock completion = {});
  bool closeLeftView(bool animated, double duration, DeckCompletionBlock completion);
  bool openLeftViewBouncing(DeckBouncedBlock bounced = {}, DeckCompletionBlock completion = {});
  bool closeLeftViewBouncing(DeckBouncedBlock bounced = {}, DeckCompletionBlock completion = {});
  bool toggleRightView(bool animated = true, DeckCompletionBlock completion = {});
  bool openRightView(bool animated = true, DeckCompletionBlock completion = {});
  bool closeRightView(bool animated = true, DeckCompletionBlock completion = {});
  bool openRightViewBouncing(DeckBouncedBlock bounced = {}, DeckCompletionBlock completion = {});
  bool closeRightViewBouncing(DeckBouncedBlock bounced = {}, DeckCompletionBlock completion = {});
  bool toggleTopView(bool animated = true, DeckCompletionBlock completion = {});
  bool openTopView(bool animated = true, DeckCompletionBlock completion = {});
  bool closeTopView(bool animated = true, DeckCompletionBlock completion = {});
  bool openTopViewBouncing(DeckBouncedBlock bounced = {}, DeckCompletionBlock completion = {});
  bool closeTopViewBouncing(DeckBouncedBlock bounced = {}, DeckCompletionBlock completion = {});
  bool toggleBottomView(bool animated = true, DeckCompletionBlock completion = {});
  bool openBottomView(bool animated = true, DeckCompletionBlock completion = {});
  bool closeBottomView(bool animated = true, DeckCompletionBlock completion = {});
  bool openBottomViewBouncing(DeckBouncedBlock bounced = {}, DeckCompletionBlock completion = {});
  bool closeBottomViewBouncing(DeckBouncedBlock bounced = {}, DeckCompletionBlock completion = {});
  bool toggleOpenView(bool animated = true, DeckCompletionBlock completion = {});
  bool closeOpenView(bool animated = true, DeckCompletionBlock completion = {});
  bool closeOpenView(bool animated, double duration, DeckCompletionBlock completion);
  bool closeOpenViewBouncing(DeckBouncedBlock bounced = {}, DeckCompletionBlock completion = {});
  bool canRightViewPushViewControllerOverCenterController() const;
  void rightViewPushViewControllerOverCenterController(const Controller& controller);
  // Answers 0 when not animated, whatever duration is set.
  double openSlideDuration(bool animated) const { return animated ? openSlideAnimationDuration_ : 0; }
  double closeSlideDuration(bool animated) const { return animated ? closeSlideAnimationDuration_ : 0; }

  // --- Preview bounce: a damped shake of the centre towards a side, without opening it.
  bool previewBounceView(DeckSide side, DeckCompletionBlock completion = {});
  // The short form above uses a distance of 40, a duration of 1.2 and a delegate call; the forms
  // below fill in 4 bounces with a damping factor of 0.4.
  bool previewBounceView(DeckSide side, double distance, double duration, bool callDelegate,
                         DeckCompletionBlock completion);
  bool previewBounceView(DeckSide side, double distance, double duration, float numberOfBounces,
                         float dampingFactor, bool callDelegate, DeckCompletionBlock completion);
  // The layer positions of the shake; none for a side outside 1..4.
  std::optional<std::vector<double>> bouncingValuesForViewSide(DeckSide side, double maximumBounce,
                                                               float numberOfBounces, float dampingFactor,
                                                               double duration) const;

  // --- Notifications (appearance step first, then the delegate under its condition).
  void notifyWillOpenSide(DeckSide side, bool animated);
  void notifyDidOpenSide(DeckSide side, bool animated);
  void notifyWillCloseSide(DeckSide side, bool animated);
  void notifyDidCloseSide(DeckSide side, bool animated);
  void notifyDidChangeOffset(double offset, unsigned orientation, bool panning);
  void notifyAppearanceForSide(DeckSide side, bool animated, DeckAppearanceState from, DeckAppearanceState to);
  void transitionAppearanceFrom(DeckAppearanceState from, DeckAppearanceState to, bool animated);
  DeckAppearanceState sideAppearance(DeckSide side) const;
  // Set by the lifecycle overrides: Hidden by loadView, Transitioning in viewWillAppear and
  // viewWillDisappear, Shown in viewDidAppear, and Hidden again in viewDidDisappear.
  DeckAppearanceState viewAppearance() const { return viewAppeared_; }

  // --- Panning and the centre.
  const std::vector<std::shared_ptr<pf::PanGestureRecognizer>>& panners() const { return panning_.panners(); }
  void addPanners();
  void removePanners();
  void setNeedsAddPanners();
  bool hasActivePanner() const;
  const std::shared_ptr<pf::Button>& centerTapper() const { return opening_.tapper(); }
  void centerViewHidden();
  void centerViewVisible();
  void centerTapped();
  void setAccessibilityForCenterTapper();
  const std::optional<std::string>& centerTapperAccessibilityLabel() const { return opening_.tapperLabel(); }
  void setCenterTapperAccessibilityLabel(std::optional<std::string> label);
  const std::optional<std::string>& centerTapperAccessibilityHint() const { return opening_.tapperHint(); }
  void setCenterTapperAccessibilityHint(std::optional<std::string> hint);
  void disableUserInteraction();
  void enableUserInteraction();
  void setParallax();
  pf::Rect getLeftParallax() const;
  pf::Rect getRightParallax() const;
  // The finger's offset for a pan (elastic past the open offset, limited).
  double locationOfPanner(pf::PanGestureRecognizer& panner, unsigned orientation) const;

  // GestureRecognizerDelegate.
  std::optional<bool> gestureRecognizerShouldBegin(pf::GestureRecognizer& recognizer) override;
  std::optional<bool> shouldReceiveTouch(pf::GestureRecognizer& recognizer, pf::Touch& touch) override;
  std::optional<bool> shouldRecognizeSimultaneously(pf::GestureRecognizer& recognizer,
                                                    pf::GestureRecognizer& other) override;

  // --- Shadow, corners, opacity.
  bool shadowEnabled() const { return shadow_.enabled(); }
  // Changes without animation unless asked otherwise.
  void setShadowEnabled(bool enabled, bool animated = false) { shadow_.setEnabled(enabled, animated); }
  const std::shared_ptr<pf::Layer>& shadowLayer() const { return shadow_.layer(); }
  void applyShadowToSlidingViewAnimated(bool animated) { shadow_.apply(animated); }
  void restoreShadowToSlidingView() { shadow_.remove(); }
  double centerViewCornerRadius() const { return shadow_.cornerRadius(); }
  void setCenterViewCornerRadius(double radius) { shadow_.setCornerRadius(radius); }
  void applyCenterViewCornerRadiusAnimated(bool animated) { shadow_.applyCornerRadius(animated); }
  double centerViewOpacity() const { return shadow_.opacity(); }
  void setCenterViewOpacity(double opacity) { shadow_.setOpacity(opacity); }
  void applyCenterViewOpacityIfNeeded() { shadow_.applyOpacity(); }

  // --- View controller.
  void loadView() override;
  void viewDidLoad() override;
  void viewDidUnload() override;
  // The centre's mask and shadow follow its size when it changed (a bar above it hid or showed).
  void viewDidLayoutSubviews() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void didReceiveMemoryWarning() override;
  // All three answer false, so appearance and rotation reach the children only through the deck's
  // own overrides.
  bool shouldAutomaticallyForwardAppearanceMethods() const override { return false; }
  bool shouldAutomaticallyForwardRotationMethods() const override { return false; }
  bool automaticallyForwardAppearanceAndRotationMethodsToChildViewControllers() const override { return false; }
  bool shouldAutorotate() override;
  unsigned supportedInterfaceOrientations() const override;
  Orientation preferredInterfaceOrientationForPresentation() const override;
  bool shouldAutorotateToInterfaceOrientation(Orientation orientation) override;
  void willRotateToInterfaceOrientation(Orientation orientation, double duration) override;
  void willAnimateRotationToInterfaceOrientation(Orientation orientation, double duration) override;
  void didRotateFromInterfaceOrientation(Orientation from) override;
  // Clears the rotation recorded by shouldAutorotate, then arranges the views through the layout
  // part.
  void arrangeViewsAfterRotation();
  void relayRotationMethod(const std::function<void(pf::ViewController& controller)>& relay);

 private:
  // The parts reach the deck's working state and each other through it.
  friend class DeckControllers;
  // Together with DeckControllers above, five of the six parts are friends; DeckShadow is not, so
  // it can reach only the deck's public members.
  friend class DeckFanOut;
  friend class DeckLayout;
  friend class DeckOpening;
  friend class DeckPanning;

  // Run by both the destructor and viewDidUnload.
  void cleanup();
  // Null until the view is loaded, and null when the view is not a PanelDeckView.
  PanelDeckView* deckView() const;

  // The mode used by the two-argument ledgeAsSize; the deck starts in ledge mode.
  DeckSizeMode sizeMode_ = DeckSizeModeLedge;
  DeckAppearanceState viewAppeared_ = DeckAppearanceHidden;
  // True from the first viewWillAppear until loadView resets it. It guards
  // setNavigationControllerBehavior and the panner re-adds.
  bool viewFirstAppeared_ = false;
  // The orientation, as an int, recorded by shouldAutorotate and
  // shouldAutorotateToInterfaceOrientation; 0 means nothing is pending. viewWillAppear replays a
  // rotation when it is non-zero, and arrangeViewsAfterRotation sets it back to 0.
  int willAppearShouldArrangeViewsAfterRotation_ = 0;
  // The sliding view's origin saved by viewDidDisappear and restored shortly after viewWillAppear,
  // both only under DeckNavigationIntegrated.
  pf::Point willAppearOffset_;
  // In the deck's own code, consulted only in DeckPanningPanningView mode, when deciding whether
  // to re-add panners.
  std::shared_ptr<pf::View> panningView_;
  // Held weakly, like the delegate.
  std::weak_ptr<pf::GestureRecognizerDelegate> panningGestureDelegate_;

  std::weak_ptr<PanelDeckControllerDelegate> delegate_;
  DeckDelegateMode delegateMode_ = DeckDelegateOnly;
  bool enabled_ = true;
  bool elastic_ = true;
  DeckPanningMode panningMode_ = DeckPanningFullView;
  bool panningCancelsTouchesInView_ = true;
  DeckNavigationControllerBehavior navigationBehavior_ = DeckNavigationContained;
  DeckCenterHiddenInteractivity centerInteractivity_ = DeckCenterInteractive;
  bool resizesCenterView_ = false;
  // Kept within 0..0.99 by its setter; the starting value of 0.3 lies inside that range.
  double bounceDurationFactor_ = 0.3;
  double bounceOpenSideDurationFactor_ = 0;
  // Both slide durations start at kDefaultSlideDuration.
  double openSlideAnimationDuration_ = kDefaultSlideDuration;
  double closeSlideAnimationDuration_ = kDefaultSlideDuration;
  double parallaxAmount_ = 0;
  // Installed by viewWillAppear and removed by viewDidDisappear; its callback keeps only a weak
  // pointer to the deck.
  pf::ChangeObservers::Observation boundsObservation_;

  // The parts, each with its concern and its working state.
  DeckLayout layout_{*this};
  // Like layout_ above, each part comes after every field, so the fields are initialised before
  // any part's constructor runs. The parts are destroyed in reverse order, panning_ first and
  // layout_ last, after the destructor body's cleanup.
  DeckShadow shadow_{*this};
  DeckControllers controllers_{*this};
  DeckFanOut fanOut_{*this};
  DeckOpening opening_{*this};
  DeckPanning panning_{*this};
};

}  // namespace ui
