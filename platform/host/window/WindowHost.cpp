#include "platform/host/window/WindowHost.h"

#include <poll.h>
#include <unistd.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/LifeToken.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/host/window/KeyText.h"
#include "platform/host/window/SdlAudioOutput.h"
#include "platform/media/AudioOutput.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Application.h"
#include "platform/ui/KeyStroke.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayerRenderer.h"
#include "platform/ui/Responder.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabOrder.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace pf {

namespace {

constexpr double kFrameInterval = 1.0 / 60;
// Events the window system queued without a byte on its socket (rare) wait at most this long.
constexpr double kSafetyPumpInterval = 0.25;
// Room kept for a window manager's title bar while its frame is not known yet.
constexpr int kTitleBarAllowance = 40;
// How long the opening window waits for the window manager to say how wide its frame is.
constexpr double kFrameExtentsWait = 0.3;

// Where a window may lie: the display's usable area (without panels), less the window manager's
// frame around the window's own area.
struct WindowRoom {
  SDL_Rect area{0, 0, 0, 0};
  int top = 0, left = 0, bottom = 0, right = 0;
  double width() const { return area.w - left - right; }
  double height() const { return area.h - top - bottom; }
};

bool roomFor(SDL_Window* window, WindowRoom& room) {
  const int display = std::max(0, SDL_GetWindowDisplayIndex(window));
  if (SDL_GetDisplayUsableBounds(display, &room.area) != 0 || room.area.w <= 0 || room.area.h <= 0) return false;
  if (SDL_GetWindowBordersSize(window, &room.top, &room.left, &room.bottom, &room.right) != 0)
    room.top = room.left = room.bottom = room.right = 0;
  return true;
}

bool hasFrame(const WindowRoom& room) {
  return room.top > 0 || room.left > 0 || room.bottom > 0 || room.right > 0;
}

// The device at the largest whole or half scale whose window fits the room (at least half).
Size fittingWindowSize(SDL_Window* window) {
  const Size device = Screen::mainScreen().bounds().size;
  WindowRoom room;
  if (!roomFor(window, room)) return {device.width * 2, device.height * 2};
  const double allowance = hasFrame(room) ? 0 : kTitleBarAllowance;
  double fit = 0.5;
  for (double k = 0.5; k <= 8; k += 0.5)
    if (device.width * k <= room.width() && device.height * k <= room.height() - allowance) fit = k;
  return {std::round(device.width * fit), std::round(device.height * fit)};
}

// The largest size of the wanted one's aspect, no larger than it, whose window fits the room.
Size fittedToRoom(SDL_Window* window, Size wanted) {
  WindowRoom room;
  if (!roomFor(window, room) || wanted.width <= 0 || wanted.height <= 0) return wanted;
  const double k = std::min({1.0, room.width() / wanted.width, room.height() / wanted.height});
  return {std::floor(wanted.width * k), std::floor(wanted.height * k)};
}

}  // namespace

struct WindowHost::Impl {
  SDL_Window* window = nullptr;
  bool sdlStarted = false;
  // The window's pixels, and its pixels per window-system unit (above 1 on a dense display).
  int pixelWidth = 0;
  int pixelHeight = 0;
  double density = 1;
  // Pixels per point of the shown device, and where the device's picture starts in the window's pixels.
  double scale = 1;
  Point pictureOrigin;
  // Quarter turns clockwise the device is shown with: the learner's, and the one a sideways screen adds.
  int learnerTurns = 0;
  bool sidewaysScreenOnTop = false;
  // The wheel drags a finger of its own (or pinches with two) until it rests.
  bool wheeling = false;
  bool wheelPinching = false;
  Point wheelAt;
  double wheelSpread = 0;
  std::shared_ptr<Timer> wheelRest;
  std::shared_ptr<Bitmap> frame;
  int frames = 0;
  bool frameScheduled = false;
  bool drawing = false;
  double lastFrameAt = -1;
  bool mouseDown = false;
  bool pinching = false;
  bool quitting = false;
  // The modifier keys as of the event being handled (SDL's own state is already at the queue's end).
  Uint16 keyMods = 0;
  std::shared_ptr<Window> injectorWindow;
  std::unique_ptr<TouchInjector> injector;
  std::shared_ptr<Timer> safetyPump;
  std::shared_ptr<Timer> frameTimer;
  // Work posted to the main loop checks this, so nothing runs into a host that is gone.
  LifeToken alive;

