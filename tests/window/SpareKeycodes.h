#pragma once
// Keys no layout binds on an X display, for a test to bind as a typing program does. Include it last:
// Xlib's macros (None, Always) would clash with the platform's names.
//
// MARLUNE_TEST_BIND_SPARE_KEYS=1 binds every spare key first, as a display whose layout uses every
// key has them: display-promise-check runs the cases that need spare keys on such a display.

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace pf_test {

namespace spare_keycodes_detail {

inline std::vector<KeyCode> unbound(Display* display, std::size_t wanted) {
  int minKeycode = 0, maxKeycode = 0, perKey = 0;
  XDisplayKeycodes(display, &minKeycode, &maxKeycode);
  KeySym* keysyms =
      XGetKeyboardMapping(display, static_cast<KeyCode>(minKeycode), maxKeycode - minKeycode + 1, &perKey);
  std::vector<KeyCode> spare;
  for (int code = maxKeycode; keysyms && code >= minKeycode && spare.size() < wanted; --code) {
    const KeySym* bound = keysyms + (code - minKeycode) * perKey;
    if (std::all_of(bound, bound + perKey, [](KeySym k) { return k == NoSymbol; }))
      spare.push_back(static_cast<KeyCode>(code));
  }
  if (keysyms) XFree(keysyms);
  return spare;
}

}  // namespace spare_keycodes_detail

// Up to `wanted` spare keys, the highest first.
inline std::vector<KeyCode> spareKeycodes(Display* display, std::size_t wanted) {
  if (std::getenv("MARLUNE_TEST_BIND_SPARE_KEYS")) {
    // Bounded by the display's keycodes, at most 248.
    for (KeyCode key : spare_keycodes_detail::unbound(display, 256)) {
      KeySym used = XK_F35;
      XChangeKeyboardMapping(display, key, 1, &used, 1);
    }
    XSync(display, False);
  }
  return spare_keycodes_detail::unbound(display, wanted);
}

}  // namespace pf_test
