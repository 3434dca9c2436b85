#pragma once
// Moves a home of the phone's one-home layout (what earlier releases kept in ~/.local/share/marlune)
// into the desktop's folders, once, at launch and before anything opens a file there. Each entry is
// renamed into place, or copied under a temporary name, renamed when complete and only then removed
// from the old home; an entry whose place is taken by a file is left where it was (logged), and
// folders are merged. What could not be moved stays in the old home and is tried again at the next
// launch; a home already moved leaves nothing to do. Not thread-safe: run before other threads start.

#include <string>
#include <vector>

#include "platform/foundation/Sandbox.h"

namespace pf {

class EarlierHomeMove {
 public:
  // A folder of the old home and where its contents go, with their relative paths kept.
  struct Destination {
    std::string from;
    std::string to;
  };

  // The old home's folders paired with the new ones, the most nested first.
  static std::vector<Destination> destinations(const std::string& earlierHome, const Sandbox::Folders& folders);

  // True when everything of the old home was moved (or there was nothing to move).
  static bool run(const std::string& earlierHome, const Sandbox::Folders& folders);
};

}  // namespace pf