  // The watcher thread waits on the display connection and asks the main loop to pump events.
  int displayFd = -1;
  unsigned long nativeWindow = 0;
  int stopPipe[2] = {-1, -1};
  std::thread watcher;
  std::mutex pumpMutex;
  std::condition_variable pumped;
  bool pumpPending = false;
  bool watcherStopping = false;  // under pumpMutex

  ~Impl() { close(); }

  void close() {
    stopWatcher();
    if (safetyPump) safetyPump->invalidate();
    if (frameTimer) frameTimer->invalidate();
    if (window) SDL_DestroyWindow(window);
    window = nullptr;
    // The whole of SDL: its D-Bus connection goes only with SDL_Quit.
    if (sdlStarted) SDL_Quit();
    sdlStarted = false;
  }

  void startWatcher() {
    if (displayFd < 0 || pipe(stopPipe) != 0) return;
    watcherStopping = false;
    watcher = std::thread([this] { watch(); });
  }

  void stopWatcher() {
    if (watcher.joinable()) {
      // Said under the lock: a watcher that saw the display readable just before would otherwise wait
      // for a pump the main thread, joining, never makes.
      {
        std::lock_guard lock(pumpMutex);
        watcherStopping = true;
        pumpPending = false;
      }
      const char byte = 1;
      [[maybe_unused]] auto written = write(stopPipe[1], &byte, 1);
      pumped.notify_all();
      watcher.join();
    }
    for (int& fd : stopPipe) {
      if (fd >= 0) ::close(fd);
      fd = -1;
    }
  }

  void watch() {
    pollfd fds[2] = {{displayFd, POLLIN, 0}, {stopPipe[0], POLLIN, 0}};
    while (true) {
      if (poll(fds, 2, -1) < 0) continue;
      if (fds[1].revents) return;
      if (!(fds[0].revents & POLLIN)) continue;
      std::unique_lock lock(pumpMutex);
      if (watcherStopping) return;
      pumpPending = true;
      RunLoop::main()->post([this, token = alive.watch()] {
        if (token.alive()) pumpFromWatcher();
      });
      // The data stays readable until the main thread reads it: wait for that, or for the stop.
      pumped.wait(lock, [&] { return !pumpPending || watcherStopping; });
      if (watcherStopping) return;
    }
  }

  // The socket is read before the events are handled, so the watcher waits on again at once: an
  // event's handling may wait modally (a confirmation) and must still hear the next click.
  void pumpFromWatcher() {
    SDL_PumpEvents();
    {
      std::lock_guard lock(pumpMutex);
      pumpPending = false;
    }
    pumped.notify_all();
    pump();
  }

  TouchInjector* fingers() {
    auto key = Application::sharedApplication().keyWindow();
    if (!key) return nullptr;
    if (!injector || injectorWindow != key) {
      injector = std::make_unique<TouchInjector>(key);
      injectorWindow = key;
    }
    return injector.get();
  }

  int turns() const { return (learnerTurns + (sidewaysScreenOnTop ? 3 : 0)) % 4; }

  // The device's size as shown, in points: its sides swap when turned a quarter.
  Size shownSize() const {
    const Size device = Screen::mainScreen().bounds().size;
    return turns() % 2 ? Size{device.height, device.width} : device;
  }

  // The picture keeps the device's aspect, as large as the window allows, centred.
  void fitPicture() {
    SDL_GetWindowSizeInPixels(window, &pixelWidth, &pixelHeight);
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    density = width > 0 ? static_cast<double>(pixelWidth) / width : 1;
    const Size shown = shownSize();
    scale = std::max(0.05, std::min(pixelWidth / shown.width, pixelHeight / shown.height));
    pictureOrigin = {(pixelWidth - shown.width * scale) / 2, (pixelHeight - shown.height * scale) / 2};
    frame.reset();
  }

