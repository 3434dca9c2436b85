/*
 * Implements the base controller: lazy view loading, the appearance state machine and its
 * forwarding to children whose views lie inside this view, the child list with its parent links,
 * modal presentation and dismissal, and rotation. Presentation state lives on the presentation
 * root, the topmost parent, which holds presented_ and any pending ModalTransition. Each new
 * present or dismiss first finishes the pending one, so appearance calls stay paired. Presented
 * views go straight into the window, and the presenter's top view is hidden while a full-screen
 * presentation covers it. An installed ControllerRouting can choose another presenter or another
 * owner of the navigation item.
 */
#include "platform/ui/controllers/ViewController.h"

#include <algorithm>
#include <numbers>
#include <utility>

#include "platform/foundation/Error.h"
#include "platform/foundation/Log.h"
#include "platform/runtime/ChangeObservers.h"
#include "platform/ui/application/Device.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controllers/ControllerRouting.h"
#include "platform/ui/controllers/ModalPresentationFrame.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/controls/NavigationItem.h"
#include "platform/ui/controls/TabBarItem.h"
#include "platform/ui/layers/ShapeLayer.h"
#include "platform/ui/nib/Nib.h"
#include "platform/ui/views/Window.h"

namespace pf {

// A modal transition under way: finishing it ends the appearance calls and runs the completion.
struct ViewController::ModalTransition {
  // Called at most once, through finishModalTransition, which clears the pointer before calling
  // it.
  std::function<void()> finish;
};

namespace {

// The strip of the presenter left showing above a partial curl: a touch on it takes the curl down.
class CurlCatcher : public View {
 public:
  CurlCatcher(const Rect& frame, std::weak_ptr<ViewController> presenter)
      : View(frame), presenter_(std::move(presenter)) {}
  void touchesBegan(const TouchSet&, const Event*) override {}
  // Any touch that ends on the strip dismisses; touchesBegan is overridden empty, so nothing
  // happens until the touch ends.
  void touchesEnded(const TouchSet&, const Event*) override {
    if (auto presenter = presenter_.lock()) presenter->dismissViewControllerAnimated(true);
  }

 private:
  std::weak_ptr<ViewController> presenter_;
};

// What a partial curl uncovers of the presented view: its part below the presenter's strip.
std::shared_ptr<Layer> curlMask(Size size, double lift) {
  // The mask keeps only the bottom `lift` rows of the presented view. For example, a size of
  // 320x460 with a lift of 230 keeps the rect starting at y 230 and 230 high.
  auto mask = ShapeLayer::make();
  mask->setPath(std::make_shared<const Path>(Path::withRect(Rect(0, size.height - lift, size.width, lift))));
  return mask;
}

constexpr double kSheetDimmingAlpha = 0.4;

// The shade behind a sheet on a tablet: the presenter stays in view, dimmed, and takes no touches.
class SheetDimmingView : public View {
 public:
  SheetDimmingView(const Rect& frame, std::weak_ptr<View> sheet) : View(frame), sheet_(std::move(sheet)) {
    setBackgroundColor(Color::fromWhite(0, kSheetDimmingAlpha));
    setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
  }
  // Compares by identity; once the sheet is gone, the weak pointer locks to null and matches
  // nothing.
  bool dims(const View& sheet) const { return sheet_.lock().get() == &sheet; }
  void touchesBegan(const TouchSet&, const Event*) override {}
  void touchesEnded(const TouchSet&, const Event*) override {}

