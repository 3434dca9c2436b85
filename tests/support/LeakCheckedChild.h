#pragma once
// A test run again in a process of its own for the leak checker to look at when it ends. GLib's own
// slices, which would hide from it what a GLib object kept, are off there.

#include <string>

#include "tests/support/ChildProcess.h"

namespace pf_test {

// The child's exit status, with `role` set in its environment: 0 when its test passed and the leak
// checker found nothing kept.
inline int leakCheckedChildExit(const std::string& test, const std::string& role) {
  ChildProcess child(test, {{role, "1"}, {"G_SLICE", "always-malloc"}});
  return child.started() ? child.waitExit(300) : -1;
}

}  // namespace pf_test
