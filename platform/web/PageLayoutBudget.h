#pragma once
// The one budget of a page: the time and work reading it may take, and each layout of it, the bytes
// its reading may make, and the words its generated content may make. Every loop of ours over the
// page's input asks it (spend) and stops once it answers no; a loop that cannot is bounded by the
// input's size and says so where it is written. A page past it is shown as far as it got, and ends
// with the cut note.
//
// The reading runs in two parts: our passes over the page's text (markup, style sheets, var()) as the
// source is read and the document made, which may take the reading's time and half its work, then the
// layout engine matching the page's rules and making its generated content, which gets what is left.
// The layout engine cannot be stopped, so the page's elements ask the budget before they match their
// rules and before each of their layouts, and do nothing once it is spent: an element the reading had
// no time to style is left out for good, and one the layout had no time for is left out of that
// layout (they are then neither drawn nor hit). Time is the working thread's CPU time, so a loaded
// machine cuts no more of a page than an idle one; work is counted in units (about a step over a byte,
// a name or a selector), the same on every machine, which is what tests set. One thread at a time (the
// one reading and laying the page out); the source may be read on another than the document's.

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace pf {

class PageLayoutBudget {
 public:
  // What our passes over the page's text spent as its source was read: carried into its document.
  struct TextSpent {
    double seconds = 0;
    std::uint64_t work = 0;
    std::size_t bytes = 0;
    // Part of the text was left out for want of budget.
    bool cut = false;
  };

  // Work units each reading and each layout may spend, and the bytes a page's reading may make: past
  // either, what is left is left out. Set before startReading; these are the defaults.
  static constexpr std::uint64_t kDefaultWork = 2'000'000'000;
  static constexpr std::size_t kDefaultBytes = 64 << 20;
  void allow(std::uint64_t work, std::size_t bytes);

  // Starts reading a page, whose reading may take this many seconds of the calling thread's CPU time;
  // its generated content may make this many words, and that of one element this many.
  void startReading(double seconds, std::size_t generatedWords, std::size_t generatedWordsPerElement);
  // Continues a reading whose text passes spent this on another thread (or before).
  void carry(const TextSpent& spent);
  // What the text passes of the reading have spent so far.
  TextSpent textSpent() const;
  // Starts a layout that may take this many seconds of the calling thread's CPU time.
  void start(double seconds);

  // Spends this much work; false once the reading's or layout's work or time is spent (and from then
  // on, until the next start): the asking loop stops there.
  bool spend(std::size_t units);
  // Counts work already under way that cannot stop where it is (the engine placing an element's
  // children): the next ask sees it, so that an element's layout costs what it places.
  void count(std::size_t units) { (void)spend(units); }
  // Takes this many bytes of what the reading makes (text, values put in place, generated content);
  // false past the page's bound, which nothing passes: the asking pass makes no more.
  bool hold(std::size_t bytes);
  // Whether hold would take this many bytes now; takes none.
  bool holds(std::size_t bytes) const { return bytes <= bytesAllowed_ - std::min(bytes_, bytesAllowed_); }
  // Whether the reading or layout under way has used its time or work; once spent, it stays spent
  // until the next start. Asking is a unit of work.
  bool spent();
  // The same, asked once for each selector matched against an element.
  bool spentMatching();
  // Whether the page is being read (and its rules matched), not laid out.
  bool reading() const { return reading_; }
  // The work spent by the reading or layout under way.
  std::uint64_t work() const { return work_; }

  // An element starts matching a sheet's rules: what tells whether the budget ran out before any
  // element after it started (styledInTime). The engine's part of the reading starts with the first.
  std::uint64_t startStyling(const void* sheet);
  // Whether the element that started styling at `started` finished before the budget ran out.
  bool styledInTime(std::uint64_t started) const { return !spent_ || spentAt_ != started; }

  // Takes this many words of generated content for one element; false when past the bounds, and
  // the page is then cut short.
  bool takeGeneratedWords(std::size_t words);
  // The same, with the bytes they make (held against the page's bound).
  bool takeGenerated(std::size_t words, std::size_t bytes);
  // Whether this much generated content for one element is past what takeGenerated could take, so
  // counting more of it is no use.
  bool pastGenerated(std::size_t words, std::size_t bytes) const;

  // An element was left out of the layout under way.
  void leftOut() { leftOut_ = true; }
  // Whether the last layout left an element out. One that ran out of time only while laying out
  // again what it had laid out once left nothing out.
  bool leftSomethingOut() const { return leftOut_; }
  // Part of the page was left out as it was read (text past the budget, elements not styled in time,
  // generated content past its words), for good.
  void cutContent() { contentCut_ = true; }
  bool contentCut() const { return contentCut_; }
  // Which layout is under way, counted from 1.
  std::uint32_t layout() const { return layout_; }

 private:
  static double threadSeconds();
  bool clockSpent();
  void startClock(double seconds);
  bool inText() const { return reading_ && !sheet_; }
  void markSpent();

  std::uint64_t workAllowed_ = kDefaultWork;
  std::size_t bytesAllowed_ = kDefaultBytes;
  double deadline_ = 0;
  double readingSeconds_ = 0;
  double readingEnd_ = 0;
  // The thread's CPU time when the reading's text passes started here, less what they spent elsewhere.
  double textStart_ = 0;
  std::uint64_t work_ = 0;
  std::uint64_t textWork_ = 0;
  std::size_t bytes_ = 0;
  std::uint32_t layout_ = 0;
  bool spent_ = false;
  bool leftOut_ = false;
  bool reading_ = false;
  bool contentCut_ = false;
  bool textCut_ = false;
  std::uint64_t styling_ = 0;
  // The sheet whose rules are being matched.
  const void* sheet_ = nullptr;
  std::uint64_t spentAt_ = 0;
  std::size_t generatedWordsLeft_ = 0;
  std::size_t generatedWordsPerElement_ = 0;
  // The clock is read once every so much work: a step may take far less than reading it.
  std::uint64_t sinceClock_ = 0;
};

}  // namespace pf
