/*
 * Ties a window to the application's key window, its root view and root controller, and its
 * deferred layout. The root controller's view becomes the root view: it is first sized to the
 * window's bounds, then set to the screen's application frame. Appearance transitions run only
 * when the window is key and visible. Touch events go straight to the shared touch dispatcher.
 * Layout requests collapse into one task posted to the main loop, guarded by a flag.
 */
#include "platform/ui/views/Window.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/application/Application.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/events/TouchDispatcher.h"
#include "platform/ui/layers/Layer.h"

namespace pf {

Window::Window() : Window(Screen::mainScreen().bounds()) {}

Window::Window(const Rect& frame) : View(frame) {}

Window::~Window() = default;

void Window::makeKeyAndVisible() {
  makeKeyWindow();
  setHidden(false);
  // Only a controller in the Disappeared state gets the begin/end pair, so showing an already
  // visible window again sends it no second appearance.
  if (rootViewController_ &&
      rootViewController_->appearanceState() == ViewController::AppearanceState::Disappeared) {
    rootViewController_->beginAppearanceTransition(true, false);
    rootViewController_->endAppearanceTransition();
  }
}

void Window::makeKeyWindow() {
  Application::sharedApplication().setKeyWindow(sharedAs<Window>());
}

bool Window::isKeyWindow() const {
  return Application::sharedApplication().keyWindow().get() == this;
}

void Window::setRootView(const std::shared_ptr<View>& view) {
  // Setting the same view again returns before removeFromSuperview, which would otherwise pull the
  // current root out of the tree.
  if (view == rootView_) return;
  if (rootView_) rootView_->removeFromSuperview();
  rootView_ = view;
  if (!view) return;
  view->setFrame(bounds());
  view->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
  addSubview(view);
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
  if (controller == rootViewController_) return;
  // Read before the swap: the old controller disappears and the new one appears only if the window
  // was key and visible; otherwise neither gets transition calls.
  const bool shown = isKeyWindow() && !isHidden();
  auto old = std::move(rootViewController_);
  rootViewController_ = controller;
  if (old && shown) old->beginAppearanceTransition(false, false);
  if (!controller) {
    setRootView(nullptr);
  } else {
    auto view = controller->view();
    setRootView(view);
    // setRootView sized the view to the window's bounds; the controller's view then takes the
    // application frame, which follows the status bar.
    view->setFrame(Screen::mainScreen().applicationFrame());
    if (shown) controller->beginAppearanceTransition(true, false);
  }
  // Both transitions begin before either ends, so each end comes after the root view has already
  // been swapped.
  if (old && shown) old->endAppearanceTransition();
  if (controller && shown) controller->endAppearanceTransition();
}

void Window::statusBarFrameDidChange() {
  if (rootViewController_) rootViewController_->view()->setFrame(Screen::mainScreen().applicationFrame());
}

std::shared_ptr<Responder> Window::nextResponder() const {
  return Application::sharedApplication().sharedAs<Responder>();
}

void Window::sendEvent(const Event& event) {
  TouchDispatcher::shared().dispatch(*this, event);
}

void Window::scheduleLayout() {
  // layoutScheduled_ stays true until the posted task runs, so any number of requests in one turn
  // post a single task.
  if (layoutScheduled_) return;
  layoutScheduled_ = true;
  // Held weakly so a pending task does not keep a released window alive; the task then finds
  // nothing and returns.
  std::weak_ptr<Window> weak = sharedAs<Window>();
  RunLoop::main()->post([weak] {
    auto window = weak.lock();
    if (!window) return;
    // Cleared before layout, so a view that asks for layout again during layoutIfNeeded schedules
    // a fresh pass.
    window->layoutScheduled_ = false;
    window->layoutIfNeeded();
  });
}

}  // namespace pf