  // A device point as shown, and back (points of the shown picture).
  Point turned(Point p) const {
    const Size device = Screen::mainScreen().bounds().size;
    switch (turns()) {
      case 1: return {device.height - p.y, p.x};
      case 2: return {device.width - p.x, device.height - p.y};
      case 3: return {p.y, device.width - p.x};
      default: return p;
    }
  }
  Point unturned(Point s) const {
    const Size device = Screen::mainScreen().bounds().size;
    switch (turns()) {
      case 1: return {s.y, device.height - s.x};
      case 2: return {device.width - s.x, device.height - s.y};
      case 3: return {device.width - s.y, s.x};
      default: return s;
    }
  }

  // Window-system coordinates to device points, and back.
  Point toPoints(double x, double y) const {
    return unturned({(x * density - pictureOrigin.x) / scale, (y * density - pictureOrigin.y) / scale});
  }
  Point toWindow(Point p) const {
    const Point s = turned(p);
    return {(s.x * scale + pictureOrigin.x) / density, (s.y * scale + pictureOrigin.y) / density};
  }

  // Turns the shown device by quarter turns; the window turns with it, keeping the picture's size.
  void turnBy(int quarters) {
    const int before = turns();
    learnerTurns = ((learnerTurns + quarters) % 4 + 4) % 4;
    showTurn(before);
  }
  void showTurn(int before) {
    if (turns() == before) return;
    if (injector) injector->cancelAll();
    mouseDown = false;
    if ((turns() - before) % 2 != 0) {
      // The window takes the turned picture's shape at the picture's size (a window the learner
      // made wider than the picture does not come back taller than the picture).
      const Size shown = shownSize();
      const double units = scale / density;
      resizeWindow({std::round(shown.width * units), std::round(shown.height * units)});
    }
    fitPicture();
    scheduleFrame(true);
  }

  // A full-screen screen that draws itself turned for a sideways device, showing in the key window.
  static bool wantsSideways(const View& view, const Rect& screen) {
    if (view.isHidden() || view.alpha() <= 0.01) return false;
    if (auto controller = std::dynamic_pointer_cast<ViewController>(view.viewController());
        controller && controller->wantsDeviceSideways()) {
      const Rect shown = view.convertRectToView(view.bounds(), nullptr).intersection(screen);
      if (!shown.isNull() && shown.size.width * shown.size.height >= 0.9 * screen.size.width * screen.size.height)
        return true;
    }
    for (const auto& sub : view.subviews())
      if (wantsSideways(*sub, screen)) return true;
    return false;
  }
  void followSidewaysScreen() {
    auto key = Application::sharedApplication().keyWindow();
    const bool sideways = key && !key->isHidden() && wantsSideways(*key, Screen::mainScreen().bounds());
    if (sideways == sidewaysScreenOnTop) return;
    const int before = turns();
    sidewaysScreenOnTop = sideways;
    showTurn(before);
  }

