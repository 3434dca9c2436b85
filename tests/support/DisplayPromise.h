#pragma once
// Where tests/support/with-display promised an X display, a case that cannot open one, lacks a tool
// it drives the display with (xdotool, xsel, Xvfb), or finds no spare key on it to bind, fails: a skip
// would pass a case that never ran. Elsewhere it skips, saying why.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace pf_test {

inline void noDisplay(const std::string& why) {
  if (std::getenv("MARLUNE_TEST_DISPLAY_PROMISED")) FAIL() << why << ", though a display was promised";
  GTEST_SKIP() << why;
}

}  // namespace pf_test