 private:
  std::weak_ptr<View> sheet_;
};

void removeSheetDimming(const View& sheet) {
  const auto window = sheet.window();
  if (!window) return;
  // Only direct subviews of the window are searched, which is where showPresented inserts the
  // shade.
  for (const auto& view : window->subviews()) {
    if (auto shade = std::dynamic_pointer_cast<SheetDimmingView>(view); shade && shade->dims(sheet)) {
      shade->removeFromSuperview();
    }
  }
}

// The topmost view under the window that holds the view.
std::shared_ptr<View> topAncestor(const std::shared_ptr<View>& view) {
  // Climbs until the next superview is the window or there is none. For example, content inside
  // root inside a window returns root.
  auto top = view;
  while (top) {
    auto parent = top->superview();
    if (!parent || std::dynamic_pointer_cast<Window>(parent)) return top;
    top = parent;
  }
  return top;
}

// Places a screen-filling view for an interface orientation: the window never turns, its root view
// does, with the status bar along the interface's top edge.
void placeForOrientation(View& view, Application::InterfaceOrientation orientation) {
  using O = Application::InterfaceOrientation;
  const Rect screen = Screen::mainScreen().bounds();
  const double bar = Application::sharedApplication().statusBarHeight();
  const double w = screen.width(), h = screen.height();
  // Landscape swaps width and height in the bounds and turns the view a quarter turn about its
  // center, taking the status bar height off the interface's top side. For example, with a 320x480
  // screen and a 20-point bar, LandscapeLeft gives bounds of 480x300 centered at (150, 240), and
  // LandscapeRight centers at (170, 240) with the bar on the other side.
  switch (orientation) {
    case O::Portrait:
      view.setTransform(AffineTransform::identity());
      view.setFrame(Rect(0, bar, w, h - bar));
      return;
    case O::PortraitUpsideDown:
      view.setTransform(AffineTransform::makeRotation(std::numbers::pi));
      view.setBounds(Rect(0, 0, w, h - bar));
      view.setCenter({w / 2, (h - bar) / 2});
      return;
    case O::LandscapeLeft:
      view.setTransform(AffineTransform::makeRotation(std::numbers::pi / 2));
      view.setBounds(Rect(0, 0, h, w - bar));
      view.setCenter({(w - bar) / 2, h / 2});
      return;
    case O::LandscapeRight:
      view.setTransform(AffineTransform::makeRotation(-std::numbers::pi / 2));
      view.setBounds(Rect(0, 0, h, w - bar));
      view.setCenter({bar + (w - bar) / 2, h / 2});
      return;
  }
}

// Runs the changes in an animation block when asked and animations are on, else at once; the
// completion runs once either way (later on the main loop when animated).
void animateOrApply(bool animated, const std::function<void()>& changes, std::function<void()> completion) {
  if (animated && View::areAnimationsEnabled()) {
    View::animateWithDuration(ViewController::kTransitionDuration, changes,
                              [completion = std::move(completion)](bool) { completion(); });
    return;
  }
  // Unanimated changes run inside performWithoutAnimation, so an enclosing animation block does
  // not pick them up.
  View::performWithoutAnimation(changes);
  completion();
}

// Where a presented view at `frame` stands before it comes in and once it went, as its transition
// style says: below the screen, clear, or turned edge-on (a curl moves nothing).
void placeModalOffstage(View& shown, ViewController::ModalTransitionStyle style, const Rect& frame) {
  using Style = ViewController::ModalTransitionStyle;
  switch (style) {
    case Style::CoverVertical:
      // Pushes the frame down by one full screen height, so the view starts, or ends, out of
      // sight.
      shown.setFrame(Rect(frame.origin.x, frame.origin.y + Screen::mainScreen().bounds().height(), frame.width(),
                          frame.height()));
      break;
    case Style::CrossDissolve:
      shown.setAlpha(0);
      break;
    case Style::FlipHorizontal:
      shown.setTransform(AffineTransform::makeScale(0.01, 1));
      break;
    case Style::PartialCurl:
      break;
  }
}

}  // namespace

ViewController::ViewController() : ViewController(std::string()) {}

ViewController::ViewController(std::string nibName) : nibName_(std::move(nibName)) {
  // Every controller listens for memory warnings from construction on, and they reach
  // didReceiveMemoryWarning.
  memoryWarnings_ = NotificationCenter::defaultCenter().addObserver(
      Application::kDidReceiveMemoryWarningNotification, nullptr,
      [this](const Notification&) { didReceiveMemoryWarning(); });
}

ViewController::~ViewController() {
  // Clears the view's back link, so the view no longer names this controller as its responder.
  if (view_) view_->setViewController(nullptr);
}

std::shared_ptr<View> ViewController::view() {
  // viewDidLoad runs only on the load path, right after loadView. A loadView that sets no view
  // throws here.
  if (view_) return view_;
  loadView();
  if (!view_) throw ContractViolation(className() + " made no view in loadView");
  viewDidLoad();
  return view_;
}

void ViewController::setView(std::shared_ptr<View> view) {
  // Setting the same view again does nothing, not even a viewWasSet call. The old view loses its
  // link before the new one gets it.
  if (view_ == view) return;
  if (view_) view_->setViewController(nullptr);
  view_ = std::move(view);
  if (view_) view_->setViewController(std::static_pointer_cast<Responder>(weak_from_this().lock()));
  viewWasSet();
}

void ViewController::loadView() {
  if (nibName_.empty()) {
    setView(std::make_shared<View>(Screen::mainScreen().applicationFrame()));
    return;
  }
  // On this path only the interface file can set the view, by connecting it to the owner passed
  // here.
  Nib::nibWithNibName(nibName_)->instantiateWithOwner(shared_from_this());
  if (!view_) {
    throw ContractViolation("The interface file " + nibName_ + " does not connect the view of " +
                            className());
  }
}

void ViewController::beginAppearanceTransition(bool isAppearing, bool animated) {
  // A repeated begin in the same direction is dropped, so callers that nest can send it freely.
  // Appearing loads the view first. Forwarding reaches the children whose views are inside this
  // view at that moment, and only when automatic forwarding is on.
  if (isAppearing) {
    if (appearance_ == AppearanceState::Appearing || appearance_ == AppearanceState::Appeared) return;
    view();
    appearance_ = AppearanceState::Appearing;
    appearanceAnimated_ = animated;
    viewWillAppear(animated);
  } else {
    if (appearance_ == AppearanceState::Disappearing || appearance_ == AppearanceState::Disappeared) return;
    appearance_ = AppearanceState::Disappearing;
    appearanceAnimated_ = animated;
    viewWillDisappear(animated);
  }
  if (!shouldAutomaticallyForwardAppearanceMethods()) return;
  for (auto& child : childrenInView()) child->beginAppearanceTransition(isAppearing, animated);
}

void ViewController::endAppearanceTransition() {
  // Ends only a transition that is under way, using the animated flag saved at its begin; from
  // Appeared or Disappeared it does nothing and forwards nothing.
  const bool animated = appearanceAnimated_;
  if (appearance_ == AppearanceState::Appearing) {
    appearance_ = AppearanceState::Appeared;
    viewDidAppear(animated);
  } else if (appearance_ == AppearanceState::Disappearing) {
    appearance_ = AppearanceState::Disappeared;
    viewDidDisappear(animated);
  } else {
    return;
  }
  if (!shouldAutomaticallyForwardAppearanceMethods()) return;
  for (auto& child : childrenInView()) child->endAppearanceTransition();
}

std::vector<std::shared_ptr<ViewController>> ViewController::childrenInView() const {
  std::vector<std::shared_ptr<ViewController>> inView;
  if (!view_) return inView;
  for (auto& child : children_) {
    // A child counts only when its view is loaded and lies under this view, so tabs or pages that
    // are not shown get no appearance or rotation calls.
    if (child->view_ && child->view_->isDescendantOfView(view_.get())) inView.push_back(child);
  }
  return inView;
}

void ViewController::setTitle(std::optional<std::string> title) {
  title_ = std::move(title);
  if (navigationItem_) navigationItem_->setTitle(title_);
  if (tabBarItem_) tabBarItem_->setTitle(title_);
  ChangeObservers::didChange(*this, "title");
}

std::shared_ptr<NavigationItem> ViewController::navigationItem() {
  ViewController* subject = this;
  std::shared_ptr<ViewController> standIn;
  if (auto routing = ControllerRouting::installed()) standIn = routing->navigationStandIn(*this);
  if (standIn) subject = standIn.get();
  if (!subject->navigationItem_) {
    subject->navigationItem_ = std::make_shared<NavigationItem>();
    subject->navigationItem_->setTitle(subject->title_);
  }
  return subject->navigationItem_;
}

void ViewController::setTabBarItem(std::shared_ptr<TabBarItem> item) {
  tabBarItem_ = std::move(item);
  ChangeObservers::didChange(*this, "tabBarItem");
}

void ViewController::setHidesBottomBarWhenPushed(bool hides) {
  if (hides == hidesBottomBarWhenPushed_) return;
  hidesBottomBarWhenPushed_ = hides;
  ChangeObservers::didChange(*this, "hidesBottomBarWhenPushed");
}

std::shared_ptr<TabBarItem> ViewController::tabBarItem() {
  // Made on first request with the current title; later title changes reach it through setTitle.
  if (!tabBarItem_) tabBarItem_ = std::make_shared<TabBarItem>(title_, nullptr, 0);
  return tabBarItem_;
}

void ViewController::addChildViewController(const std::shared_ptr<ViewController>& child) {
  // Null, this controller, and a child that is already here are ignored. A child of another parent
  // is removed there first, with its did-move to null. The did-move to this controller is left to
  // the caller.
  if (!child || child.get() == this) return;
  if (child->parent_.lock().get() == this) return;
  if (child->parentViewController()) child->removeFromParentViewController();
  child->willMoveToParentViewController(this);
  children_.push_back(child);
  child->parent_ = sharedAs<ViewController>();
  ChangeObservers::didChange(*child, "parentViewController");
}

void ViewController::removeFromParentViewController() {
  auto parent = parent_.lock();
  if (!parent) return;
  auto self = sharedAs<ViewController>();
  auto& siblings = parent->children_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), self), siblings.end());
  parent_.reset();
  ChangeObservers::didChange(*this, "parentViewController");
  // Sends the did-move to null itself, after the parent link is cleared and observers are told.
  didMoveToParentViewController(nullptr);
}