  // Every size the host gives the window fits the screen's usable area with its frame, keeping the
  // aspect asked for, and the window is moved back inside that area when it would reach out of it.
  void resizeWindow(Size wanted) {
    const Size size = fittedToRoom(window, wanted);
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &width, &height);
    const int toWidth = static_cast<int>(size.width), toHeight = static_cast<int>(size.height);
    SDL_SetWindowSize(window, toWidth, toHeight);
    // Turned about its centre, as the device in a hand.
    SDL_SetWindowPosition(window, x + (width - toWidth) / 2, y + (height - toHeight) / 2);
    keepInRoom();
  }
  void keepInRoom() {
    WindowRoom room;
    if (!roomFor(window, room)) return;
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &width, &height);
    const int minX = room.area.x + room.left, minY = room.area.y + room.top;
    const int maxX = std::max(minX, room.area.x + room.area.w - room.right - width);
    const int maxY = std::max(minY, room.area.y + room.area.h - room.bottom - height);
    const int toX = std::clamp(x, minX, maxX), toY = std::clamp(y, minY, maxY);
    if (toX != x || toY != y) SDL_SetWindowPosition(window, toX, toY);
  }
  // Centred in the room, frame included.
  void centreInRoom() {
    WindowRoom room;
    if (!roomFor(window, room)) return;
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    SDL_SetWindowPosition(window, room.area.x + room.left + (static_cast<int>(room.width()) - width) / 2,
                          room.area.y + room.top + (static_cast<int>(room.height()) - height) / 2);
    keepInRoom();
  }
  // A window manager tells the frame it puts around the window once the window shows.
  void waitForFrameExtents() {
    const Uint64 until = SDL_GetTicks64() + static_cast<Uint64>(kFrameExtentsWait * 1000);
    WindowRoom room;
    while (roomFor(window, room) && !hasFrame(room) && SDL_GetTicks64() < until) {
      SDL_PumpEvents();
      SDL_Delay(10);
    }
  }

  Point mirrored(Point p) const {
    const Rect screen = Screen::mainScreen().bounds();
    return {screen.width() - p.x, screen.height() - p.y};
  }

  void pump() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event);
    // Reading the queue to its end has read the input method's news too.
    applyHeldKeys();
    followFirstResponder();
  }

  void handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        requestQuit();
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED) scheduleFrame(true);
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          fitPicture();
          scheduleFrame(true);
        }
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && injector) injector->cancelAll();
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Application::sharedApplication().setFrontmost(false);
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) Application::sharedApplication().setFrontmost(true);
        // Minimised is the desktop's way of leaving the application for another.
        if (event.window.event == SDL_WINDOWEVENT_MINIMIZED) Application::sharedApplication().enterBackground();
        if (event.window.event == SDL_WINDOWEVENT_RESTORED) Application::sharedApplication().enterForeground();
        break;
      case SDL_MOUSEBUTTONDOWN:
        applyHeldKeys();
        // A click gives the window the keyboard where no window manager does.
        if (SDL_GetKeyboardFocus() != window) SDL_SetWindowInputFocus(window);
        if (event.button.button == SDL_BUTTON_LEFT) press(toPoints(event.button.x, event.button.y));
        break;
      case SDL_MOUSEMOTION:
        if (mouseDown) move(toPoints(event.motion.x, event.motion.y));
        break;
      case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT) lift();
        break;
      case SDL_MOUSEWHEEL:
        wheel(event.wheel);
        break;
      case SDL_TEXTINPUT:
        applyHeldKeys();
        // A field that takes no composition takes its keys as typed (key()), never the text twice.
        if (auto* input = dynamic_cast<TextInput*>(Responder::firstResponder().get());
            input && input->acceptsComposition())
          input->insertText(event.text.text);
        break;
      case SDL_TEXTEDITING:
        // The input method composes: the editing keys queued before this news were its own.
        if (event.edit.text[0] != '\0') heldKeys.clear();
        if (auto* input = dynamic_cast<TextInput*>(Responder::firstResponder().get())) {
          input->setMarkedText(event.edit.text);
          placeTextInput();
        }
        break;
      case SDL_KEYUP:
        keyMods = event.key.keysym.mod;
        break;
      case SDL_KEYDOWN:
        keyMods = event.key.keysym.mod;
        if ((event.key.keysym.mod & KMOD_CTRL) && event.key.keysym.sym == SDLK_LEFT) {
          turnBy(-1);
        } else if ((event.key.keysym.mod & KMOD_CTRL) && event.key.keysym.sym == SDLK_RIGHT) {
          turnBy(1);
        } else {
          key(event.key.keysym.sym);
        }
        break;
      default:
        break;
    }
  }

  // A wheel step drags a finger of its own from the pointer, as a swipe on the glass would; with Ctrl
  // it spreads or closes two fingers around the pointer. The fingers lift once the wheel rests: a
  // hand turning the wheel pauses between notches, and the notches of one turn are one drag, so a
  // turn on past a list's end refreshes or loads more once, as one pull does.
  static constexpr double kWheelStep = 40;
  static constexpr double kWheelRest = 0.4;
  void wheel(const SDL_MouseWheelEvent& event) {
    if (mouseDown) return;
    auto* touch = fingers();
    if (!touch) return;
    const double flip = event.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
    const double dx = event.preciseX * flip * kWheelStep, dy = event.preciseY * flip * kWheelStep;
    const bool pinch = (keyMods & KMOD_CTRL) != 0;
    if (wheeling && pinch != wheelPinching) restWheel();
    if (!wheeling) {
      int x = 0, y = 0;
      SDL_GetMouseState(&x, &y);
      wheeling = true;
      wheelPinching = pinch;
      wheelAt = turned(toPoints(x, y));
      wheelSpread = 60;
      if (pinch) {
        touch->press(kWheelFinger, unturned({wheelAt.x - wheelSpread, wheelAt.y}), Touch::Kind::wheel);
        touch->press(kWheelFinger + 1, unturned({wheelAt.x + wheelSpread, wheelAt.y}), Touch::Kind::wheel);
      } else {
        touch->press(kWheelFinger, unturned(wheelAt), Touch::Kind::wheel);
      }
    }
    if (pinch) {
      wheelSpread = std::clamp(wheelSpread * std::pow(1.15, event.preciseY * flip), 12.0, 400.0);
      touch->moveAll({{kWheelFinger, unturned({wheelAt.x - wheelSpread, wheelAt.y})},
                      {kWheelFinger + 1, unturned({wheelAt.x + wheelSpread, wheelAt.y})}});
    } else {
      // Up on the wheel shows what is above: the finger moves down (and right for left).
      wheelAt = {wheelAt.x - dx, wheelAt.y + dy};
      touch->move(kWheelFinger, unturned(wheelAt));
    }
    if (wheelRest) wheelRest->invalidate();
    wheelRest = RunLoop::main()->performAfter(kWheelRest, [this] { wheelQuiet(); }, RunLoop::kCommonModes);
  }
  // Steps the window system holds but the loop has not read yet (a busy frame) keep the drag going: a
  // wheel turned on past a list's end must stay one drag to pull it far enough to refresh.
  void wheelQuiet() {
    const auto armed = wheelRest;
    pump();
    if (wheelRest == armed) restWheel();
  }
  void restWheel() {
    if (wheelRest) wheelRest->invalidate();
    wheelRest.reset();
    if (!wheeling) return;
    wheeling = false;
    if (!injector) return;
    injector->lift(kWheelFinger);
    if (wheelPinching) injector->lift(kWheelFinger + 1);
  }
  static constexpr int kWheelFinger = 10;

  void press(Point at) {
    auto* touch = fingers();
    if (!touch) return;
    restWheel();
    mouseDown = true;
    pinching = (keyMods & KMOD_ALT) != 0;
    // The status bar is not the window's: a click on it scrolls to the top instead of touching.
    auto& application = Application::sharedApplication();
    if (!pinching && !application.isStatusBarHidden() && application.statusBarFrame().contains(at)) {
      mouseDown = false;
      if (auto window = application.keyWindow()) ScrollView::scrollToTopInWindow(*window);
      return;
    }
    touch->press(0, at);
    if (pinching) touch->press(1, mirrored(at));
  }

  void move(Point to) {
    auto* touch = fingers();
    if (!touch) return;
    if (pinching) {
      touch->moveAll({{0, to}, {1, mirrored(to)}});
    } else {
      touch->move(0, to);
    }
  }

  void lift() {
    mouseDown = false;
    if (!injector) return;
    injector->lift(0);
    if (pinching) injector->lift(1);
    pinching = false;
  }

  // A hardware keyboard's editing keys, Tab between fields, the keys of a field that takes no input
  // method, and the clipboard through SDL (the desktop's).
  void key(SDL_Keycode code) {
    auto* input = dynamic_cast<TextInput*>(Responder::firstResponder().get());
    // While an input method composes, the keys are its own.
    if (input && !input->markedText().empty()) return;
    if (code == SDLK_TAB && !(keyMods & (KMOD_CTRL | KMOD_ALT | KMOD_GUI))) {
      applyHeldKeys();
      TabOrder::advance(keyMods & KMOD_SHIFT);
      followFirstResponder();
      return;
    }
    if (!input) return pressKey(code);
    if (!input->acceptsComposition()) {
      if (const std::string typed = KeyText::typedBy(code, keyMods); !typed.empty()) {
        applyHeldKeys();
        input->insertText(typed);
        return;
      }
    }
    if (isEditingKey(code) && !(keyMods & KMOD_CTRL) && SDL_IsTextInputActive()) {
      heldKeys.push_back({code, keyMods});
      return;
    }
    applyHeldKeys();
    editingKey(input, code);
  }

  // A key no text input takes goes along the responder chain (a player's Space, arrows, Escape).
  void pressKey(SDL_Keycode code) {
    KeyStroke press;
    press.shift = keyMods & KMOD_SHIFT;
    press.control = keyMods & KMOD_CTRL;
    press.alt = keyMods & KMOD_ALT;
    switch (code) {
      case SDLK_SPACE: press.key = KeyStroke::Key::Space; break;
      case SDLK_ESCAPE: press.key = KeyStroke::Key::Escape; break;
      case SDLK_LEFT: press.key = KeyStroke::Key::Left; break;
      case SDLK_RIGHT: press.key = KeyStroke::Key::Right; break;
      case SDLK_UP: press.key = KeyStroke::Key::Up; break;
      case SDLK_DOWN: press.key = KeyStroke::Key::Down; break;
      default:
        if (code < SDLK_a || code > SDLK_z) return;
        press.key = KeyStroke::Key::Character;
        press.character = static_cast<char>(code);
    }
    Responder::sendKeyStroke(press);
  }

  // SDL hands on a key the input method did not take, or did not answer for in time (a busy input
  // method goes on to take it as well); its news of the composition comes after the keys read with
  // it. So an editing key waits until the news read with it is handled: when the input method turns
  // out to compose, the key was its own and is dropped, otherwise it edits the committed text.
  struct HeldKey {
    SDL_Keycode code;
    Uint16 mods;
  };
  std::vector<HeldKey> heldKeys;
  static bool isEditingKey(SDL_Keycode code) {
    switch (code) {
      case SDLK_RETURN: case SDLK_KP_ENTER: case SDLK_BACKSPACE: case SDLK_DELETE: case SDLK_LEFT:
      case SDLK_RIGHT: case SDLK_UP: case SDLK_DOWN: case SDLK_HOME: case SDLK_END:
        return true;
      default:
        return false;
    }
  }
  void applyHeldKeys() {
    if (heldKeys.empty()) return;
    const auto keys = std::move(heldKeys);
    heldKeys.clear();
    const Uint16 mods = keyMods;
    for (const HeldKey& held : keys) {
      auto* input = dynamic_cast<TextInput*>(Responder::firstResponder().get());
      if (!input || !input->markedText().empty()) break;
      keyMods = held.mods;
      editingKey(input, held.code);
    }
    keyMods = mods;
  }

  void editingKey(TextInput* input, SDL_Keycode code) {
    const bool shift = keyMods & KMOD_SHIFT;
    using Move = TextInput::CaretMove;
    if (keyMods & KMOD_CTRL) {
      if (code == SDLK_a) input->selectAll();
      if ((code == SDLK_c || code == SDLK_x) && !input->selectedText().empty()) {
        SDL_SetClipboardText(input->selectedText().c_str());
        if (code == SDLK_x) input->deleteBackward();
      }
      if (code == SDLK_v) {
        char* text = SDL_GetClipboardText();
        if (text && *text) input->insertText(text);
        SDL_free(text);
      }
      return;
    }
    switch (code) {
      case SDLK_RETURN:
      case SDLK_KP_ENTER: input->insertText("\n"); break;
      case SDLK_BACKSPACE: input->deleteBackward(); break;
      case SDLK_DELETE: input->deleteForward(); break;
      case SDLK_LEFT: input->moveCaret(Move::Left, shift); break;
      case SDLK_RIGHT: input->moveCaret(Move::Right, shift); break;
      case SDLK_UP: input->moveCaret(Move::Up, shift); break;
      case SDLK_DOWN: input->moveCaret(Move::Down, shift); break;
      case SDLK_HOME: input->moveCaret(Move::LineStart, shift); break;
      case SDLK_END: input->moveCaret(Move::LineEnd, shift); break;
      default: break;
    }
  }

  // The input method hears the keys only while a field that takes a composition edits: typed
  // elsewhere, they would open its candidates over a screen that takes no text, and typed into a
  // password they would show it in clear.
  // Another field taking over starts the input method afresh: a composition begun in the field
  // left behind is abandoned with it, not carried into the next.
  void followFirstResponder() {
    const auto responder = Responder::firstResponder();
    auto* input = dynamic_cast<TextInput*>(responder.get());
    const bool composing = input && input->acceptsComposition();
    if (composing && SDL_IsTextInputActive() && listeningTo.lock() != responder) SDL_StopTextInput();
    if (composing && !SDL_IsTextInputActive()) {
      SDL_StartTextInput();
      placeTextInput();
    }
    if (!composing && SDL_IsTextInputActive()) SDL_StopTextInput();
    listeningTo = composing ? responder : nullptr;
  }
  std::weak_ptr<Responder> listeningTo;

  // The input method's candidates go by the caret.
  void placeTextInput() {
    auto* input = dynamic_cast<TextInput*>(Responder::firstResponder().get());
    if (!input) return;
    const Rect caret = input->caretRectInWindow();
    const Point top = toWindow(caret.origin), bottom = toWindow({caret.origin.x, caret.maxY()});
    SDL_Rect rect{static_cast<int>(std::min(top.x, bottom.x)), static_cast<int>(std::min(top.y, bottom.y)),
                  std::max(1, static_cast<int>(std::abs(bottom.x - top.x))),
                  std::max(1, static_cast<int>(std::abs(bottom.y - top.y)))};
    SDL_SetTextInputRect(&rect);
  }

  // A modal wait in progress ends unanswered, so the runs nested in the main one return to it.
  void requestQuit() {
    if (!quitting) Application::sharedApplication().terminate();
    quitting = true;
    for (const auto& alert : AlertView::visibleAlerts()) alert->dismissByCode(-1, false);
    RunLoop::main()->stop();
  }

  // A frame at the next 60 Hz slot; changes made while a frame is drawn do not ask for another.
  void scheduleFrame(bool force = false) {
    if (frameScheduled || (drawing && !force)) return;
    frameScheduled = true;
    const double wait = lastFrameAt < 0 ? 0 : std::max(0.0, lastFrameAt + kFrameInterval - Clock::now());
    frameTimer = RunLoop::main()->performAfter(
        wait, [this] { drawFrame(); }, RunLoop::kCommonModes);
  }

  void drawStatusBar(GraphicsContext& context) {
    auto& application = Application::sharedApplication();
    if (application.isStatusBarHidden()) return;
    const Rect bar = application.statusBarFrame();
    const bool light = application.statusBarStyle() == Application::StatusBarStyle::Default;
    context.setFillColor(light ? Color::fromWhite(0.92) : Color::black());
    context.fillRect(bar);
    if (application.isNetworkActivityIndicatorVisible()) {
      context.setFillColor(light ? Color::darkGray() : Color::lightGray());
      context.fillEllipse(Rect(8, bar.midY() - 4, 8, 8));
    }
  }

  // Copies the frame into the window's own surface: plain memory, no GPU needed (Xvfb has none).
  void present() {
    SDL_Surface* target = SDL_GetWindowSurface(window);
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(frame->data(), frame->width(), frame->height(),
                                                             32, frame->stride(), SDL_PIXELFORMAT_ARGB8888);
    if (target && source) {
      SDL_BlitSurface(source, nullptr, target, nullptr);
      SDL_UpdateWindowSurface(window);
    }
    if (source) SDL_FreeSurface(source);
  }

  // Points of the device as shown: the picture's place in the window, then the turn.
  void placeDevice(GraphicsContext& context) const {
    const Size device = Screen::mainScreen().bounds().size;
    context.translate(pictureOrigin.x / scale, pictureOrigin.y / scale);
    switch (turns()) {
      case 1:
        context.translate(device.height, 0);
        context.rotate(M_PI / 2);
        break;
      case 2:
        context.translate(device.width, device.height);
        context.rotate(M_PI);
        break;
      case 3:
        context.translate(0, device.width);
        context.rotate(-M_PI / 2);
        break;
      default:
        break;
    }
  }

  void drawFrame() {
    frameScheduled = false;
    drawing = true;
    followSidewaysScreen();
    if (!frame) frame = Bitmap::create(pixelWidth, pixelHeight);
    {
      GraphicsContext context(frame, scale);
      context.setFillColor(Color::black());
      context.fillRect({{0, 0}, {pixelWidth / scale, pixelHeight / scale}});
      placeDevice(context);
      context.clip(Screen::mainScreen().bounds());
      if (auto key = Application::sharedApplication().keyWindow(); key && !key->isHidden()) {
        key->layoutIfNeeded();
        LayerRenderer::render(*key->layer(), context);
      }
      drawStatusBar(context);
    }
    present();
    ++frames;
    lastFrameAt = Clock::now();
    drawing = false;
    Application::sharedApplication().takeChromeChanged();
    followFirstResponder();
    if (SDL_IsTextInputActive()) placeTextInput();
    // Presenting may have read window-system events into the queue without waking the watcher.
    pump();
    if (Animator::shared().isAnimating()) scheduleFrame();
  }
};

