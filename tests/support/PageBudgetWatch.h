#pragma once
// A bound on the CPU time a page's reading and layouts take, armed in a child process around each
// page: past it the child names the page and ends at once (exit status kPassedBudget), so a pass that
// never asks the page's budget, or loops, fails within seconds rather than when a wall-clock wait
// runs out. CPU time, not the wall clock: a loaded machine does not trip it. One at a time, on the
// thread that reads the page.

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace pf_test {

class PageBudgetWatch {
 public:
  static constexpr int kPassedBudget = 86;

  // The CPU time a page read with a budget of `budgetSeconds` and laid out `layouts` times may take
  // in the slowest (sanitizer) build: its reading and each layout, twice over, and a few seconds for
  // what is bounded by the page's size alone (parsing, drawing).
  static double allowance(double budgetSeconds, int layouts) {
    return 2 * budgetSeconds * (1 + layouts) + 4;
  }

  PageBudgetWatch(const char* what, double seconds) {
    std::strncpy(what_, what, sizeof what_ - 1);
    struct sigaction action {};
    action.sa_handler = &PageBudgetWatch::passed;
    sigaction(SIGXCPU, &action, nullptr);
    sigevent event{};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = SIGXCPU;
    armed_ = timer_create(CLOCK_THREAD_CPUTIME_ID, &event, &timer_) == 0;
    itimerspec when{};
    when.it_value.tv_sec = static_cast<time_t>(seconds);
    when.it_value.tv_nsec = static_cast<long>((seconds - static_cast<double>(when.it_value.tv_sec)) * 1e9);
    if (armed_) timer_settime(timer_, 0, &when, nullptr);
  }
  ~PageBudgetWatch() {
    if (armed_) timer_delete(timer_);
  }
  PageBudgetWatch(const PageBudgetWatch&) = delete;
  PageBudgetWatch& operator=(const PageBudgetWatch&) = delete;

 private:
  static void passed(int) {
    constexpr char kSaid[] = "\n[ budget    ] past its budget's CPU time: ";
    [[maybe_unused]] ssize_t written = write(STDERR_FILENO, kSaid, sizeof kSaid - 1);
    written = write(STDERR_FILENO, what_, strnlen(what_, sizeof what_));
    written = write(STDERR_FILENO, "\n", 1);
    _exit(kPassedBudget);
  }

  static inline char what_[256] = {};
  timer_t timer_{};
  bool armed_ = false;
};

}  // namespace pf_test
