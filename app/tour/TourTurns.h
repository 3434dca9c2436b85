#pragma once
// Which calls to the server the main thread may wait for: the screens that wait on purpose (the exam
// paper loaded before the exam opens, a submission, the Q&A calls, a blog post, a follow) hold the
// turn for the whole call. Every other call waited for on the main thread is a finding of the tour,
// however quick, in every build: the check counts the calls (the turn monitor's held waits), not how
// long the turn took, so a slow or loaded machine neither hides nor makes one.

#include <string>
#include <vector>

#include "app/Namespace.h"
#include "platform/foundation/TurnMonitor.h"

namespace app {

class TourTurns {
 public:
  struct AllowedWait {
    const char* name;  // the server method, or the picture upload
    const char* why;   // the screen that waits for it
  };

  static const std::vector<AllowedWait>& allowedWaits();
  // One finding per call name the list does not allow, in the order first seen:
  // "main-thread wait not allowed: NAME (N time(s), first in TURN)".
  static std::vector<std::string> unallowed(const std::vector<pf::HeldWait>& seen,
                                            const std::vector<AllowedWait>& allowed = allowedWaits());
};

}  // namespace app
