/*
 * Keeps, for the main thread, a stack of open turns and a list of live Tally objects in one
 * never-freed state. A Turn opens an entry only when no turn is running; otherwise it adds its
 * label as a detail. When a Turn ends, its wall and CPU time go to every tally. NestedRun records
 * the running part and suspends it, then restarts it under a new part number, so a Wait that ends
 * in another part drops its length.
 */
#include "platform/foundation/TurnMonitor.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace pf {

namespace {

// Labels a turn keeps from the events handled inside it; more add nothing a reader needs.
constexpr std::size_t kTurnMonitorDetails = 3;

// On when the variable is set to anything but an empty string or "0".
bool turnMonitorFromEnvironment() {
  const char* value = std::getenv("MARLUNE_TURN_MONITOR");
  return value && *value && std::strcmp(value, "0") != 0;
}

double turnMonitorNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The calling thread's CPU time.
double turnMonitorCpuNow() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// A turn under way; the innermost is last. Suspended while a nested run that lets other work in runs.
struct OpenTurn {
  CallSite site;
  std::string label;
  std::vector<std::string> details;
  double start = 0;
  double cpuStart = 0;
  std::vector<TurnWait> waits;
  bool suspended = false;
  std::size_t part = 0;  // which part of the turn is running, so a wait lands in its own part
};

struct TurnMonitorState {
  std::vector<OpenTurn> open;
  std::vector<TurnMonitor::Tally*> tallies;
  // Counter behind each part number; it is never reset, so numbers stay unique and 0 can mean no
  // turn.
  std::size_t parts = 0;
  int waitDepth = 0;
};

// Main thread only, as every user of it.
TurnMonitorState& turnMonitorState() {
  // Allocated once and never freed, so it outlives every static destroyed at exit.
  static auto* state = new TurnMonitorState;
  return *state;
}

std::string turnMonitorLabel(const OpenTurn& turn) {
  std::string label = turn.label.empty() ? turn.site.text() : turn.label;
  // A label "tap" with details "a" and "b" gives "tap > a > b"; with no label and empty site text,
  // the first detail takes no separator.
  for (const auto& detail : turn.details) label += (label.empty() ? "" : " > ") + detail;
  return label.empty() ? "(unnamed)" : label;
}

// Whether a turn is running now that work may join (not suspended by a nested run).
OpenTurn* turnMonitorRunning() {
  auto& open = turnMonitorState().open;
  return open.empty() || open.back().suspended ? nullptr : &open.back();
}

void turnMonitorStartPart(OpenTurn& turn) {
  turn.start = turnMonitorNow();
  turn.cpuStart = turnMonitorCpuNow();
  turn.waits.clear();
  turn.suspended = false;
  // Pre-increment starts parts at 1, which leaves 0 for a wait begun outside any turn.
  turn.part = ++turnMonitorState().parts;
}

void turnMonitorRecord(const OpenTurn& turn) {
  const double seconds = turnMonitorNow() - turn.start;
  const double cpuSeconds = turnMonitorCpuNow() - turn.cpuStart;
  std::string label;
  // The label is built at most once and only if some tally keeps it, since joining the details
  // would otherwise cost work on every turn.
  const auto labelled = [&]() -> const std::string& {
    if (label.empty()) label = turnMonitorLabel(turn);
    return label;
  };
  for (auto* tally : turnMonitorState().tallies) tally->count(seconds, cpuSeconds, labelled, turn.waits);
}

void turnMonitorOpen(CallSite site, std::string label) {
  OpenTurn turn;
  turn.site = site;
  turn.label = std::move(label);
  turnMonitorStartPart(turn);
  turnMonitorState().open.push_back(std::move(turn));
}

}  // namespace

void TurnFigures::add(const TurnFigures& other) {
  turns += other.turns;
  if (other.longest > longest) {
    longest = other.longest;
    longestLabel = other.longestLabel;
  }
  if (other.longestCpu > longestCpu) {
    longestCpu = other.longestCpu;
    longestCpuLabel = other.longestCpuLabel;
  }
  overLong += other.overLong;
  veryLong.insert(veryLong.end(), other.veryLong.begin(), other.veryLong.end());
  for (const auto& [name, seconds] : other.longestWaits) longestWaits[name] = std::max(longestWaits[name], seconds);
  heldWaits.insert(heldWaits.end(), other.heldWaits.begin(), other.heldWaits.end());
}

