/*
 * The application singleton tracks the lifecycle state and announces each transition first to its
 * delegate, then through the default notification center. It holds its windows weakly, so a
 * destroyed window drops out of windows() without being removed. URLs go to handlers registered
 * per lower-cased scheme, with the desktop as a fallback when that is enabled. Status bar and
 * network indicator changes set chromeChanged_, which a caller reads and clears with
 * takeChromeChanged. Background tasks are numbered from a counter and kept with their expiration
 * handlers until they are ended or expired.
 */
#include "platform/ui/application/Application.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "platform/foundation/MemoryPolicy.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/SparePixels.h"
#include "platform/ui/application/DesktopUrlHandlers.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/views/Window.h"

namespace pf {

Application& Application::sharedApplication() {
  // Made on the first call and never replaced; reset clears its state instead.
  static std::shared_ptr<Application> application(new Application());
  return *application;
}

void Application::post(const char* name) {
  // Aliasing constructor with an empty owner: observers receive this as the object, but the
  // notification shares no ownership of the application.
  NotificationCenter::defaultCenter().post(name, std::shared_ptr<void>(std::shared_ptr<void>(), this));
}

bool Application::launch() {
  MemoryPolicy::apply();
  // A local copy keeps the same delegate for every callback of this transition, even if one of
  // them sets another.
  auto delegate = delegate_;
  // With no delegate, the launch counts as successful.
  const bool launched = delegate ? delegate->didFinishLaunching(*this) : true;
  post(kDidFinishLaunchingNotification);
  state_ = State::Active;
  if (delegate) delegate->applicationDidBecomeActive(*this);
  post(kDidBecomeActiveNotification);
  return launched;
}

void Application::enterBackground() {
  if (state_ == State::Background) return;
  auto delegate = delegate_;
  // From Inactive, the application goes straight to background without the resign step.
  if (state_ == State::Active) {
    state_ = State::Inactive;
    if (delegate) delegate->applicationWillResignActive(*this);
    post(kWillResignActiveNotification);
  }
  state_ = State::Background;
  if (delegate) delegate->applicationDidEnterBackground(*this);
  post(kDidEnterBackgroundNotification);
}

void Application::enterForeground() {
  if (state_ != State::Background) return;
  auto delegate = delegate_;
  // As on the device, the state still reads background while the return is announced.
  if (delegate) delegate->applicationWillEnterForeground(*this);
  post(kWillEnterForegroundNotification);
  state_ = State::Active;
  if (delegate) delegate->applicationDidBecomeActive(*this);
  post(kDidBecomeActiveNotification);
}

void Application::terminate() {
  auto delegate = delegate_;
  // state_ is left unchanged.
  if (delegate) delegate->applicationWillTerminate(*this);
  post(kWillTerminateNotification);
}

void Application::receiveMemoryWarning() {
  if (auto delegate = delegate_) delegate->applicationDidReceiveMemoryWarning(*this);
  post(kDidReceiveMemoryWarningNotification);
  // After the observers, so the pictures they drop go back to the system too.
  SparePixels::shared().releaseAll();
}

// Expired entries are skipped but not erased here; setKeyWindow and removeWindow prune them.
std::vector<std::shared_ptr<Window>> Application::windows() const {
  std::vector<std::shared_ptr<Window>> live;
  for (const auto& weak : windows_) {
    if (auto window = weak.lock()) live.push_back(std::move(window));
  }
  return live;
}

void Application::setKeyWindow(const std::shared_ptr<Window>& window) {
  std::erase_if(windows_, [](const std::weak_ptr<Window>& w) { return w.expired(); });
  // A window is listed only once, however often it becomes key.
  if (window && std::none_of(windows_.begin(), windows_.end(), [&](auto& w) { return w.lock() == window; }))
    windows_.push_back(window);
  keyWindow_ = window;
  chromeChanged_ = true;
}

void Application::removeWindow(const Window* window) {
  std::erase_if(windows_, [&](const std::weak_ptr<Window>& w) {
    auto locked = w.lock();
    // Also prunes windows that have already been destroyed.
    return !locked || locked.get() == window;
  });
  if (keyWindow_.lock().get() == window) keyWindow_.reset();
}

namespace {

std::string schemeOf(const std::string& url) {
  const auto colon = url.find(':');
  // No colon or a leading colon gives no scheme; "Mailto:x" gives "mailto".
  if (colon == std::string::npos || colon == 0) return {};
  std::string scheme = url.substr(0, colon);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return scheme;
}

}  // namespace

void Application::registerUrlHandler(const std::string& scheme, UrlHandler handler) {
  std::string key = scheme;
  std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
  urlHandlers_[key] = std::move(handler);
}

void Application::removeUrlHandlers() {
  urlHandlers_.clear();
}

bool Application::canOpenURL(const std::string& url) const {
  if (urlHandlers_.contains(schemeOf(url))) return true;
  return opensThroughDesktop_ && DesktopUrlHandlers::canOpen(url);
}

bool Application::openURL(const std::string& url) {
  auto handler = urlHandlers_.find(schemeOf(url));
  if (handler == urlHandlers_.end()) {
    if (!opensThroughDesktop_) return false;
    std::string failure;
    if (DesktopUrlHandlers::open(url, &failure)) return true;
    logf("Could not open %@: %@", url, failure);
    return false;
  }
  // Copied so the handler stays valid even if it registers or removes handlers.
  auto open = handler->second;
  return open(url);
}

Application::BackgroundTaskIdentifier Application::beginBackgroundTask(
    std::function<void()> expirationHandler) {
  // Identifiers increase from nextTask_, which reset does not rewind.
  const BackgroundTaskIdentifier id = nextTask_++;
  backgroundTasks_[id] = std::move(expirationHandler);
  return id;
}

void Application::endBackgroundTask(BackgroundTaskIdentifier identifier) {
  backgroundTasks_.erase(identifier);
}

void Application::expireBackgroundTasks() {
  // A handler normally ends its own task; whatever is left open afterwards is ended here.
  auto open = backgroundTasks_;
  for (auto& [id, handler] : open) {
    // Checked against the live map so a task ended by an earlier handler is not expired again;
    // tasks begun during the handlers are not in the copy and stay open.
    if (handler && backgroundTasks_.contains(id)) handler();
  }
  for (auto& entry : open) backgroundTasks_.erase(entry.first);
}

// The animated flag is ignored, and windows are told only of a real change.
void Application::setStatusBarHidden(bool hidden, bool) {
  if (hidden == statusBarHidden_) return;
  statusBarHidden_ = hidden;
  chromeChanged_ = true;
  for (const auto& window : windows()) window->statusBarFrameDidChange();
}

void Application::setStatusBarStyle(StatusBarStyle style, bool) {
  statusBarStyle_ = style;
  chromeChanged_ = true;
}

// In the screen's coordinates, which never turn: along the edge that is the interface's top (the side
// placeForOrientation leaves free), so in landscape the bar's height is the frame's width.
Rect Application::statusBarFrame() const {
  // On a 320×480 screen with a bar height h, Portrait gives (0, 0, 320, h) and LandscapeLeft gives
  // (320 - h, 0, h, 480).
  if (statusBarHidden_) return Rect();
  const Rect screen = Screen::mainScreen().bounds();
  switch (statusBarOrientation_) {
    case InterfaceOrientation::PortraitUpsideDown:
      return Rect(0, screen.height() - kStatusBarHeight, screen.width(), kStatusBarHeight);
    case InterfaceOrientation::LandscapeLeft:
      return Rect(screen.width() - kStatusBarHeight, 0, kStatusBarHeight, screen.height());
    case InterfaceOrientation::LandscapeRight:
      return Rect(0, 0, kStatusBarHeight, screen.height());
    case InterfaceOrientation::Portrait:
      break;
  }
  return Rect(0, 0, screen.width(), kStatusBarHeight);
}

double Application::statusBarHeight() const {
  return statusBarHidden_ ? 0 : kStatusBarHeight;
}

void Application::setStatusBarOrientation(InterfaceOrientation orientation, bool) {
  if (orientation == statusBarOrientation_) return;
  // Observers of the will notification still see the old orientation, and those of the did
  // notification see the new one.
  post(kWillChangeStatusBarOrientationNotification);
  statusBarOrientation_ = orientation;
  chromeChanged_ = true;
  post(kDidChangeStatusBarOrientationNotification);
}

void Application::setNetworkActivityIndicatorVisible(bool visible) {
  if (visible == networkActivityIndicatorVisible_) return;
  networkActivityIndicatorVisible_ = visible;
  chromeChanged_ = true;
}

void Application::endIgnoringInteractionEvents() {
  // Never goes below zero; surplus calls are ignored.
  if (ignoringEvents_ > 0) --ignoringEvents_;
}

bool Application::takeChromeChanged() {
  // Reading clears the flag, so each change is reported once.
  const bool changed = chromeChanged_;
  chromeChanged_ = false;
  return changed;
}

void Application::reset() {
  delegate_.reset();
  state_ = State::Inactive;
  windows_.clear();
  keyWindow_.reset();
  urlHandlers_.clear();
  backgroundTasks_.clear();
  statusBarHidden_ = false;
  statusBarStyle_ = StatusBarStyle::Default;
  statusBarOrientation_ = InterfaceOrientation::Portrait;
  networkActivityIndicatorVisible_ = false;
  badgeNumber_ = 0;
  ignoringEvents_ = 0;
  // Set so the next takeChromeChanged reports a change after a reset.
  chromeChanged_ = true;
}

}  // namespace pf
