#include "platform/web/PageVariableCycles.h"

#include <algorithm>
#include <map>
#include <vector>

#include "platform/web/PageLayoutBudget.h"

namespace pf {

namespace {

using CyclesGraph = std::map<std::string, std::set<std::string>>;

bool cyclesIsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// The custom properties a value names in its var(), fallbacks' included, at any depth. Every kind
// of white space may stand between "var(" and the name. Dashes that start no var()'s name may stand
// right before one ("--var(--a)" names --a). One pass over the value: a name ends before the next
// "(", so no two names' scans overlap.
std::set<std::string> cyclesNamed(std::string_view value) {
  std::set<std::string> names;
  for (std::size_t at = 0; (at = value.find("--", at)) != std::string_view::npos;) {
    std::size_t open = at;
    while (open > 0 && cyclesIsSpace(value[open - 1])) --open;
    const bool call = open >= 4 && std::equal(value.begin() + open - 4, value.begin() + open, "var(",
                                              [](char a, char b) { return (a | 0x20) == b; });
    if (!call) {
      at += 2;
      continue;
    }
    std::size_t end = at;
    while (end < value.size() && value[end] != ',' && value[end] != ')' && value[end] != '(' &&
           !cyclesIsSpace(value[end]))
      ++end;
    std::string name(value.substr(at, end - at));
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    names.insert(std::move(name));
    at = std::max(end, at + 2);
  }
  return names;
}

const std::set<std::string>& cyclesEdges(const CyclesGraph& graph, const std::string& name) {
  static const std::set<std::string> kNone;
  const auto found = graph.find(name);
  return found == graph.end() ? kNone : found->second;
}

// One side of a search from both ends: the names found, and those whose edges are still to follow.
struct CyclesSide {
  const CyclesGraph& graph;
  std::set<std::string> found;
  std::vector<std::string> pending;

  // Follows one name's edges; true when one of them is found by the other side.
  bool step(const CyclesSide& other) {
    const std::string name = std::move(pending.back());
    pending.pop_back();
    for (const auto& next : cyclesEdges(graph, name)) {
      if (other.found.count(next)) return true;
      if (found.insert(next).second) pending.push_back(next);
    }
    return false;
  }
};

}  // namespace

void PageVariableCycles::note(PageStyleText::CustomProperties& custom, const std::string& name,
                              std::string_view value) {
  // A pass over a value the page wrote: bounded by its size.
  for (const auto& named : cyclesNamed(value)) {
    custom.names[name].insert(named);
    custom.namedBy[named].insert(name);
  }
}

std::set<std::string> PageVariableCycles::of(const PageStyleText::CustomProperties& custom) {
  // Linear in the names and what they name: bounded by the sheets' size.
  const CyclesGraph& graph = custom.names;
  // Strongly connected parts (Tarjan's, without recursion: a chain may be long): a part of more
  // than one name, or a name naming itself, is a cycle.
  struct Visit {
    std::size_t index = 0, low = 0;
    bool onStack = false;
  };
  std::map<std::string, Visit> visits;
  std::vector<std::string> stack;
  std::set<std::string> cyclic;
  std::size_t counter = 0;
  for (const auto& start : graph) {
    if (visits.count(start.first)) continue;
    struct Frame {
      const std::string* name;
      std::set<std::string>::const_iterator next, end;
    };
    std::vector<Frame> frames;
    const auto enter = [&](const std::string& name) {
      visits[name] = {counter, counter, true};
      ++counter;
      stack.push_back(name);
      const auto edges = graph.find(name);
      static const std::set<std::string> kNone;
      const auto& targets = edges == graph.end() ? kNone : edges->second;
      frames.push_back({&visits.find(name)->first, targets.begin(), targets.end()});
    };
    enter(start.first);
    while (!frames.empty()) {
      Frame& frame = frames.back();
      if (frame.next != frame.end) {
        const std::string& target = *frame.next++;
        const auto seen = visits.find(target);
        if (seen == visits.end()) {
          enter(target);
        } else if (seen->second.onStack) {
          auto& own = visits[*frame.name];
          own.low = std::min(own.low, seen->second.index);
        }
        continue;
      }
      const std::string& name = *frame.name;
      frames.pop_back();
      const Visit own = visits[name];
      if (!frames.empty()) {
        auto& parent = visits[*frames.back().name];
        parent.low = std::min(parent.low, own.low);
      }
      if (own.low != own.index) continue;
      std::vector<std::string> part;
      do {
        part.push_back(stack.back());
        stack.pop_back();
        visits[part.back()].onStack = false;
      } while (part.back() != name);
      const auto edges = graph.find(name);
      if (part.size() > 1 || (edges != graph.end() && edges->second.count(name))) cyclic.insert(part.begin(), part.end());
    }
  }
  return cyclic;
}

bool PageVariableCycles::closes(const PageStyleText::CustomProperties& custom, const std::string& name,
                                std::string_view value) {
  if (value.find("--") == std::string_view::npos) return false;
  std::set<std::string> named = cyclesNamed(value);
  if (named.empty()) return false;
  if (named.count(name)) return true;
  // From both ends at once, one name a side in turn: forward from what the value names, backward from
  // the name, until they meet (a cycle) or either side has found all it can reach (none). A chain
  // declared in either order ends at once on one side.
  CyclesSide forward{custom.names, named, {named.begin(), named.end()}};
  CyclesSide backward{custom.namedBy, {name}, {name}};
  while (!forward.pending.empty() && !backward.pending.empty()) {
    // Past the page's budget the declaration is taken as closing one: it is left out.
    if (custom.budget && !custom.budget->spend(1)) return true;
    if (forward.step(backward) || backward.step(forward)) return true;
  }
  return false;
}

}  // namespace pf
