#include "platform/web/PageLayoutBudget.h"

#include <time.h>

namespace pf {

namespace {
constexpr std::uint32_t kPageAsksPerClockRead = 16;
}  // namespace

void PageLayoutBudget::start(double seconds) {
  deadline_ = threadSeconds() + seconds;
  spent_ = false;
  leftOut_ = false;
  asks_ = 0;
  ++layout_;
}

bool PageLayoutBudget::spent() {
  if (spent_) return true;
  if (++asks_ % kPageAsksPerClockRead != 0) return false;
  if (threadSeconds() < deadline_) return false;
  spent_ = true;
  return true;
}

double PageLayoutBudget::threadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace pf
