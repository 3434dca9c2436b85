#pragma once
// The CPU time the calling thread has used, for bounds on work done on it: unlike the wall clock it
// does not count the time other processes ran, so such a bound holds however loaded the machine is.

#include <time.h>

#include <chrono>

namespace pf_test {

inline std::chrono::nanoseconds threadCpuTime() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

}  // namespace pf_test
