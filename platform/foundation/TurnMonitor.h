#pragma once
// Watches the turns of the main run loop: each task, timer or event the main thread handles before it
// returns to the loop, timed on the steady clock (real time, also when the loop runs on a virtual
// clock), with a short label of what ran (where the block or timer was handed over, or the event).
// A frame cannot be drawn and a touch cannot be answered while a turn lasts, so long turns are what a
// learner feels as a stall.
//
// Each turn's CPU time on the main thread is kept too: what the main thread itself did, which a
// loaded machine does not stretch as it stretches the turn's length.
//
// Off by default; when off, the loop only reads a flag. MARLUNE_TURN_MONITOR=1 in the environment or
// setEnabled(true) turns it on (tests, the tour and the benchmarks do). What it finds goes to every
// live Tally: the number of turns, the longest with its label, the count over kLongTurn, each turn
// over kVeryLongTurn with its label and the named waits it held, and every named wait on the main
// thread however short, with the turn that held it: which calls the main thread waits for does not
// depend on how fast the machine is.
//
// A nested run that lets other work in (a modal alert's wait) ends the turn around it: the part before
// and the part after count as turns of their own. A nested run in a private mode (a synchronous
// request) holds the main thread for its whole length and stays inside the turn.
//
// Thread rules: setEnabled and enabled from any thread; Turn, Wait, NestedRun and Tally on the main
// thread only.

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/foundation/CallSite.h"

namespace pf {

struct TurnWait {
  std::string name;
  double seconds = 0;
};

// A named wait on the main thread and the label of the turn it held ("" outside any turn).
struct HeldWait {
  std::string name;
  std::string turn;
};

struct LongTurn {
  std::string label;
  double seconds = 0;
  std::vector<TurnWait> waits;  // the named waits the turn held, in order
};

struct TurnFigures {
  long turns = 0;
  double longest = 0;
  std::string longestLabel;
  double longestCpu = 0;            // the most CPU time one turn took on the main thread
  std::string longestCpuLabel;
  long overLong = 0;                // turns over kLongTurn
  std::vector<LongTurn> veryLong;   // turns over kVeryLongTurn, in order
  std::map<std::string, double> longestWaits;  // the longest of each named wait, in any turn
  std::vector<HeldWait> heldWaits;  // every named wait, in the order they started, in a turn or not

  // Adds another run's figures (a step's to the whole walk's).
  void add(const TurnFigures& other);
};

class TurnMonitor {
 public:
  static constexpr double kLongTurn = 0.050;
  static constexpr double kVeryLongTurn = 0.200;

  static void setEnabled(bool on) { enabled_.store(on, std::memory_order_relaxed); }
  static bool enabled() { return enabled_.load(std::memory_order_relaxed); }

  // One turn, from construction to destruction. Inside a turn already running, a site adds nothing
  // and a label is added to the running turn's (the event a posted block handles).
  class Turn {
   public:
    explicit Turn(CallSite site);
    explicit Turn(std::string label);
    ~Turn();
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;

   private:
    bool opened_ = false;
  };

  // A wait the main thread holds (a call to the server it waits for), named so a check can tell
  // which calls wait there. Each counts when it starts, in a turn or outside any; only the outermost
  // of nested waits counts.
  class Wait {
   public:
    explicit Wait(std::string name);
    ~Wait();
    Wait(const Wait&) = delete;
    Wait& operator=(const Wait&) = delete;

   private:
    bool entered_ = false;
    bool counted_ = false;
    std::string name_;
    double start_ = 0;
    std::size_t turn_ = 0;
  };

  // A nested run of the main loop that lets other work in: ends the running turn's part before it
  // and starts the part after it.
  class NestedRun {
   public:
    NestedRun();
    ~NestedRun();
    NestedRun(const NestedRun&) = delete;
    NestedRun& operator=(const NestedRun&) = delete;

   private:
    bool split_ = false;
  };

  // Collects the figures of the turns that end while it lives.
  class Tally {
   public:
    Tally();
    ~Tally();
    Tally(const Tally&) = delete;
    Tally& operator=(const Tally&) = delete;
    const TurnFigures& figures() const { return figures_; }
    // Starts again from nothing.
    void reset() { figures_ = {}; }
    // Counts a turn that ended (the monitor calls it); the label is made only when it is kept.
    void count(double seconds, double cpuSeconds, const std::function<const std::string&()>& label,
               const std::vector<TurnWait>& waits);
    // Counts a wait that started (the monitor calls it).
    void countWait(const HeldWait& wait) { figures_.heldWaits.push_back(wait); }

   private:
    TurnFigures figures_;
  };

  // "123 ms" style text of seconds, for reports.
  static std::string milliseconds(double seconds);

 private:
  static std::atomic<bool> enabled_;
};

}  // namespace pf
