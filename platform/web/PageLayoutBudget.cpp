#include "platform/web/PageLayoutBudget.h"

#include <time.h>

#include <algorithm>

namespace pf {

namespace {
constexpr std::uint32_t kPageAsksPerClockRead = 16;
// Matching one selector against one element takes far less than reading the clock.
constexpr std::uint32_t kPageMatchesPerClockRead = 4096;
}  // namespace

void PageLayoutBudget::startReading(double seconds, std::size_t generatedWords,
                                    std::size_t generatedWordsPerElement) {
  // The clock starts with the first element's rules: the markup is read whole, within its bounds.
  readingSeconds_ = seconds;
  spent_ = false;
  styling_ = 0;
  sheet_ = nullptr;
  reading_ = true;
  contentCut_ = false;
  generatedWordsLeft_ = generatedWords;
  generatedWordsPerElement_ = generatedWordsPerElement;
}

void PageLayoutBudget::start(double seconds) {
  startClock(seconds);
  reading_ = false;
  leftOut_ = false;
  ++layout_;
}

void PageLayoutBudget::startClock(double seconds) {
  deadline_ = threadSeconds() + seconds;
  spent_ = false;
  asks_ = matches_ = 0;
}

std::uint64_t PageLayoutBudget::startStyling(const void* sheet) {
  if (reading_ && sheet != sheet_) {
    // The engine matches each sheet over the whole page in turn (ours, then the page's): the first
    // may take half the time, and the next what is left, at least half, so that the elements the
    // first styled in time can be styled by the next.
    const double now = threadSeconds();
    const bool first = !sheet_;
    if (first) readingEnd_ = now + readingSeconds_;
    sheet_ = sheet;
    startClock(first ? readingSeconds_ / 2 : std::max(readingEnd_ - now, readingSeconds_ / 2));
  }
  return ++styling_;
}

bool PageLayoutBudget::spent() {
  if (spent_) return true;
  if (++asks_ % kPageAsksPerClockRead != 0) return false;
  return clockSpent();
}

bool PageLayoutBudget::spentMatching() {
  if (spent_) return true;
  if (++matches_ % kPageMatchesPerClockRead != 0) return false;
  return clockSpent();
}

bool PageLayoutBudget::clockSpent() {
  if (reading_ && !sheet_) return false;
  if (threadSeconds() < deadline_) return false;
  spent_ = true;
  spentAt_ = styling_;
  return true;
}

bool PageLayoutBudget::takeGeneratedWords(std::size_t words) {
  if (words > generatedWordsPerElement_ || words > generatedWordsLeft_) {
    contentCut_ = true;
    return false;
  }
  generatedWordsLeft_ -= words;
  return true;
}

double PageLayoutBudget::threadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace pf