std::atomic<bool> TurnMonitor::enabled_{turnMonitorFromEnvironment()};

TurnMonitor::Turn::Turn(CallSite site) {
  // A site inside a running turn adds nothing; a suspended turn counts as none running, so work
  // inside a nested run opens a turn of its own.
  if (!enabled() || turnMonitorRunning()) return;
  turnMonitorOpen(site, "");
  opened_ = true;
}

TurnMonitor::Turn::Turn(std::string label) {
  if (!enabled()) return;
  if (auto* running = turnMonitorRunning()) {
    // At most kTurnMonitorDetails labels are kept, and empty ones are ignored.
    if (running->details.size() < kTurnMonitorDetails && !label.empty()) running->details.push_back(std::move(label));
    return;
  }
  turnMonitorOpen({}, std::move(label));
  opened_ = true;
}

TurnMonitor::Turn::~Turn() {
  if (!opened_) return;
  auto& open = turnMonitorState().open;
  if (open.empty()) return;
  // A suspended turn was already recorded when its nested run began, so only its stack entry is
  // removed.
  if (!open.back().suspended) turnMonitorRecord(open.back());
  open.pop_back();
}

TurnMonitor::Wait::Wait(std::string name) {
  if (!enabled()) return;
  entered_ = true;
  // Inner waits only raise the depth, so that the destructor can balance it.
  if (turnMonitorState().waitDepth++ > 0) return;
  counted_ = true;
  auto* running = turnMonitorRunning();
  const HeldWait held{name, running ? turnMonitorLabel(*running) : ""};
  for (auto* tally : turnMonitorState().tallies) tally->countWait(held);
  name_ = std::move(name);
  start_ = turnMonitorNow();
  turn_ = running ? running->part : 0;
}

TurnMonitor::Wait::~Wait() {
  if (!entered_) return;
  --turnMonitorState().waitDepth;
  if (!counted_ || turn_ == 0) return;
  auto* running = turnMonitorRunning();
  // The wait's length joins the turn only if the same part is still running; a wait that spans a
  // nested run's split is dropped.
  if (running && running->part == turn_) running->waits.push_back({std::move(name_), turnMonitorNow() - start_});
}

TurnMonitor::NestedRun::NestedRun() {
  auto* running = enabled() ? turnMonitorRunning() : nullptr;
  if (!running) return;
  turnMonitorRecord(*running);
  running->suspended = true;
  split_ = true;
}

TurnMonitor::NestedRun::~NestedRun() {
  auto& open = turnMonitorState().open;
  // Restarts both clocks, clears the waits and takes a new part number, so the part after the
  // nested run is a turn of its own.
  if (split_ && !open.empty() && open.back().suspended) turnMonitorStartPart(open.back());
}

TurnMonitor::Tally::Tally() {
  turnMonitorState().tallies.push_back(this);
}

TurnMonitor::Tally::~Tally() {
  std::erase(turnMonitorState().tallies, this);
}

void TurnMonitor::Tally::count(double seconds, double cpuSeconds, const std::function<const std::string&()>& label,
                               const std::vector<TurnWait>& waits) {
  ++figures_.turns;
  if (seconds > figures_.longest) {
    figures_.longest = seconds;
    figures_.longestLabel = label();
  }
  if (cpuSeconds > figures_.longestCpu) {
    figures_.longestCpu = cpuSeconds;
    figures_.longestCpuLabel = label();
  }
  if (seconds > kLongTurn) ++figures_.overLong;
  if (seconds > kVeryLongTurn) figures_.veryLong.push_back({label(), seconds, waits});
  // Each name keeps its maximum; operator[] creates a missing name at 0 before the comparison.
  for (const auto& wait : waits) figures_.longestWaits[wait.name] = std::max(figures_.longestWaits[wait.name], wait.seconds);
}

std::string TurnMonitor::milliseconds(double seconds) {
  // Rounds half up: 0.0125 seconds gives 12.5 + 0.5, truncated to "13 ms".
  return std::to_string(static_cast<long>(seconds * 1000 + 0.5)) + " ms";
}

}  // namespace pf
