#include "platform/host/window/WindowHost.h"

#include <chrono>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cmath>

#include "platform/foundation/LifeToken.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/host/window/DisplayWatcher.h"
#include "platform/host/window/FrameDrawer.h"
#include "platform/host/window/ReboundKeys.h"
#include "platform/host/window/SdlAudioOutput.h"
#include "platform/host/window/WindowGeometry.h"
#include "platform/host/window/WindowInput.h"
#include "platform/media/AudioOutput.h"
#include "platform/ui/application/Application.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controls/AlertView.h"
#include "platform/ui/layers/Layer.h"
#include "platform/ui/textinput/Keyboard.h"
#include "platform/foundation/Log.h"
#include "platform/web/WebEngine.h"

namespace pf {

namespace {

// Events the window system queued without a byte on its socket (rare) wait at most this long.
constexpr double kSafetyPumpInterval = 0.25;

}  // namespace

// The wiring of the window's parts: the geometry and its turns, the input, the frames and the
// display watcher, and the reading of the window system's events that feeds them.
struct WindowHost::Impl {
  SDL_Window* window = nullptr;
  bool sdlStarted = false;
  bool quitting = false;
  int displayFd = -1;
  unsigned long nativeWindow = 0;
  std::shared_ptr<Timer> safetyPump;
  WindowGeometry geometry;
  ReboundKeys reboundKeys;
  WindowInput input{geometry,
                    {[this](int quarters) { turnBy(quarters); }, [this] { pump(); },
                     [this](unsigned long time, unsigned keycode, unsigned state, unsigned long* editingKey) {
                       return reboundKeys.textOf(time, keycode, state, editingKey);
                     }}};
  FrameDrawer frames{geometry, {[this] { followSidewaysScreen(); }, [this] { afterFrame(); }}};
  DisplayWatcher watcher{[this] {
    RunLoop::main()->post([this, token = alive.watch()] {
      if (token.alive()) pumpFromWatcher();
    });
  }};
  // Work posted to the main loop checks this, so nothing runs into a host that is gone.
  LifeToken alive;

  ~Impl() { close(); }

  void close() {
    watcher.stop();
    reboundKeys.stop();
    if (safetyPump) safetyPump->invalidate();
    frames.stop();
    if (window) SDL_DestroyWindow(window);
    window = nullptr;
    geometry.attach(nullptr);
    // The whole of SDL: its D-Bus connection goes only with SDL_Quit.
    if (sdlStarted) SDL_Quit();
    sdlStarted = false;
  }

  // The socket is read before the events are handled, so the watcher waits on again at once: an
  // event's handling may wait modally (a confirmation) and must still hear the next click.
  void pumpFromWatcher() {
    SDL_PumpEvents();
    watcher.eventsRead();
    pump();
  }

  void pump() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event);
    // Reading the queue to its end has read the input method's news too.
    input.applyHeldKeys();
    input.followFirstResponder();
  }

  void handle(const SDL_Event& event) {
    if (event.type == SDL_QUIT) return requestQuit();
    if (event.type == SDL_WINDOWEVENT) return windowChanged(event.window.event);
    input.handle(event);
  }

  void windowChanged(Uint8 change) {
    auto& application = Application::sharedApplication();
    if (change == SDL_WINDOWEVENT_EXPOSED) frames.schedule(true);
    if (change == SDL_WINDOWEVENT_SIZE_CHANGED) {
      refit();
      frames.schedule(true);
    }
    if (change == SDL_WINDOWEVENT_FOCUS_LOST) input.cancelTouches();
    if (change == SDL_WINDOWEVENT_FOCUS_LOST) application.setFrontmost(false);
    if (change == SDL_WINDOWEVENT_FOCUS_GAINED) application.setFrontmost(true);
    // Minimised is the desktop's way of leaving the application for another.
    if (change == SDL_WINDOWEVENT_MINIMIZED) application.enterBackground();
    if (change == SDL_WINDOWEVENT_RESTORED) application.enterForeground();
  }

  void refit() {
    geometry.fitPicture();
    frames.dropFrame();
  }

  // Turns the shown device by quarter turns; the window turns with it, keeping the picture's size.
  void turnBy(int quarters) {
    const int before = geometry.turns();
    geometry.turnBy(quarters);
    showTurn(before);
  }
  void followSidewaysScreen() {
    const int before = geometry.turns();
    if (geometry.followSidewaysScreen()) showTurn(before);
  }
  void showTurn(int before) {
    if (geometry.turns() == before) return;
    input.letGo();
    if ((geometry.turns() - before) % 2 != 0) geometry.takeTurnedShape();
    refit();
    frames.schedule(true);
  }

  void afterFrame() {
    // Pages are drawn by the browser engine on the same display (without it they show their text),
    // started once the window has shown itself: it takes a while.
    WebEngine::startSoon();
    input.followFirstResponder();
    if (SDL_IsTextInputActive()) input.placeTextInput();
    // Presenting may have read window-system events into the queue without waking the watcher.
    pump();
  }

  // A modal wait in progress ends unanswered, so the runs nested in the main one return to it.
  void requestQuit() {
    if (!quitting) Application::sharedApplication().terminate();
    quitting = true;
    for (const auto& alert : AlertView::visibleAlerts()) alert->dismissByCode(-1, false);
    RunLoop::main()->stop();
  }
};

