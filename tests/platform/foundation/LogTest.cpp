/*
 * Tests the process log in two ways: Log::Capture, which gathers messages in memory while it
 * lives, and the line written to standard error or to a log file. The capture tests check that
 * lines are kept without the time prefix, that nested captures both see what was logged while they
 * overlap, and that messages from several threads all arrive. The standard-error tests skip when
 * MARLUNE_LOG is quiet, then check the prefix format and how a log file splits messages between
 * itself and the terminal.
 */
#include "platform/foundation/Log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "tests/support/TemporaryFolder.h"

namespace pf {
namespace {

using testing::ElementsAre;

TEST(LogCaptureTest, KeepsMessagesWithoutPrefix) {
  Log::Capture capture;
  Log::write("first");
  logf("error opening!: %d", 14);
  EXPECT_THAT(capture.lines(), ElementsAre("first", "error opening!: 14"));
  EXPECT_TRUE(capture.contains("opening!"));
  EXPECT_FALSE(capture.contains("absent"));
}

// "before" is written before either capture exists and appears in neither; "after" comes once
// inner has gone, so only outer has it.
TEST(LogCaptureTest, SeesOnlyWhatIsLoggedWhileAlive) {
  Log::write("before");
  Log::Capture outer;
  {
    Log::Capture inner;
    Log::write("both");
    EXPECT_THAT(inner.lines(), ElementsAre("both"));
  }
  Log::write("after");
  EXPECT_THAT(outer.lines(), ElementsAre("both", "after"));
}

TEST(LogCaptureTest, CollectsFromOtherThreads) {
  constexpr int kThreads = 4;
  constexpr int kMessages = 50;
  Log::Capture capture;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kMessages; ++i) logf("thread %d message %d", t, i);
    });
  }
  for (std::thread& thread : threads) thread.join();
  // 4 threads of 50 messages each must give exactly 200 lines, none lost or merged.
  EXPECT_EQ(capture.lines().size(), static_cast<size_t>(kThreads * kMessages));
  EXPECT_TRUE(capture.contains("thread 3 message 49"));
}

TEST(LogStderrTest, PrefixesTimeAndProcess) {
  const char* setting = std::getenv("MARLUNE_LOG");
  if (setting && std::string_view(setting) == "quiet") GTEST_SKIP() << "log is quiet";
  testing::internal::CaptureStderr();
  Log::write("hello");
  std::string written = testing::internal::GetCapturedStderr();
  // A date, a time to the millisecond, the program name and two numbers in brackets, then the
  // message and one newline; regex_match needs the whole output to fit, so any second line fails.
  static const std::regex line(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} Marlune\[\d+:\d+\] hello\n)");
  EXPECT_TRUE(std::regex_match(written, line)) << written;
}

// With a file, every message goes there and standard error keeps only warnings and errors.
TEST(LogStderrTest, AFileTakesEveryMessageAndTheTerminalOnlyWarningsAndErrors) {
  const char* setting = std::getenv("MARLUNE_LOG");
  if (setting && std::string_view(setting) == "quiet") GTEST_SKIP() << "log is quiet";
  const pf_test::TemporaryFolder scratch;
  const std::string folder = scratch.path();
  const std::string path = folder + "/Logs/calls.log";
  // The Logs folder does not yet exist under the scratch folder, so success here shows setFile
  // makes it.
  ASSERT_TRUE(Log::setFile(path));
  testing::internal::CaptureStderr();
  Log::write("Received json string of response status code 200 : {}");
  Log::write("error opening!: 14");
  Log::write("下载失败");
  // What learners wrote, quoted in a body, is not the app telling of a failure.
  Log::write(R"(Received json string of response status code 200 : [{"title":"考试中途断网会失败吗？"}])");
  Log::write(R"(Post json string: {"content":"error 404 is a fail"})");
  Log::write("HTTP request to http://127.0.0.1:1/a.png failed: The request was cancelled");
  const std::string terminal = testing::internal::GetCapturedStderr();
  // Turns the file off before reading it back, so later tests do not keep writing into this
  // scratch folder.
  Log::setFile("");
  std::ifstream in(path);
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // An ordinary response stays off the terminal, while a plain error line, a failure message in
  // Chinese and a failed request reach it; failure words that appear only inside a logged response
  // or request body do not.
  EXPECT_THAT(terminal, testing::Not(testing::HasSubstr("status code 200")));
  EXPECT_THAT(terminal, testing::HasSubstr("error opening!: 14"));
  EXPECT_THAT(terminal, testing::HasSubstr("下载失败"));
  EXPECT_THAT(terminal, testing::HasSubstr("a.png failed"));
  EXPECT_THAT(terminal, testing::Not(testing::HasSubstr("断网")));
  EXPECT_THAT(terminal, testing::Not(testing::HasSubstr("Post json string")));
  for (const char* line : {"status code 200", "error opening!", "下载失败"})
    EXPECT_THAT(file, testing::HasSubstr(line));
  // /proc does not allow a new folder to be made, so setFile answers false.
  EXPECT_FALSE(Log::setFile("/proc/marlune-none/calls.log")) << "a folder that cannot be made";
}

}  // namespace
}  // namespace pf
