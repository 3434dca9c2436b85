// Which slow turns the tour lets pass: those the screens' own waits for the server fill.

#include <gtest/gtest.h>

#include <string>

#include "app/tour/TourTurns.h"

namespace app {

namespace tour_turns_test {

// Catches: a slow turn passed because it also held a wait, work around an allowed wait beyond the
// bound passed, a wait the table does not name passed, and the waits of one turn not added up.
TEST(TourTurnsTest, ATurnPassesOnlyWhenAllowedWaitsTakeAllButTheBound) {
  struct Case {
    const char* what;
    pf::LongTurn turn;
    const char* allowedAs;  // the table's name, or nullptr
  };
  const Case cases[] = {
      {"the paper load fills it", {"touch ended", 0.5, {{"/v1/ems/paper/loadPapers", 0.45}}}, "/v1/ems/paper/loadPapers"},
      {"300 ms besides the wait", {"touch ended", 0.5, {{"/v1/ems/paper/loadPapers", 0.2}}}, nullptr},
      {"a wait not in the table", {"touch ended", 0.5, {{"/v1/lcms/courseinfo/loadCourseInfoList", 0.48}}}, nullptr},
      {"no wait at all", {"BlgPageLoader.cpp:34", 0.3, {}}, nullptr},
      {"two waits together",
       {"touch ended", 0.5, {{"/v1/ems/paper/getLastPaper", 0.15}, {"/v1/ems/paper/loadPapers", 0.2}}},
       "/v1/ems/paper/loadPapers"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto* allowed = TourTurns::allowance(c.turn);
    if (!c.allowedAs) {
      EXPECT_EQ(allowed, nullptr);
    } else {
      ASSERT_NE(allowed, nullptr);
      EXPECT_EQ(std::string(allowed->name), c.allowedAs);
    }
  }
}

}  // namespace tour_turns_test

}  // namespace app
