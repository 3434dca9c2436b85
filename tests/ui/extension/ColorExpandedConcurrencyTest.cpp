// Colour names looked up from several threads at once.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tests/ui/extension/RgbaChecks.h"
#include "ui/extension/ColorExpanded.h"

namespace ui {

namespace {

using color_expanded_test::expectRgba;
using color_expanded_test::fromHex;

// Four threads each look up the six names 200 times. Every lookup whose presence disagrees with
// the expectation adds to one shared atomic counter, so a single count covers all threads and all
// rounds.
TEST(ColorExpanded, ConcurrencyNameLookupsFromManyThreadsAgree) {
  const std::vector<std::string> names = {"teal", "tomato", "notacolourhere", "wheat", "Teal", "indigo"};
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&names, &wrong] {
      for (int round = 0; round < 200; ++round) {
        for (const auto& name : names) {
          const auto color = ColorExpanded::colorWithName(name);
          // "Teal" is expected to miss while "teal" hits, so lookups here tell case apart;
          // "notacolourhere" has no entry at all.
          const bool known = name != "notacolourhere" && name != "Teal";
          if (color.has_value() != known) ++wrong;
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong, 0);
  // Once the threads have joined, "tomato" must still give 0xff6347, so the misses looked up
  // concurrently left the hits intact.
  expectRgba(ColorExpanded::colorWithName("tomato"), fromHex(0xff6347), "tomato");
}

}  // namespace

}  // namespace ui
