#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ThreadPool.h"
#include "platform/foundation/TurnMonitor.h"
#include "tests/support/CaseEnd.h"
#include "tests/support/EndingSignal.h"
#include "tests/support/TestPaths.h"

namespace {

std::vector<std::function<void()>>& caseEndHooks() {
  static std::vector<std::function<void()>> hooks;
  return hooks;
}

// Background work a test leaves in flight (a transfer, a dispatched block) holds the next test's virtual
// clock still, so that test waits for ever on a loaded machine. End what the layer knows how to end, let
// the rest stop before the next test starts, and when it does not, name the test that left it and stop
// the program: every later case would stand still and fail for that test's fault. The limit is one only
// work that never ends reaches: transfers stopping on a machine loaded many times over took past 30 s.
class WorkLeftInFlight : public testing::EmptyTestEventListener {
  void OnTestEnd(const testing::TestInfo& test) override {
    for (const auto& hook : caseEndHooks()) hook();
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (pf::RunLoop::pendingWorkCount() > 0 && std::chrono::steady_clock::now() < giveUp) {
      // Work that ended after the case's last turn holds its count in the answer it posted back; the
      // main queue runs that answer here (its owner is gone, so it only lets go).
      if (pf::RunLoop::isMainThread()) pf::RunLoop::main()->runUntil(pf::Clock::now());
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (const int left = pf::RunLoop::pendingWorkCount(); left > 0) {
      std::fprintf(stderr, "[ in flight ] %s.%s left %d piece(s) of background work running; stopping\n",
                   test.test_suite_name(), test.name(), left);
      std::fflush(nullptr);
      std::_Exit(1);
    }
  }
};

// A death test's child runs the case again in a process of its own and dies without its destructors, so
// the folders its fixture made would stay in the temporary folder. Every folder of this program and its
// children is made inside one of the program's, removed when the program ends.
class ProgramScratch {
 public:
  ProgramScratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "marlune-tests-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    path_ = pattern;
    setenv("TMPDIR", path_.c_str(), 1);
  }
  ~ProgramScratch() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ProgramScratch(const ProgramScratch&) = delete;
  ProgramScratch& operator=(const ProgramScratch&) = delete;

 private:
  std::string path_;
};

bool isDeathTestChild(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]).starts_with("--gtest_internal_run_death_test")) return true;
  return false;
}

}  // namespace

// Freed memory stays with the allocator instead of going back to the system every few seconds: each
// return was a madvise that flushed the TLB of every CPU the program ran on, and the next allocations
// faulted the same pages in again, a third of the tests' system time. What is checked stays the same;
// ASAN_OPTIONS still overrides it.
extern "C" const char* __asan_default_options() {
  return "allocator_release_to_os_interval_ms=-1";
}

bool test_support::endEveryCaseWith(std::function<void()> hook) {
  caseEndHooks().push_back(std::move(hook));
  return true;
}

int main(int argc, char** argv) {
  // Text is drawn and measured with the fonts the project installs and none other the machine has
  // (support/fonts.conf): a desktop's own fonts and aliases changed the widths the tests expect.
  setenv("FONTCONFIG_FILE", marlune_test::fontConfigFile(), 1);
  // Before gtest reads its flags away; a death test's child makes its folders in its parent's.
  std::optional<ProgramScratch> scratch;
  if (!isDeathTestChild(argc, argv)) scratch.emplace();
  testing::InitGoogleTest(&argc, argv);
  // The program's report says a display was promised (tests/support/with-display): CI then fails a case
  // that skipped for want of one (tests/support/skip-report).
  if (std::getenv("MARLUNE_TEST_DISPLAY_PROMISED")) testing::Test::RecordProperty("display_promised", "1");
  // Every test runs with the main loop's turns timed, as the tour and the benchmarks do.
  pf::TurnMonitor::setEnabled(true);
  // A block that throws on a pool thread broke a contract: stop at it rather than log it and pass.
  pf::ThreadPool::setEscapesEndProgram(true);
  testing::UnitTest::GetInstance()->listeners().Append(new WorkLeftInFlight);
  testing::UnitTest::GetInstance()->listeners().Append(test_support::nameEndingSignals());
  return RUN_ALL_TESTS();
}
