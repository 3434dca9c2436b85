#pragma once
// The desktop's mouse, wheel and keyboard as the key window's touches, text and keys. The mouse is
// one finger (with Alt, a second mirrors it around the window's centre); the wheel drags a finger of
// its own, or pinches two with Ctrl, until it rests; typed text, an input method's composition and
// the editing keys go to the first responder, other keys along the responder chain; Ctrl+Left and
// Ctrl+Right ask the host to turn the device. The input method listens only while a field that takes
// a composition edits. A key a typing program rebinds as it types gives the character it was bound to
// when pressed, once, instead of SDL's text read against a later binding. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Point.h"

union SDL_Event;
struct SDL_MouseWheelEvent;
struct SDL_SysWMmsg;

namespace pf {

class Responder;
class TextInput;
class Timer;
class TouchInjector;
class Window;
class WindowGeometry;

class WindowInput {
 public:
  struct Hooks {
    // The learner turns the shown device by quarter turns.
    std::function<void(int quarters)> turn;
    // Reads the window system's events now.
    std::function<void()> pump;
    // The text of an X key press (server time, key, modifier state) on a key a typing program
    // rebinds as it types; nothing for other keys. A rebound key that types no character sets the
    // keysym it was bound to (the last argument).
    std::function<std::optional<std::string>(unsigned long time, unsigned keycode, unsigned state,
                                             unsigned long* editingKey)>
        reboundText;
  };
  WindowInput(const WindowGeometry& geometry, Hooks hooks);
  ~WindowInput();
  WindowInput(const WindowInput&) = delete;
  WindowInput& operator=(const WindowInput&) = delete;

  // A mouse, wheel, text or key event; any other is left alone.
  void handle(const SDL_Event& event);
  // The fingers down are cancelled (the window lost the keyboard).
  void cancelTouches();
  // The fingers are cancelled and the mouse counts as up (the device turns under it).
  void letGo();
  // Editing keys held back until the input method's news read with them was handled.
  void applyHeldKeys();
  // Starts or stops the input method for the first responder.
  void followFirstResponder();
  // The input method's candidates go by the caret.
  void placeTextInput();

 private:
  // SDL's key code and modifiers (SDL_Keycode, SDL_Keymod).
  using KeyCode = std::int32_t;
  using KeyMods = std::uint16_t;
  struct HeldKey {
    KeyCode code;
    KeyMods mods;
  };

  TouchInjector* fingers();
  void wheel(const SDL_MouseWheelEvent& event);
  void wheelQuiet();
  void restWheel();
  void press(Point at);
  void move(Point to);
  void lift();
  void keyDown(KeyCode code, KeyMods mods);
  void reboundKey(const SDL_SysWMmsg& message);
  void reboundEditingKey(unsigned long keysym, unsigned state);
  void key(KeyCode code);
  void pressKey(KeyCode code);
  void editingKey(TextInput* input, KeyCode code);
  static bool isEditingKey(KeyCode code);
  Point mirrored(Point p) const;

  const WindowGeometry& geometry_;
  Hooks hooks_;
  std::shared_ptr<Window> injectorWindow_;
  std::unique_ptr<TouchInjector> injector_;
  bool mouseDown_ = false;
  bool pinching_ = false;
  // The wheel drags a finger of its own (or pinches with two) until it rests.
  bool wheeling_ = false;
  bool wheelPinching_ = false;
  Point wheelAt_;
  double wheelSpread_ = 0;
  std::shared_ptr<Timer> wheelRest_;
  // The modifier keys as of the event being handled (SDL's own state is already at the queue's end).
  KeyMods keyMods_ = 0;
  // SDL hands on a key the input method did not take, or did not answer for in time (a busy input
  // method goes on to take it as well); its news of the composition comes after the keys read with
  // it. So an editing key waits until the news read with it is handled: when the input method turns
  // out to compose, the key was its own and is dropped, otherwise it edits the committed text.
  std::vector<HeldKey> heldKeys_;
  std::weak_ptr<Responder> listeningTo_;
  // A rebound key's press was typed here: SDL's key and text for it, read against a later binding,
  // go. SDL queues them right behind the press (the key only when it knows the key); anything else
  // between, such as an input method's commit, is not the press's own.
  enum class ReboundPress { none, keyDown, text };
  ReboundPress reboundPress_ = ReboundPress::none;
};

}  // namespace pf
