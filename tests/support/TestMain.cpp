#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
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

// A program CTest ends at its time limit dies by SIGKILL, which no handler sees, and the cases it had
// not reached went unnamed. With MARLUNE_TEST_TIME_LIMIT (seconds, a little under CTest's), the program
// ends itself at that limit, naming the case it was in and every case it never ran.
class TimeLimit : public testing::EmptyTestEventListener {
 public:
  explicit TimeLimit(double seconds) : seconds_(seconds) {}
  ~TimeLimit() override { stop(); }

 private:
  void OnTestProgramStart(const testing::UnitTest& unit) override {
    std::lock_guard lock(mutex_);
    for (int i = 0; i < unit.total_test_suite_count(); ++i) {
      const testing::TestSuite& suite = *unit.GetTestSuite(i);
      for (int j = 0; j < suite.total_test_count(); ++j) {
        const testing::TestInfo& test = *suite.GetTestInfo(j);
        if (test.should_run()) notRun_.push_back(fullName(test));
      }
    }
    watch_ = std::thread([this] { watch(); });
  }
  void OnTestStart(const testing::TestInfo& test) override {
    std::lock_guard lock(mutex_);
    running_ = fullName(test);
    std::erase(notRun_, running_);
  }
  void OnTestEnd(const testing::TestInfo&) override {
    std::lock_guard lock(mutex_);
    running_ = "no case";
  }
  void OnTestProgramEnd(const testing::UnitTest&) override { stop(); }

  static std::string fullName(const testing::TestInfo& test) {
    return std::string(test.test_suite_name()) + "." + test.name();
  }
  void watch() {
    std::unique_lock lock(mutex_);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds_);
    if (ended_.wait_until(lock, limit, [this] { return stopped_; })) return;
    std::fprintf(stderr, "\n[ time up   ] %s was running when the program's %.0f s ran out; %zu case(s) never ran\n",
                 running_.c_str(), seconds_, notRun_.size());
    for (const std::string& name : notRun_) std::fprintf(stderr, "[ not run   ] %s\n", name.c_str());
    std::fflush(nullptr);
    std::_Exit(1);
  }
  void stop() {
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    ended_.notify_all();
    if (watch_.joinable()) watch_.join();
  }

  const double seconds_;
  std::mutex mutex_;
  std::condition_variable ended_;
  bool stopped_ = false;
  std::string running_ = "no case";
  std::vector<std::string> notRun_;
  std::thread watch_;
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
  const bool deathTestChild = isDeathTestChild(argc, argv);
  std::optional<ProgramScratch> scratch;
  if (!deathTestChild) scratch.emplace();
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
  if (const char* limit = std::getenv("MARLUNE_TEST_TIME_LIMIT"); limit && !deathTestChild)
    testing::UnitTest::GetInstance()->listeners().Append(new TimeLimit(std::atof(limit)));
  return RUN_ALL_TESTS();
}
