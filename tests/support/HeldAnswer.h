#pragma once
// An answer a test's server holds until the test lets it go, and lets go at the latest when the holder
// ends (made after the server, it ends before the server is taken down).

#include <future>
#include <utility>

namespace pf_test {

struct HeldAnswer {
  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();
  bool isOpen = false;
  void open() {
    if (!std::exchange(isOpen, true)) gate.set_value();
  }
  ~HeldAnswer() { open(); }
};

}  // namespace pf_test
