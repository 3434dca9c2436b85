#pragma once
// The user's pictures folder as the desktop names it (XDG user dirs, what `xdg-user-dir PICTURES`
// answers): XDG_PICTURES_DIR in $XDG_CONFIG_HOME/user-dirs.dirs, "$HOME/…" or an absolute path;
// ~/Pictures when the file names none. Thread-safe.

#include <string>

#include "platform/foundation/Sandbox.h"

namespace pf {

class UserPicturesFolder {
 public:
  static std::string path(const Sandbox::Environment& environment);
  // Of the process's environment.
  static std::string path();
};

}  // namespace pf
