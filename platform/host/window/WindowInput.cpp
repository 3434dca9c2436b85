#include "platform/host/window/WindowInput.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/host/window/KeyText.h"
#include "platform/host/window/WindowGeometry.h"
#include "platform/ui/application/Application.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/events/KeyStroke.h"
#include "platform/ui/events/Responder.h"
#include "platform/ui/events/TouchInjector.h"
#include "platform/ui/textinput/TabOrder.h"
#include "platform/ui/views/ScrollView.h"
#include "platform/ui/views/Window.h"

// Last: its macros (None, Always) would clash with the platform's names.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace pf {

namespace {

// A wheel step drags a finger of its own from the pointer, as a swipe on the glass would; with Ctrl
// it spreads or closes two fingers around the pointer. The fingers lift once the wheel rests: a
// hand turning the wheel pauses between notches, and the notches of one turn are one drag, so a
// turn on past a list's end refreshes or loads more once, as one pull does.
constexpr double kWheelStep = 40;
constexpr double kWheelRest = 0.4;
constexpr int kWheelFinger = 10;

// The key an X keysym of an editing key names; unknown for any other.
SDL_Keycode editingKeyOf(unsigned long keysym) {
  switch (keysym) {
    case XK_BackSpace:
      return SDLK_BACKSPACE;
    case XK_Tab:
      return SDLK_TAB;
    case XK_ISO_Left_Tab:
      return SDLK_TAB;
    case XK_Return:
      return SDLK_RETURN;
    case XK_KP_Enter:
      return SDLK_KP_ENTER;
    case XK_Escape:
      return SDLK_ESCAPE;
    case XK_Delete:
      return SDLK_DELETE;
    case XK_Home:
      return SDLK_HOME;
    case XK_End:
      return SDLK_END;
    case XK_Left:
      return SDLK_LEFT;
    case XK_Right:
      return SDLK_RIGHT;
    case XK_Up:
      return SDLK_UP;
    case XK_Down:
      return SDLK_DOWN;
    case XK_Page_Up:
      return SDLK_PAGEUP;
    case XK_Page_Down:
      return SDLK_PAGEDOWN;
    default:
      return SDLK_UNKNOWN;
  }
}

TextInput* firstTextInput() {
  return dynamic_cast<TextInput*>(Responder::firstResponder().get());
}

}  // namespace

WindowInput::WindowInput(const WindowGeometry& geometry, Hooks hooks)
    : geometry_(geometry), hooks_(std::move(hooks)) {}

// The wheel's rest would otherwise fire into an input that is gone.
WindowInput::~WindowInput() {
  if (wheelRest_) wheelRest_->invalidate();
}

void WindowInput::handle(const SDL_Event& event) {
  const ReboundPress rebound = std::exchange(reboundPress_, ReboundPress::none);
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
      applyHeldKeys();
      // A click gives the window the keyboard where no window manager does.
      if (SDL_GetKeyboardFocus() != geometry_.window()) SDL_SetWindowInputFocus(geometry_.window());
      if (event.button.button == SDL_BUTTON_LEFT) press(geometry_.toPoints(event.button.x, event.button.y));
      break;
    case SDL_MOUSEMOTION:
      if (mouseDown_) move(geometry_.toPoints(event.motion.x, event.motion.y));
      break;
    case SDL_MOUSEBUTTONUP:
      if (event.button.button == SDL_BUTTON_LEFT) lift();
      break;
    case SDL_MOUSEWHEEL:
      wheel(event.wheel);
      break;
    case SDL_SYSWMEVENT:
      reboundKey(*event.syswm.msg);
      break;
    case SDL_TEXTINPUT:
      if (rebound != ReboundPress::none) break;
      applyHeldKeys();
      // A field that takes no composition takes its keys as typed (key()), never the text twice.
      if (auto* input = firstTextInput(); input && input->acceptsComposition()) input->insertText(event.text.text);
      break;
    case SDL_TEXTEDITING:
      // The input method composes: the editing keys queued before this news were its own.
      if (event.edit.text[0] != '\0') heldKeys_.clear();
      if (auto* input = firstTextInput()) {
        input->setMarkedText(event.edit.text);
        placeTextInput();
      }
      break;
    case SDL_KEYUP:
      keyMods_ = event.key.keysym.mod;
      break;
    case SDL_KEYDOWN:
      // A field that takes no composition would type the key's character as SDL read it.
      if (rebound == ReboundPress::keyDown && firstTextInput()) {
        keyMods_ = event.key.keysym.mod;
        reboundPress_ = ReboundPress::text;
        break;
      }
      keyDown(event.key.keysym.sym, event.key.keysym.mod);
      break;
    default:
      break;
  }
}

void WindowInput::keyDown(KeyCode code, KeyMods mods) {
  keyMods_ = mods;
  if ((mods & KMOD_CTRL) && code == SDLK_LEFT) {
    hooks_.turn(-1);
  } else if ((mods & KMOD_CTRL) && code == SDLK_RIGHT) {
    hooks_.turn(1);
  } else {
    key(code);
  }
}