WindowHost::WindowHost() : impl_(std::make_unique<Impl>()) {}

WindowHost::~WindowHost() {
  Layer::setChangeObserver(nullptr);
  AudioOutput::setFactory(nullptr);
}

bool WindowHost::open(const std::string& title, std::string* error) {
  const auto fail = [&](const char* what) {
    if (error) *error = std::string(what) + ": " + SDL_GetError();
    impl_->close();
    return false;
  };
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Frames are drawn by Cairo in memory: no GPU driver is loaded for copying them.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("no display");
  impl_->sdlStarted = true;
  impl_->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   static_cast<int>(std::lround(Screen::mainScreen().bounds().width() * 2)),
                                   static_cast<int>(std::lround(Screen::mainScreen().bounds().height() * 2)),
                                   SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (impl_->window) {
    const Size fits = fittingWindowSize(impl_->window);
    SDL_SetWindowSize(impl_->window, static_cast<int>(fits.width), static_cast<int>(fits.height));
    SDL_SetWindowPosition(impl_->window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    SDL_ShowWindow(impl_->window);
    // Sized again once the frame is known: the window and its frame inside the usable area.
    impl_->waitForFrameExtents();
    impl_->resizeWindow(fittingWindowSize(impl_->window));
    impl_->centreInRoom();
    // Without a window manager nobody gives the window the keyboard: it takes it.
    SDL_SetWindowInputFocus(impl_->window);
  }
  if (!impl_->window) return fail("cannot open a window");
  if (!SDL_GetWindowSurface(impl_->window)) return fail("cannot draw into the window");
  impl_->fitPicture();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(impl_->window, &info) && info.subsystem == SDL_SYSWM_X11) {
    impl_->displayFd = ConnectionNumber(info.info.x11.display);
    impl_->nativeWindow = info.info.x11.window;
  }
  // The desktop's keyboard is attached: no on-screen keys rise over the fields.
  Keyboard::shared().setHardwareKeyboard(true);
  AudioOutput::setFactory(&SdlAudioOutput::open);  // movies sound in the window only
  return true;
}

