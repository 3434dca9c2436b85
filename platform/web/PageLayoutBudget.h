#pragma once
// The time reading a page and one layout of it may take, and the words its generated content may
// make. The layout engine cannot be stopped, so the page's elements ask the budget before they match
// their rules and before each of their layouts, and do nothing once it is spent: an element the
// reading had no time to style is left out for good, and one the layout had no time for is left out
// of that layout (they are then neither drawn nor hit). A page whose selectors match in exponential
// time, of deeply nested tables or thousands of floats, ends with what was done in time. Time is the
// working thread's CPU time, so a loaded machine cuts no more of a page than an idle one. One thread
// at a time (the one reading and laying the page out).

#include <cstddef>
#include <cstdint>

namespace pf {

class PageLayoutBudget {
 public:
  // Starts reading a page, whose rules may take this many seconds of the calling thread's CPU time
  // to match (the markup is read whole, within the page's bounds); its generated content may make this many words, and
  // that of one element this many.
  void startReading(double seconds, std::size_t generatedWords, std::size_t generatedWordsPerElement);
  // Starts a layout that may take this many seconds of the calling thread's CPU time.
  void start(double seconds);
  // Whether the reading or layout under way has used its time; once spent, it stays spent until the next start.
  bool spent();
  // The same, asked once for each selector matched against an element.
  bool spentMatching();
  // Whether the page is being read (and its rules matched), not laid out.
  bool reading() const { return reading_; }

  // An element starts matching a sheet's rules: what tells whether the budget ran out before any
  // element after it started (styledInTime). The reading's time starts with the first.
  std::uint64_t startStyling(const void* sheet);
  // Whether the element that started styling at `started` finished before the budget ran out.
  bool styledInTime(std::uint64_t started) const { return !spent_ || spentAt_ != started; }

  // Takes this many words of generated content for one element; false when past the bounds, and
  // the page is then cut short.
  bool takeGeneratedWords(std::size_t words);

  // An element was left out of the layout under way.
  void leftOut() { leftOut_ = true; }
  // Whether the last layout left an element out. One that ran out of time only while laying out
  // again what it had laid out once left nothing out.
  bool leftSomethingOut() const { return leftOut_; }
  // Part of the page was left out as it was read (elements not styled in time, generated content
  // past its words), for good.
  void cutContent() { contentCut_ = true; }
  bool contentCut() const { return contentCut_; }
  // Which layout is under way, counted from 1.
  std::uint32_t layout() const { return layout_; }

 private:
  static double threadSeconds();
  bool clockSpent();
  void startClock(double seconds);

  double deadline_ = 0;
  double readingSeconds_ = 0;
  double readingEnd_ = 0;
  std::uint32_t layout_ = 0;
  bool spent_ = false;
  bool leftOut_ = false;
  bool reading_ = false;
  bool contentCut_ = false;
  std::uint64_t styling_ = 0;
  // The sheet whose rules are being matched.
  const void* sheet_ = nullptr;
  std::uint64_t spentAt_ = 0;
  std::size_t generatedWordsLeft_ = 0;
  std::size_t generatedWordsPerElement_ = 0;
  // The clock is read once every few asks: an element's layout may take less than reading it.
  std::uint32_t asks_ = 0;
  std::uint32_t matches_ = 0;
};

}  // namespace pf