// SDL reads the character of an X key press when it reads the event, by then perhaps bound to the next
// character (or to none); its text for the press, queued right behind the press, is dropped.
void WindowInput::reboundKey(const SDL_SysWMmsg& message) {
  if (message.subsystem != SDL_SYSWM_X11 || message.msg.x11.event.type != KeyPress || !hooks_.reboundText)
    return;
  const XKeyEvent& press = message.msg.x11.event.xkey;
  unsigned long editingKey = 0;
  const auto text = hooks_.reboundText(press.time, press.keycode, press.state, &editingKey);
  if (!text) {
    if (editingKey) reboundEditingKey(editingKey, press.state);
    return;
  }
  reboundPress_ = ReboundPress::keyDown;
  applyHeldKeys();
  if (auto* input = firstTextInput(); input && !text->empty()) input->insertText(*text);
}

// SDL reads a key only on a key code it knew when it started: from a spare key bound to an editing
// key later it reads nothing, and the key-down it queues right behind a press it knows does not come.
// The key is pressed here then, as SDL's key-down would have pressed it.
void WindowInput::reboundEditingKey(unsigned long keysym, unsigned state) {
  const KeyCode code = editingKeyOf(keysym);
  if (code == SDLK_UNKNOWN) return;
  SDL_Event next;
  if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 && next.type == SDL_KEYDOWN)
    return;
  KeyMods mods = 0;
  if (state & ShiftMask) mods |= KMOD_LSHIFT;
  if (state & ControlMask) mods |= KMOD_LCTRL;
  if (state & Mod1Mask) mods |= KMOD_LALT;
  keyDown(code, mods);
}

void WindowInput::cancelTouches() {
  if (injector_) injector_->cancelAll();
}

void WindowInput::letGo() {
  cancelTouches();
  mouseDown_ = false;
}

TouchInjector* WindowInput::fingers() {
  auto key = Application::sharedApplication().keyWindow();
  if (!key) return nullptr;
  if (!injector_ || injectorWindow_ != key) {
    injector_ = std::make_unique<TouchInjector>(key);
    injectorWindow_ = key;
  }
  return injector_.get();
}

Point WindowInput::mirrored(Point p) const {
  const Rect screen = Screen::mainScreen().bounds();
  return {screen.width() - p.x, screen.height() - p.y};
}

void WindowInput::wheel(const SDL_MouseWheelEvent& event) {
  if (mouseDown_) return;
  auto* touch = fingers();
  if (!touch) return;
  const double flip = event.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
  const double dx = event.preciseX * flip * kWheelStep, dy = event.preciseY * flip * kWheelStep;
  const bool pinch = (keyMods_ & KMOD_CTRL) != 0;
  if (wheeling_ && pinch != wheelPinching_) restWheel();
  if (!wheeling_) {
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    wheeling_ = true;
    wheelPinching_ = pinch;
    wheelAt_ = geometry_.turned(geometry_.toPoints(x, y));
    wheelSpread_ = 60;
    if (pinch) {
      touch->press(kWheelFinger, geometry_.unturned({wheelAt_.x - wheelSpread_, wheelAt_.y}), Touch::Kind::wheel);
      touch->press(kWheelFinger + 1, geometry_.unturned({wheelAt_.x + wheelSpread_, wheelAt_.y}), Touch::Kind::wheel);
    } else {
      touch->press(kWheelFinger, geometry_.unturned(wheelAt_), Touch::Kind::wheel);
    }
  }
  if (pinch) {
    wheelSpread_ = std::clamp(wheelSpread_ * std::pow(1.15, event.preciseY * flip), 12.0, 400.0);
    touch->moveAll({{kWheelFinger, geometry_.unturned({wheelAt_.x - wheelSpread_, wheelAt_.y})},
                    {kWheelFinger + 1, geometry_.unturned({wheelAt_.x + wheelSpread_, wheelAt_.y})}});
  } else {
    // Up on the wheel shows what is above: the finger moves down (and right for left).
    wheelAt_ = {wheelAt_.x - dx, wheelAt_.y + dy};
    touch->move(kWheelFinger, geometry_.unturned(wheelAt_));
  }
  if (wheelRest_) wheelRest_->invalidate();
  wheelRest_ = RunLoop::main()->performAfter(kWheelRest, [this] { wheelQuiet(); }, RunLoop::kCommonModes);
}

// Steps the window system holds but the loop has not read yet (a busy frame) keep the drag going: a
// wheel turned on past a list's end must stay one drag to pull it far enough to refresh.
void WindowInput::wheelQuiet() {
  const auto armed = wheelRest_;
  hooks_.pump();
  if (wheelRest_ == armed) restWheel();
}

void WindowInput::restWheel() {
  if (wheelRest_) wheelRest_->invalidate();
  wheelRest_.reset();
  if (!wheeling_) return;
  wheeling_ = false;
  if (!injector_) return;
  injector_->lift(kWheelFinger);
  if (wheelPinching_) injector_->lift(kWheelFinger + 1);
}

