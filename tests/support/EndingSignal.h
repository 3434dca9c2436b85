#pragma once
// A test program ended by a signal from outside leaves no failure and no report: CTest says only
// "Subprocess terminated". This names, on stderr, the case that was running and who sent the signal (a
// process by pid and command line, or the program itself), then ends the program by the same signal so
// its exit status is unchanged.

#include <gtest/gtest.h>

namespace test_support {

// Installs the handlers for SIGTERM, SIGHUP and SIGINT, but for those the program was started with
// ignored, and returns the listener that keeps the running case's name for them, for the program's
// listeners to own.
testing::TestEventListener* nameEndingSignals();

}  // namespace test_support