void ViewController::replaceChildren(std::vector<std::shared_ptr<ViewController>> children) {
  // Sends will-move to the leavers and the newcomers, adopts the newcomers (taking them from other
  // parents) and swaps the list. It sends no did-move and leaves the leavers' parent links set, so
  // callers finish with releaseChild and didMoveToParentViewController. For example, going from
  // [A, B] to [B, C], A gets will-move to null, C gets will-move to this and its parent set, and B
  // gets nothing.
  const auto contains = [](const auto& list, const std::shared_ptr<ViewController>& c) {
    return std::find(list.begin(), list.end(), c) != list.end();
  };
  auto self = sharedAs<ViewController>();
  for (auto& leaver : children_) {
    if (!contains(children, leaver)) leaver->willMoveToParentViewController(nullptr);
  }
  for (auto& comer : children) {
    if (contains(children_, comer)) continue;
    if (auto other = comer->parent_.lock(); other && other != self) comer->removeFromParentViewController();
    comer->willMoveToParentViewController(this);
    comer->parent_ = self;
  }
  const auto previous = std::exchange(children_, std::move(children));
  for (auto& comer : children_) {
    if (!contains(previous, comer)) ChangeObservers::didChange(*comer, "parentViewController");
  }
}

void ViewController::releaseChild(const std::shared_ptr<ViewController>& child) {
  // Acts only on a controller whose parent is still this but which is no longer in the list, which
  // is a leaver from replaceChildren.
  if (!child || child->parent_.lock().get() != this) return;
  if (std::find(children_.begin(), children_.end(), child) != children_.end()) return;
  child->parent_.reset();
  ChangeObservers::didChange(*child, "parentViewController");
  child->didMoveToParentViewController(nullptr);
}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
  const ViewController* subject = this;
  std::shared_ptr<ViewController> standIn;
  if (auto routing = ControllerRouting::installed()) standIn = routing->navigationStandIn(*this);
  if (standIn) subject = standIn.get();
  for (auto parent = subject->parent_.lock(); parent; parent = parent->parent_.lock()) {
    if (auto navigation = std::dynamic_pointer_cast<NavigationController>(parent)) return navigation;
  }
  return nullptr;
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const {
  for (auto parent = parent_.lock(); parent; parent = parent->parent_.lock()) {
    if (auto tabs = std::dynamic_pointer_cast<TabBarController>(parent)) return tabs;
  }
  return nullptr;
}

