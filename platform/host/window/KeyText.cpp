#include "platform/host/window/KeyText.h"

#include "platform/foundation/Utf8.h"

#include <SDL.h>

#include <cstring>

namespace pf {

namespace {

// A US keyboard's shifted symbols, each under the character of its key.
constexpr char kKeyTextPlain[] = "1234567890-=[]\\;',./`";
constexpr char kKeyTextShifted[] = "!@#$%^&*()_+{}|:\"<>?~";

// The keypad types its digits and operators while Num Lock is on.
char keypadCharacter(int keycode, bool numLock) {
  switch (keycode) {
    case SDLK_KP_DIVIDE: return '/';
    case SDLK_KP_MULTIPLY: return '*';
    case SDLK_KP_MINUS: return '-';
    case SDLK_KP_PLUS: return '+';
    default: break;
  }
  if (!numLock) return 0;
  if (keycode == SDLK_KP_0) return '0';
  if (keycode >= SDLK_KP_1 && keycode <= SDLK_KP_9) return static_cast<char>('1' + (keycode - SDLK_KP_1));
  if (keycode == SDLK_KP_PERIOD) return '.';
  return 0;
}

}  // namespace

std::string KeyText::typedBy(int keycode, unsigned modifiers) {
  if (modifiers & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) return {};
  if (const char pad = keypadCharacter(keycode, modifiers & KMOD_NUM)) return std::string(1, pad);
  // Key codes with the scancode bit name keys that type nothing (arrows, function keys).
  if (keycode < 0x20 || keycode == 0x7F || (keycode & SDLK_SCANCODE_MASK)) return {};
  const bool shift = modifiers & KMOD_SHIFT;
  if (keycode >= 'a' && keycode <= 'z') {
    const bool upper = shift != static_cast<bool>(modifiers & KMOD_CAPS);
    return std::string(1, static_cast<char>(upper ? keycode - 'a' + 'A' : keycode));
  }
  if (keycode < 0x80) {
    const char c = static_cast<char>(keycode);
    if (shift && c != ' ') {
      if (const char* at = std::strchr(kKeyTextPlain, c)) return std::string(1, kKeyTextShifted[at - kKeyTextPlain]);
    }
    return std::string(1, c);
  }
  // A layout's own letters (SDL gives their code points).
  std::string text;
  utf8::append(text, static_cast<char32_t>(keycode));
  return text;
}

}  // namespace pf
