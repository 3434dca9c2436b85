#pragma once
// Internal to platform/web: sums of the layout engine's pixel positions. A page can run a box to the
// end of the engine's range (a line height of 10^30 px): its position plus its parent's stops at the
// range's end instead of overflowing.

#include <algorithm>
#include <climits>
#include <cstdint>

namespace pf {

class PagePixels {
 public:
  static int sum(int a, int b) {
    return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{a} + b, INT_MIN, INT_MAX));
  }
};

}  // namespace pf
