#pragma once
// The time one layout of a page may take. The layout engine cannot be stopped, so the page's
// elements ask the budget before each of their layouts and lay out nothing once it is spent (they
// are then neither drawn nor hit): a page of deeply nested tables or thousands of floats ends with
// what was laid out in time. Time is the laying-out thread's CPU time, so a loaded machine cuts no
// more of a page than an idle one. One thread at a time (the one laying the page out).

#include <cstdint>

namespace pf {

class PageLayoutBudget {
 public:
  // Starts a layout that may take this many seconds of the calling thread's CPU time.
  void start(double seconds);
  // Whether the layout under way has used its time; once spent, it stays spent until the next start.
  bool spent();
  // An element was left out of the layout under way.
  void leftOut() { leftOut_ = true; }
  // Whether the last layout left an element out. One that ran out of time only while laying out
  // again what it had laid out once left nothing out.
  bool leftSomethingOut() const { return leftOut_; }
  // Which layout is under way, counted from 1.
  std::uint32_t layout() const { return layout_; }

 private:
  static double threadSeconds();

  double deadline_ = 0;
  std::uint32_t layout_ = 0;
  bool spent_ = false;
  bool leftOut_ = false;
  // The clock is read once every few asks: an element's layout may take less than reading it.
  std::uint32_t asks_ = 0;
};

}  // namespace pf
