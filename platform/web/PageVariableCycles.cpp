#include "platform/web/PageVariableCycles.h"

#include <algorithm>
#include <map>
#include <vector>

namespace pf {

namespace {

using CyclesGraph = std::map<std::string, std::set<std::string>>;

// The custom properties a value names in its var(), fallbacks' included.
std::set<std::string> cyclesNamed(std::string_view value) {
  std::set<std::string> names;
  for (std::size_t at = 0; (at = value.find("--", at)) != std::string_view::npos;) {
    std::size_t open = at;
    while (open > 0 && (value[open - 1] == ' ' || value[open - 1] == '\t' || value[open - 1] == '\n')) --open;
    const bool call = open >= 4 && std::equal(value.begin() + open - 4, value.begin() + open, "var(",
                                              [](char a, char b) { return (a | 0x20) == b; });
    std::size_t end = at;
    while (end < value.size() && value[end] != ',' && value[end] != ')' && value[end] != ' ' &&
           value[end] != '\t' && value[end] != '\n')
      ++end;
    if (call) {
      std::string name(value.substr(at, end - at));
      std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
      names.insert(std::move(name));
    }
    at = std::max(end, at + 2);
  }
  return names;
}

CyclesGraph cyclesGraph(const PageStyleText::CustomProperties& custom) {
  CyclesGraph graph;
  for (const auto& [name, values] : custom.values)
    for (const auto& value : values) graph[name].merge(cyclesNamed(value));
  for (const auto& [name, value] : custom.fallbacks) graph[name].merge(cyclesNamed(value));
  return graph;
}

// Whether `to` is reached from any of `from` along the graph.
bool cyclesReaches(const CyclesGraph& graph, std::set<std::string> from, const std::string& to) {
  std::vector<std::string> pending(from.begin(), from.end());
  std::set<std::string> seen = std::move(from);
  while (!pending.empty()) {
    const std::string name = std::move(pending.back());
    pending.pop_back();
    if (name == to) return true;
    const auto edges = graph.find(name);
    if (edges == graph.end()) continue;
    for (const auto& next : edges->second)
      if (seen.insert(next).second) pending.push_back(next);
  }
  return false;
}

}  // namespace

std::set<std::string> PageVariableCycles::of(const PageStyleText::CustomProperties& custom) {
  const CyclesGraph graph = cyclesGraph(custom);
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
  return !named.empty() && cyclesReaches(cyclesGraph(custom), std::move(named), name);
}

}  // namespace pf