int WindowHost::run() {
  if (!impl_->window) return 0;
  Impl& host = *impl_;
  Layer::setChangeObserver([&host] { host.scheduleFrame(); });
  host.startWatcher();
  host.quitting = false;
  host.safetyPump = Timer::make(kSafetyPumpInterval, true, [&host](Timer&) {
    // A modal wait begun after the quit request ends too.
    if (host.quitting) host.requestQuit();
    host.pump();
  });
  RunLoop::main()->addTimer(host.safetyPump, RunLoop::kCommonModes);
  host.scheduleFrame(true);
  host.pump();
  // A stop lands in the innermost run, which may be a modal wait: the main run ends on the flag.
  while (!host.quitting) RunLoop::main()->runUntilTrue([&host] { return host.quitting; }, 3600);
  Layer::setChangeObserver(nullptr);
  host.safetyPump->invalidate();
  if (host.frameTimer) host.frameTimer->invalidate();
  host.frameScheduled = false;
  host.stopWatcher();
  return host.frames;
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
  return impl_->toWindow(point);
}

int WindowHost::turns() const {
  return impl_->turns();
}

int WindowHost::framesShown() const {
  return impl_->frames;
}

bool WindowHost::saveScreenshot(const std::string& path) const {
  if (!impl_->frame || impl_->frames == 0) return false;
  auto png = Image::withBitmap(impl_->frame, 1)->pngData();
  if (!png) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
  return static_cast<bool>(out);
}

}  // namespace pf
