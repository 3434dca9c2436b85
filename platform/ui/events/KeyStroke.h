#pragma once
// A key of the desktop's keyboard that no text input took, as a host read it: the few keys screens
// act on (a player's Space, arrows and Escape) and plain letters.

namespace pf {

struct KeyStroke {
  enum class Key { Other, Space, Escape, Left, Right, Up, Down, Character };
  Key key = Key::Other;
  // For Key::Character: the letter, lower case.
  char character = 0;
  bool shift = false;
  bool control = false;
  bool alt = false;
};

}  // namespace pf
