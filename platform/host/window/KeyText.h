#pragma once
// The text a key press types where no input method may listen (a password field): the key's
// character as the keyboard layout gives it (SDL's key code), upper case when Shift or Caps Lock
// says so, and the symbol above a digit or punctuation key with Shift as a US keyboard has it.
// Keys held with Ctrl, Alt or the logo key, and keys that type nothing, give an empty text.

#include <string>

namespace pf {

class KeyText {
 public:
  // keycode and modifiers are SDL's (SDL_Keycode, SDL_Keymod).
  static std::string typedBy(int keycode, unsigned modifiers);
};

}  // namespace pf
