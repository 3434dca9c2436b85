#pragma once
// Which long turns of the main loop the tour lets pass: the screens that wait for the server on the
// main thread by their design (the exam paper loaded before the exam opens, a submission, a follow)
// hold the turn for the whole call. Such a turn passes when the named waits of the table below take
// all of it but kVeryLongTurn; any other turn over kVeryLongTurn is a finding, in an optimised build
// without sanitizers only: a sanitizer or debug build (CI's) runs several times slower on a loaded
// machine, so there the turns are reported and nothing fails on them.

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
  // The allowed wait that takes most of the turn when the table's waits leave no more than
  // kVeryLongTurn of it; nullptr otherwise.
  static const AllowedWait* allowance(const pf::LongTurn& turn);
  // Whether a turn over kVeryLongTurn that is no allowed wait fails the tour in this build.
  static bool failsTheTour();
};

}  // namespace app
