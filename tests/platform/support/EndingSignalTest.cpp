// A test program ended by a signal says which case was running and who sent it, and still ends by that
// signal, so CTest's verdict is unchanged.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/ChildProcess.h"
#include "tests/support/TemporaryFolder.h"

namespace {

constexpr const char* kLogSetting = "ENDING_SIGNAL_LOG";
constexpr const char* kRaiseSetting = "ENDING_SIGNAL_RAISE";

// The child's role: its stderr into the file it is given, then wait to be ended (or end itself from
// another thread, as a library raising a signal would).
TEST(EndingSignalChild, WaitsForTheSignal) {
  const char* log = std::getenv(kLogSetting);
  if (!log) GTEST_SKIP() << "run by EndingSignalTest";
  const int file = open(log, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(file, 0);
  dup2(file, STDERR_FILENO);
  if (std::getenv(kRaiseSetting)) {
    std::thread([] { raise(SIGTERM); }).join();
  }
  pf_test::ChildProcess::signalReady();
  for (int second = 0; second < 120; ++second) sleep(1);
  FAIL() << "no signal came";
}

std::string contents(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The signal ignored in this process while a child starts, as nohup starts a program: the child
// inherits it ignored.
class IgnoredWhileStarting {
 public:
  explicit IgnoredWhileStarting(int signal) : signal_(signal) {
    if (signal_ == 0) return;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(signal_, &ignore, &before_);
  }
  ~IgnoredWhileStarting() {
    if (signal_ != 0) sigaction(signal_, &before_, nullptr);
  }
  IgnoredWhileStarting(const IgnoredWhileStarting&) = delete;
  IgnoredWhileStarting& operator=(const IgnoredWhileStarting&) = delete;

 private:
  int signal_;
  struct sigaction before_ {};
};

// Faults caught: a signal from outside that leaves no word of its sender or of the case, a handler
// that swallows the signal (the program would go on) or ends the program some other way, and a
// handler put over a signal the program was started with ignored (`nohup scripts/test &` would lose
// its test program when the terminal goes).
TEST(EndingSignalTest, TheCaseAndTheSenderAreNamedAndTheSignalStillEndsTheProgram) {
  struct Row {
    const char* name;
    int signal;
    bool raisedWithin;
    std::string sender;
    // Started ignored and sent first: the child lives on to be ended by `signal`.
    int ignored = 0;
  };
  const std::string self = "from process " + std::to_string(getpid()) + " (";
  const Row rows[] = {
      {"SIGTERM from the test", SIGTERM, false, self},
      {"SIGHUP from the test", SIGHUP, false, self},
      {"SIGTERM raised by the program", SIGTERM, true, "from this program itself"},
      {"SIGHUP started ignored", SIGTERM, false, self, SIGHUP},
      {"SIGINT started ignored", SIGTERM, false, self, SIGINT},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    pf_test::TemporaryFolder folder;
    const std::string log = folder.file("stderr");
    pf_test::ChildProcess::Settings settings{{kLogSetting, log}};
    if (row.raisedWithin) settings.emplace_back(kRaiseSetting, "1");
    std::optional<IgnoredWhileStarting> ignoring(row.ignored);
    pf_test::ChildProcess child("EndingSignalChild.WaitsForTheSignal", settings);
    ignoring.reset();
    ASSERT_TRUE(child.started());
    const pid_t pid = child.pid();
    if (!row.raisedWithin) {
      ASSERT_TRUE(child.waitReady(60)) << contents(log);
      // Were the ignored one handled, its handler would run first: taken before the next is sent, or
      // with it as the lower number.
      if (row.ignored != 0) ASSERT_EQ(kill(pid, row.ignored), 0);
      ASSERT_EQ(kill(pid, row.signal), 0);
    }
    const int status = child.waitStatus();
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status << ": " << contents(log);
    EXPECT_EQ(WTERMSIG(status), row.signal);
    const std::string said = contents(log);
    EXPECT_NE(said.find("[ signal    ] EndingSignalChild.WaitsForTheSignal was running when"), std::string::npos)
        << said;
    EXPECT_NE(said.find(std::string("when SIG") + sigabbrev_np(row.signal) + " came"), std::string::npos) << said;
    EXPECT_NE(said.find(row.sender), std::string::npos) << said;
    if (row.ignored != 0)
      EXPECT_EQ(said.find(std::string("when SIG") + sigabbrev_np(row.ignored)), std::string::npos) << said;
  }
}

}  // namespace
