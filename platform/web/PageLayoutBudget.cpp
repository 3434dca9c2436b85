#include "platform/web/PageLayoutBudget.h"

#include <time.h>

#include <algorithm>

namespace pf {

namespace {
// Reading the clock costs far more than a unit of work: it is read once every so many.
constexpr std::uint64_t kPageUnitsPerClockRead = 4096;
// An element asking before it is styled or laid out stands for this much work: the clock is read
// once every 16 of them.
constexpr std::size_t kPageUnitsPerAsk = kPageUnitsPerClockRead / 16;
// The bytes of one element's generated content: an icon, a label, a quote mark, a counter; not a
// book (the engine makes a box of each word, and measures and draws the element's whole text).
constexpr std::size_t kPageGeneratedBytesPerElement = 64 << 10;
}  // namespace

void PageLayoutBudget::allow(std::uint64_t work, std::size_t bytes) {
  workAllowed_ = work;
  bytesAllowed_ = bytes;
}

void PageLayoutBudget::startReading(double seconds, std::size_t generatedWords,
                                    std::size_t generatedWordsPerElement) {
  readingSeconds_ = seconds;
  textStart_ = threadSeconds();
  spent_ = false;
  styling_ = 0;
  sheet_ = nullptr;
  reading_ = true;
  contentCut_ = textCut_ = false;
  work_ = textWork_ = 0;
  bytes_ = 0;
  sinceClock_ = 0;
  generatedWordsLeft_ = generatedWords;
  generatedWordsPerElement_ = generatedWordsPerElement;
}

void PageLayoutBudget::carry(const TextSpent& spent) {
  textStart_ -= spent.seconds;
  work_ += spent.work;
  textWork_ += spent.work;
  bytes_ += spent.bytes;
  if (spent.cut) {
    textCut_ = contentCut_ = true;
    if (inText()) spent_ = true;
  }
}

PageLayoutBudget::TextSpent PageLayoutBudget::textSpent() const {
  return {threadSeconds() - textStart_, textWork_, bytes_, textCut_};
}

void PageLayoutBudget::start(double seconds) {
  startClock(seconds);
  reading_ = false;
  leftOut_ = false;
  work_ = 0;
  ++layout_;
}

void PageLayoutBudget::startClock(double seconds) {
  deadline_ = threadSeconds() + seconds;
  spent_ = false;
  sinceClock_ = 0;
}

std::uint64_t PageLayoutBudget::startStyling(const void* sheet) {
  if (reading_ && sheet != sheet_) {
    // The engine matches each sheet over the whole page in turn (ours, then the page's): the first
    // may take half the time the text passes left, and the next what is left, at least that half,
    // so that the elements the first styled in time can be styled by the next.
    const double now = threadSeconds();
    const bool first = !sheet_;
    if (first) readingEnd_ = std::max(now + readingSeconds_ / 2, textStart_ + readingSeconds_);
    const double half = (readingEnd_ - now) / 2;
    sheet_ = sheet;
    startClock(first ? half : std::max(readingEnd_ - now, readingSeconds_ / 4));
  }
  return ++styling_;
}

bool PageLayoutBudget::spend(std::size_t units) {
  if (spent_) return false;
  work_ += units;
  if (inText()) textWork_ += units;
  const bool pastWork = inText() ? textWork_ > workAllowed_ / 2 : work_ > workAllowed_;
  if (pastWork) {
    markSpent();
    return false;
  }
  sinceClock_ += units;
  if (sinceClock_ < kPageUnitsPerClockRead) return true;
  sinceClock_ = 0;
  return !clockSpent();
}

bool PageLayoutBudget::hold(std::size_t bytes) {
  if (!holds(bytes)) {
    contentCut_ = true;
    if (inText()) textCut_ = true;
    return false;
  }
  bytes_ += bytes;
  return true;
}

bool PageLayoutBudget::spent() {
  return !spend(kPageUnitsPerAsk);
}

bool PageLayoutBudget::spentMatching() {
  return !spend(1);
}

bool PageLayoutBudget::clockSpent() {
  // The text passes may take the reading's whole time (a page of the bounds parsed in the slowest
  // build needs more than half); the engine's part then still gets half of it (startStyling).
  const double end = inText() ? textStart_ + readingSeconds_ : deadline_;
  if (threadSeconds() < end) return false;
  markSpent();
  return true;
}

void PageLayoutBudget::markSpent() {
  spent_ = true;
  spentAt_ = styling_;
  // Our passes over the text leave out what they had no budget for.
  if (inText()) textCut_ = contentCut_ = true;
}

bool PageLayoutBudget::takeGeneratedWords(std::size_t words) {
  return takeGenerated(words, 0);
}

bool PageLayoutBudget::pastGenerated(std::size_t words, std::size_t bytes) const {
  return words > generatedWordsPerElement_ || words > generatedWordsLeft_ || bytes > kPageGeneratedBytesPerElement;
}

bool PageLayoutBudget::takeGenerated(std::size_t words, std::size_t bytes) {
  if (pastGenerated(words, bytes) || !hold(bytes)) {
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