WindowHost::WindowHost() : impl_(std::make_unique<Impl>()) {}

WindowHost::~WindowHost() {
  Layer::setChangeObserver(nullptr);
  AudioOutput::setFactory(nullptr);
}

bool WindowHost::connect(std::string* error) {
  if (impl_->sdlStarted) return true;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Frames are drawn by Cairo in memory: no GPU driver is loaded for copying them.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (error) *error = std::string("no display: ") + SDL_GetError();
    return false;
  }
  impl_->sdlStarted = true;
  // When no display opens SDL falls back to a driver that draws nowhere: a window nobody sees.
  const char* driver = SDL_GetCurrentVideoDriver();
  const std::string name = driver ? driver : "";
  if (name != "x11" && name != "wayland") {
    if (error) *error = "no display could be opened (only the \"" + name + "\" video driver started)";
    impl_->close();
    return false;
  }
  return true;
}

bool WindowHost::open(const std::string& title, std::string* error) {
  const auto fail = [&](const char* what) {
    if (error) *error = std::string(what) + ": " + SDL_GetError();
    impl_->close();
    return false;
  };
  if (!connect(error)) return false;
  impl_->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   static_cast<int>(std::lround(Screen::mainScreen().bounds().width() * 2)),
                                   static_cast<int>(std::lround(Screen::mainScreen().bounds().height() * 2)),
                                   SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  WindowGeometry& geometry = impl_->geometry;
  geometry.attach(impl_->window);
  if (impl_->window) {
    const Size fits = geometry.fittingWindowSize();
    SDL_SetWindowSize(impl_->window, static_cast<int>(fits.width), static_cast<int>(fits.height));
    SDL_SetWindowPosition(impl_->window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    SDL_ShowWindow(impl_->window);
    // Sized again once the frame is known: the window and its frame inside the usable area.
    geometry.waitForFrameExtents();
    geometry.resizeWindow(geometry.fittingWindowSize(), WindowGeometry::Place::centred);
    // Without a window manager nobody gives the window the keyboard: it takes it.
    SDL_SetWindowInputFocus(impl_->window);
  }
  if (!impl_->window) return fail("cannot open a window");
  if (!SDL_GetWindowSurface(impl_->window)) return fail("cannot draw into the window");
  impl_->refit();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(impl_->window, &info) && info.subsystem == SDL_SYSWM_X11) {
    impl_->displayFd = ConnectionNumber(info.info.x11.display);
    impl_->nativeWindow = info.info.x11.window;
    // Each X event is handed on as well: a key press names the key a rebound key's text belongs to.
    if (impl_->reboundKeys.start(DisplayString(info.info.x11.display), info.info.x11.window))
      SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  }
  // The desktop's keyboard is attached: no on-screen keys rise over the fields.
  Keyboard::shared().setHardwareKeyboard(true);
  AudioOutput::setFactory(&SdlAudioOutput::open);  // movies sound in the window only
  return true;
}

int WindowHost::run() {
  if (!impl_->window) return 0;
  Impl& host = *impl_;
  Layer::setChangeObserver([&host] { host.frames.schedule(); });
  host.watcher.start(host.displayFd);
  host.quitting = false;
  host.safetyPump = Timer::make(kSafetyPumpInterval, true, [&host](Timer&) {
    // A modal wait begun after the quit request ends too.
    if (host.quitting) host.requestQuit();
    host.pump();
  });
  RunLoop::main()->addTimer(host.safetyPump, RunLoop::kCommonModes);
  host.frames.schedule(true);
  host.pump();
  // A stop lands in the innermost run, which may be a modal wait: the main run ends on the flag.
  while (!host.quitting) RunLoop::main()->runUntilTrue([&host] { return host.quitting; }, 3600);
  Layer::setChangeObserver(nullptr);
  host.safetyPump->invalidate();
  host.frames.stop();
  host.watcher.stop();
  return host.frames.framesShown();
}

void WindowHost::quit() {
  RunLoop::main()->post([impl = impl_.get(), token = impl_->alive.watch()] {
    if (token.alive()) impl->requestQuit();
  });
}

void WindowHost::raise() {
  if (!impl_->window) return;
  if (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(impl_->window);
  SDL_RaiseWindow(impl_->window);
}

unsigned long WindowHost::nativeWindow() const {
  return impl_->nativeWindow;
}

Point WindowHost::windowPointOf(Point point) const {
  return impl_->geometry.toWindow(point);
}

int WindowHost::turns() const {
  return impl_->geometry.turns();
}

int WindowHost::keyBindingsRead() const {
  return impl_->reboundKeys.bindingsRead();
}

bool WindowHost::waitForKeyBindingsRead(int seen, double seconds) const {
  return impl_->reboundKeys.waitForBindingsRead(
      seen, std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::duration<double>(seconds)));
}

bool WindowHost::watchingReboundKeys() const {
  return impl_->reboundKeys.watching();
}

int WindowHost::framesShown() const {
  return impl_->frames.framesShown();
}

bool WindowHost::saveScreenshot(const std::string& path) const {
  return impl_->frames.saveScreenshot(path);
}

}  // namespace pf
