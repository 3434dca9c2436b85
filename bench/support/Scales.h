#pragma once
// The data sizes a benchmark runs at, as multiples of the demo's: only the demo's own (1) unless
// MARLUNE_BENCH_SCALES lists others ("1,10,100"; scripts/bench --scale sets it), so a plain run stays
// quick. The growth line compares a size's time with the demo size's: at 100 times the work the goal is
// at most 110 times the time.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace bench {

inline std::vector<int> scales() {
  std::vector<int> listed;
  if (const char* text = std::getenv("MARLUNE_BENCH_SCALES")) {
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
      const int scale = std::atoi(item.c_str());
      if (scale > 0) listed.push_back(scale);
    }
  }
  if (listed.empty()) listed.push_back(1);
  return listed;
}

// The largest listed scale, at most cap: for a benchmark that runs one size only.
inline int largestScale(int cap) {
  int largest = 1;
  for (const int scale : scales()) largest = std::max(largest, std::min(scale, cap));
  return largest;
}

// "course sync: 50,000 courses ..., all new  x100 the work  raw growth 97.0  growth 93.1": our time at
// the scale over ours at the demo's size, and the same of the raw side.
inline void printGrowthLine(const std::string& benchmark, const std::string& figure, int scale,
                            double milliseconds, double baseMilliseconds, double rawMilliseconds,
                            double rawBaseMilliseconds) {
  std::printf("%s: %s  x%d the work  raw growth %.1f  growth %.1f\n", benchmark.c_str(), figure.c_str(), scale,
              rawMilliseconds / rawBaseMilliseconds, milliseconds / baseMilliseconds);
  std::fflush(stdout);
}

// 25000 -> "25,000".
inline std::string withCommas(long number) {
  std::string digits = std::to_string(number);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
  return digits;
}

}  // namespace bench
