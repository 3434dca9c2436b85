// A case whose counted work ends after its last turn of the main loop: the answer it posted back holds
// the count until the main queue runs it. The test program lets it go at the case's end; before, it
// stopped the whole program as work left in flight (a loaded machine ends work later than the last turn).

#include <gtest/gtest.h>

#include <memory>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WorkHop.h"

namespace pf {

namespace work_left_in_flight_test {

struct Owner : std::enable_shared_from_this<Owner> {};

TEST(WorkLeftInFlightTest, AnAnswerPostedBackAfterTheLastTurnDoesNotStopTheProgram) {
  RunLoop::setMainThread();
  const auto owner = std::make_shared<Owner>();
  WorkHop<Owner>(owner).countedInFlight().run([] { return 1; }, [](Owner&, int) {}, [](Owner&, const HopFailure&) {});
}

}  // namespace work_left_in_flight_test

}  // namespace pf