std::shared_ptr<ViewController> ViewController::presentationRoot() {
  auto root = sharedAs<ViewController>();
  while (auto parent = root->parent_.lock()) root = parent;
  return root;
}

std::shared_ptr<ViewController> ViewController::presentedViewController() const {
  auto self = std::const_pointer_cast<ViewController>(sharedAs<ViewController>());
  return self->presentationRoot()->presented_;
}

std::shared_ptr<ViewController> ViewController::presentingViewController() const {
  auto self = std::const_pointer_cast<ViewController>(sharedAs<ViewController>());
  return self->presentationRoot()->presenting_.lock();
}

void ViewController::presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                                           Completion completion) {
  if (!controller) return;
  std::shared_ptr<ViewController> presenter;
  if (auto routing = ControllerRouting::installed()) presenter = routing->presenterFor(*this);
  // The chosen presenter's root holds the state. Any unfinished transition there is completed
  // first, so the presented_ check sees its end state.
  auto root = presenter ? presenter->presentationRoot() : presentationRoot();
  root->finishModalTransition();
  if (root->presented_) {
    logf("Refused to present %s over %s, which already presents %s", controller->className(),
         root->className(), root->presented_->className());
    return;
  }
  // A controller that is already presented, or embedded as a child, is refused.
  if (controller->presenting_.lock() || controller->parentViewController()) {
    logf("Refused to present %s, which is already shown", controller->className());
    return;
  }
  root->showPresented(controller, animated, std::move(completion));
}