void WindowInput::press(Point at) {
  auto* touch = fingers();
  if (!touch) return;
  restWheel();
  mouseDown_ = true;
  pinching_ = (keyMods_ & KMOD_ALT) != 0;
  // The status bar is not the window's: a click on it scrolls to the top instead of touching.
  auto& application = Application::sharedApplication();
  if (!pinching_ && !application.isStatusBarHidden() && application.statusBarFrame().contains(at)) {
    mouseDown_ = false;
    if (auto window = application.keyWindow()) ScrollView::scrollToTopInWindow(*window);
    return;
  }
  touch->press(0, at);
  if (pinching_) touch->press(1, mirrored(at));
}

void WindowInput::move(Point to) {
  auto* touch = fingers();
  if (!touch) return;
  if (pinching_) {
    touch->moveAll({{0, to}, {1, mirrored(to)}});
  } else {
    touch->move(0, to);
  }
}

void WindowInput::lift() {
  mouseDown_ = false;
  if (!injector_) return;
  injector_->lift(0);
  if (pinching_) injector_->lift(1);
  pinching_ = false;
}

// A hardware keyboard's editing keys, Tab between fields, the keys of a field that takes no input
// method, and the clipboard through SDL (the desktop's).
void WindowInput::key(KeyCode code) {
  auto* input = firstTextInput();
  // While an input method composes, the keys are its own.
  if (input && !input->markedText().empty()) return;
  if (code == SDLK_TAB && !(keyMods_ & (KMOD_CTRL | KMOD_ALT | KMOD_GUI))) {
    applyHeldKeys();
    TabOrder::advance(keyMods_ & KMOD_SHIFT);
    followFirstResponder();
    return;
  }
  if (!input) return pressKey(code);
  if (!input->acceptsComposition()) {
    if (const std::string typed = KeyText::typedBy(code, keyMods_); !typed.empty()) {
      applyHeldKeys();
      input->insertText(typed);
      return;
    }
  }
  if (isEditingKey(code) && !(keyMods_ & KMOD_CTRL) && SDL_IsTextInputActive()) {
    heldKeys_.push_back({code, keyMods_});
    return;
  }
  applyHeldKeys();
  editingKey(input, code);
}

// A key no text input takes goes along the responder chain (a player's Space, arrows, Escape).
void WindowInput::pressKey(KeyCode code) {
  KeyStroke press;
  press.shift = keyMods_ & KMOD_SHIFT;
  press.control = keyMods_ & KMOD_CTRL;
  press.alt = keyMods_ & KMOD_ALT;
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

bool WindowInput::isEditingKey(KeyCode code) {
  switch (code) {
    case SDLK_RETURN: case SDLK_KP_ENTER: case SDLK_BACKSPACE: case SDLK_DELETE: case SDLK_LEFT:
    case SDLK_RIGHT: case SDLK_UP: case SDLK_DOWN: case SDLK_HOME: case SDLK_END:
      return true;
    default:
      return false;
  }
}

void WindowInput::applyHeldKeys() {
  if (heldKeys_.empty()) return;
  const auto keys = std::move(heldKeys_);
  heldKeys_.clear();
  const KeyMods mods = keyMods_;
  for (const HeldKey& held : keys) {
    auto* input = firstTextInput();
    if (!input || !input->markedText().empty()) break;
    keyMods_ = held.mods;
    editingKey(input, held.code);
  }
  keyMods_ = mods;
}

void WindowInput::editingKey(TextInput* input, KeyCode code) {
  const bool shift = keyMods_ & KMOD_SHIFT;
  using Move = TextInput::CaretMove;
  if (keyMods_ & KMOD_CTRL) {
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
void WindowInput::followFirstResponder() {
  const auto responder = Responder::firstResponder();
  auto* input = dynamic_cast<TextInput*>(responder.get());
  const bool composing = input && input->acceptsComposition();
  if (composing && SDL_IsTextInputActive() && listeningTo_.lock() != responder) SDL_StopTextInput();
  if (composing && !SDL_IsTextInputActive()) {
    SDL_StartTextInput();
    placeTextInput();
  }
  if (!composing && SDL_IsTextInputActive()) SDL_StopTextInput();
  listeningTo_ = composing ? responder : nullptr;
}

void WindowInput::placeTextInput() {
  auto* input = firstTextInput();
  if (!input) return;
  const Rect caret = input->caretRectInWindow();
  const Point top = geometry_.toWindow(caret.origin), bottom = geometry_.toWindow({caret.origin.x, caret.maxY()});
  SDL_Rect rect{static_cast<int>(std::min(top.x, bottom.x)), static_cast<int>(std::min(top.y, bottom.y)),
                std::max(1, static_cast<int>(std::abs(bottom.x - top.x))),
                std::max(1, static_cast<int>(std::abs(bottom.y - top.y)))};
  SDL_SetTextInputRect(&rect);
}

}  // namespace pf
