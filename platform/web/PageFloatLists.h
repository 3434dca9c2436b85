#pragma once
// Internal to platform/web: the floats the layout engine keeps in the box that holds them, in that
// box's coordinates, which decide where lines and later floats go.

#include <litehtml/litehtml.h>

#include <optional>

namespace pf {

class PageFloatLists {
 public:
  // Takes the floats inside `box` out of its holder. A box laid out again must first take its own
  // out: those placed lower down by the first layout stood in the second's way, and text cleared
  // below them (a manual's section opened a gap of 90,000 px).
  static void forgetFloatsWithin(const litehtml::element& box);
  // How far down the holder's coordinates lie from those of the box `float_` was placed in, or none
  // where the holder keeps no such float.
  static std::optional<int> holderOffset(const litehtml::element::ptr& float_);
  // The lowest top, in the holder's coordinates, of the floats placed before `float_`.
  static std::optional<int> lowestEarlierTop(const litehtml::element::ptr& float_);
  // Moves `float_`, placed, by (dx, dy), in its box and in its holder's lists.
  static void move(const litehtml::element::ptr& float_, int dx, int dy);
  // Where a float placed by the engine in `container` at `top` may stand, clear of the floats that
  // it must clear (`clear`): the engine's own reckoning.
  static int clearedTop(const litehtml::html_tag& container, const litehtml::element::ptr& float_, int top);
};

}  // namespace pf