void ViewController::presentModalViewController(const std::shared_ptr<ViewController>& controller,
                                                bool animated) {
  presentViewController(controller, animated);
}

void ViewController::dismissViewControllerAnimated(bool animated, Completion completion) {
  auto root = presentationRoot();
  // Called on a presenter, this takes down what it presents. Called on the presented controller,
  // which presents nothing, it asks its presenter to do so.
  if (root->presented_) {
    root->hidePresented(animated, std::move(completion));
  } else if (auto presenter = root->presenting_.lock()) {
    presenter->hidePresented(animated, std::move(completion));
  }
}

void ViewController::dismissModalViewControllerAnimated(bool animated) {
  dismissViewControllerAnimated(animated);
}

void ViewController::finishModalTransition() {
  if (!modalTransition_) return;
  // The transition is moved out before it runs, so a finish that starts another present or dismiss
  // finds none pending, and no finish can run twice.
  auto transition = std::move(modalTransition_);
  modalTransition_.reset();
  transition->finish();
}

void ViewController::showPresented(const std::shared_ptr<ViewController>& presented, bool animated,
                                   Completion completion) {
  // The links are set first. The view is then framed and added to the window above everything
  // else, masked for a curl and shaded when the presenter stays visible. The will-calls go out
  // before the animation, and the did-calls come in finish. A curl sends the presenter no
  // appearance calls because it stays visible.
  auto self = sharedAs<ViewController>();
  auto ownView = view();
  auto window = ownView->window();
  if (!window) {
    logf("Refused to present %s from %s, which is not in a window", presented->className(), className());
    return;
  }
  presented_ = presented;
  presented->presenting_ = self;
  ChangeObservers::didChange(*presented, "presentingViewController");
  const ModalTransitionStyle style = presented->transitionStyle_;
  const bool curl = style == ModalTransitionStyle::PartialCurl;
  presentedCurl_ = curl;
  const int presentationStyle = static_cast<int>(presented->presentationStyle_);
  // The frame is worked out from the presenter's bounds in window coordinates.
  const Rect frame = ModalPresentationFrame::frameFor(
      presentationStyle, ownView->convertRectToView(ownView->bounds(), nullptr), *window);
  const bool keepPresenter = ModalPresentationFrame::keepsPresenterVisible(presentationStyle);
  auto shown = presented->view();
  shown->setFrame(frame);
  window->addSubview(shown);
  // For example, a frame height of 460 with a share of 0.5 gives a lift of 230.
  const double lift = frame.height() * kPartialCurlShare;
  // The curled page keeps the presenter's top in place (its bar, its title) and uncovers the lower
  // part of the presented view.
  if (curl) shown->layer()->setMask(curlMask(frame.size, lift));
  if (keepPresenter) window->insertSubviewBelow(std::make_shared<SheetDimmingView>(window->bounds(), shown), shown.get());
  if (!curl) beginAppearanceTransition(false, animated);
  presented->beginAppearanceTransition(true, animated);

  // Placed offstage without animation, so the animation below starts from there.
  View::performWithoutAnimation([&] { placeModalOffstage(*shown, style, frame); });
  auto changes = [=] {
    shown->setFrame(frame);
    shown->setAlpha(1);
    shown->setTransform(AffineTransform::identity());
  };
  std::weak_ptr<ViewController> weakSelf = self;
  std::weak_ptr<ViewController> weakPresented = presented;
  auto transition = std::make_shared<ModalTransition>();
  // Holds weak pointers so that a pending transition keeps neither controller alive. If either is
  // gone, nothing runs, not even the completion.
  transition->finish = [weakSelf, weakPresented, curl, keepPresenter, lift, frame,
                        completion = std::move(completion)] {
    auto presenter = weakSelf.lock();
    auto shown = weakPresented.lock();
    if (!presenter || !shown) return;
    if (curl) {
      // The catcher covers the presenter's strip above the uncovered part: the frame minus the
      // lift.
      auto catcher = std::make_shared<CurlCatcher>(
          Rect(frame.origin.x, frame.origin.y, frame.width(), frame.height() - lift), weakSelf);
      presenter->curlCatcher_ = catcher;
      if (auto window = presenter->view()->window()) window->addSubview(catcher);
    } else if (!keepPresenter) {
      // A full-screen presentation hides the presenter's whole top view, and hidePresented shows
      // it again.
      topAncestor(presenter->view())->setHidden(true);
    }
    if (!curl) presenter->endAppearanceTransition();
    shown->endAppearanceTransition();
    if (completion) completion();
  };
  modalTransition_ = transition;
  // Finishes only the transition that is still current. If a newer present or dismiss already
  // finished it, modalTransition_ differs and this does nothing.
  animateOrApply(animated, changes, [weakSelf, transition] {
    auto presenter = weakSelf.lock();
    if (presenter && presenter->modalTransition_ == transition) presenter->finishModalTransition();
  });
}

