#pragma once
// Caps the process's address space at what it maps now and `room` more, for the scope: a large
// allocation then fails as on a machine out of memory. Only for a child process of its own
// (ChildProcess), as every thread of the process feels the cap.

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

namespace pf_test {

class AddressSpaceCap {
 public:
  explicit AddressSpaceCap(rlim_t room) {
    getrlimit(RLIMIT_AS, &saved_);
    rlimit capped = saved_;
    capped.rlim_cur = mappedBytes() + room;
    setrlimit(RLIMIT_AS, &capped);
  }
  ~AddressSpaceCap() { setrlimit(RLIMIT_AS, &saved_); }
  AddressSpaceCap(const AddressSpaceCap&) = delete;
  AddressSpaceCap& operator=(const AddressSpaceCap&) = delete;

 private:
  static rlim_t mappedBytes() {
    rlim_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    return pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
  }
  rlimit saved_{};
};

}  // namespace pf_test
