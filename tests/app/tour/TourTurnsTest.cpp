// Which calls to the server the main thread may wait for: those the list names, counted by call and
// not by how long they took.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/tour/TourTurns.h"

namespace app {

namespace tour_turns_test {

// Catches: a call the list does not name passing, a listed call flagged, a name that only begins
// like a listed one passing, repeats of one call reported apart or miscounted, and the first turn
// that waited lost.
TEST(TourTurnsTest, EachCallTheListDoesNotNameIsOneFinding) {
  struct Case {
    const char* what;
    std::vector<pf::HeldWait> seen;
    std::vector<std::string> findings;
  };
  const Case cases[] = {
      {"nothing waited for", {}, {}},
      {"listed calls only",
       {{"/v1/ems/paper/loadPapers", "touch ended"},
        {"/v1/qa/question/share", "touch ended"},
        {"picture upload", ""}},
       {}},
      {"one call off the list",
       {{"/v1/ems/paper/batchSubmit", "touch ended"},
        {"/v1/lcms/courseinfo/loadCourseInfoList", "CmsView.cpp:40"}},
       {"main-thread wait not allowed: /v1/lcms/courseinfo/loadCourseInfoList (1 time, first in "
        "CmsView.cpp:40)"}},
      {"a longer name than a listed one",
       {{"/v1/qa/question/getTopicNames", "key Return"}},
       {"main-thread wait not allowed: /v1/qa/question/getTopicNames (1 time, first in key Return)"}},
      {"repeats, outside a turn first",
       {{"/captions/unit.srt", ""}, {"/v1/qsm/survey/list", "a"}, {"/captions/unit.srt", "b"}},
       {"main-thread wait not allowed: /captions/unit.srt (2 times, first in no turn)",
        "main-thread wait not allowed: /v1/qsm/survey/list (1 time, first in a)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(TourTurns::unallowed(c.seen), c.findings);
  }
}

}  // namespace tour_turns_test

}  // namespace app