void ViewController::hidePresented(bool animated, Completion completion) {
  finishModalTransition();
  auto presented = presented_;
  if (!presented) return;
  // A presented controller that presents in turn is taken down first, without animation, so the
  // stack unwinds from the top.
  if (presented->presented_) presented->hidePresented(false, {});
  auto self = sharedAs<ViewController>();
  const bool curl = presentedCurl_;
  auto shown = presented->view();
  auto lifted = topAncestor(view());
  if (curlCatcher_) {
    curlCatcher_->removeFromSuperview();
    curlCatcher_.reset();
  }
  // Shown again before the animation, so the presenter is visible behind the leaving view.
  if (!curl) lifted->setHidden(false);
  presented->beginAppearanceTransition(false, animated);
  if (!curl) beginAppearanceTransition(true, animated);

  const Rect frame = shown->frame();
  const ModalTransitionStyle style = presented->transitionStyle_;
  auto changes = [=] { placeModalOffstage(*shown, style, frame); };
  std::weak_ptr<ViewController> weakSelf = self;
  auto transition = std::make_shared<ModalTransition>();
  // Holds the presented controller strongly, so its view is still removed and reset even when
  // nothing else keeps it.
  transition->finish = [weakSelf, presented, curl, frame, completion = std::move(completion)] {
    auto presenter = weakSelf.lock();
    auto shown = presented->view();
    removeSheetDimming(*shown);
    shown->removeFromSuperview();
    if (curl) shown->layer()->setMask(nullptr);
    // Frame, alpha and transform go back to their on-screen values without animation, ready for a
    // later presentation.
    View::performWithoutAnimation([&] {
      shown->setFrame(frame);
      shown->setAlpha(1);
      shown->setTransform(AffineTransform::identity());
    });
    presented->endAppearanceTransition();
    presented->presenting_.reset();
    ChangeObservers::didChange(*presented, "presentingViewController");
    if (presenter) {
      presenter->presented_.reset();
      if (!curl) presenter->endAppearanceTransition();
    }
    if (completion) completion();
  };
  modalTransition_ = transition;
  animateOrApply(animated, changes, [weakSelf, transition] {
    auto presenter = weakSelf.lock();
    if (presenter && presenter->modalTransition_ == transition) presenter->finishModalTransition();
  });
}

