#pragma once
// How many stored records the demo's paged lists read to answer their pages, for tests that hold a
// page's cost to its own rows rather than to everything the stand-in keeps.

#include <atomic>

namespace devserver {

struct DemoReads {
  std::atomic<long long> blogs{0};
  std::atomic<long long> courses{0};
};

}  // namespace devserver