unsigned ViewController::supportedInterfaceOrientations() const {
  // Tablets allow all four orientations; other profiles leave out upside down.
  return Screen::mainScreen().profile() == Screen::Profile::Tablet ? kOrientationMaskAll
                                                                   : kOrientationMaskAllButUpsideDown;
}

bool ViewController::shouldAutorotateToInterfaceOrientation(Orientation orientation) {
  return (supportedInterfaceOrientations() & maskOf(orientation)) != 0;
}

ViewController::Orientation ViewController::interfaceOrientation() const {
  return Application::sharedApplication().statusBarOrientation();
}

void ViewController::sendWillRotate(Orientation orientation, double duration) {
  willRotateToInterfaceOrientation(orientation, duration);
  if (shouldAutomaticallyForwardRotationMethods()) {
    for (auto& child : childrenInView()) child->sendWillRotate(orientation, duration);
  }
  if (presented_) presented_->sendWillRotate(orientation, duration);
}

void ViewController::sendWillAnimateRotation(Orientation orientation, double duration) {
  willAnimateRotationToInterfaceOrientation(orientation, duration);
  if (shouldAutomaticallyForwardRotationMethods()) {
    for (auto& child : childrenInView()) child->sendWillAnimateRotation(orientation, duration);
  }
  if (presented_) presented_->sendWillAnimateRotation(orientation, duration);
}

void ViewController::sendDidRotate(Orientation from) {
  didRotateFromInterfaceOrientation(from);
  if (shouldAutomaticallyForwardRotationMethods()) {
    for (auto& child : childrenInView()) child->sendDidRotate(from);
  }
  if (presented_) presented_->sendDidRotate(from);
}

bool ViewController::attemptRotationToDeviceOrientation(bool animated) {
  const auto device = Device::currentDevice().orientation();
  // Face up, face down and unknown give no interface orientation to turn to.
  if (device == Device::Orientation::Unknown || device == Device::Orientation::FaceUp ||
      device == Device::Orientation::FaceDown) {
    return false;
  }
  // The platform numbers a landscape device and the interface turned to match it alike.
  const auto wanted = static_cast<Orientation>(static_cast<int>(device));
  auto window = Application::sharedApplication().keyWindow();
  auto root = window ? window->rootViewController() : nullptr;
  if (!root || wanted == Application::sharedApplication().statusBarOrientation()) return false;
  // The root must allow the turn in all three checks: it autorotates, its mask includes the
  // orientation, and it accepts this orientation.
  if (!root->shouldAutorotate() || !(root->supportedInterfaceOrientations() & maskOf(wanted)) ||
      !root->shouldAutorotateToInterfaceOrientation(wanted)) {
    return false;
  }
  root->rotateTo(wanted, animated);
  return true;
}

void ViewController::rotateTo(Orientation orientation, bool animated) {
  const Orientation from = interfaceOrientation();
  // Will-rotate goes out before the status bar turns, with the old orientation saved as `from`.
  // Did-rotate receives that old orientation once the changes end, later on the main loop when
  // animated.
  const double duration = animated && View::areAnimationsEnabled() ? kTransitionDuration : 0;
  sendWillRotate(orientation, duration);
  Application::sharedApplication().setStatusBarOrientation(orientation, animated);
  std::vector<std::shared_ptr<View>> turned{view()};
  // Presented views sit directly in the window, so each one in the chain is turned along with the
  // root's view.
  for (auto shown = presented_; shown; shown = shown->presented_) turned.push_back(shown->view());
  auto self = sharedAs<ViewController>();
  animateOrApply(
      duration > 0,
      [&] {
        for (auto& screenView : turned) placeForOrientation(*screenView, orientation);
        sendWillAnimateRotation(orientation, duration);
      },
      [self, from] { self->sendDidRotate(from); });
}

std::shared_ptr<Responder> ViewController::nextResponder() const {
  if (view_) {
    // A view in the hierarchy passes events to its superview; a view that is not attached, or no
    // view at all, falls back to the parent controller.
    if (auto superview = view_->superview()) return superview;
  }
  return parent_.lock();
}

}  // namespace pf
