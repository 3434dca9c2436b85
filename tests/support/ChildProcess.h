#pragma once
// This test program started again to run one test only, the child's role, with settings added to its
// environment: a process of our own to kill in the middle of its work, or to wait for (a process-wide
// setting such as the desktop's folders read once). Only its pid is ever signalled.
// The child tells the parent it has reached the point to be killed at by writing one byte to
// kReadyDescriptor (signalReady, safe in any context), so the kill lands there and not after a guess.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

extern char** environ;

namespace pf_test {

class ChildProcess {
 public:
  using Settings = std::vector<std::pair<std::string, std::string>>;

  // Far above the descriptors a test program opens before a child's role starts.
  static constexpr int kReadyDescriptor = 100;

  // Runs the test named "Suite.Name" in a new process.
  ChildProcess(const std::string& test, const Settings& settings) {
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) return;
    ready_ = ready[0];
    std::vector<std::string> environment;
    // Without the parent's shard or filter settings, which could leave the child nothing to run, and
    // without the parent's value of a variable the settings name: the first of two would be read.
    const auto setHere = [&settings](std::string_view entry) {
      for (const auto& setting : settings) {
        if (entry.starts_with(setting.first + "=")) return true;
      }
      return false;
    };
    for (char** entry = environ; *entry; ++entry) {
      const std::string_view text(*entry);
      if (!text.starts_with("GTEST_") && !setHere(text)) environment.emplace_back(*entry);
    }
    for (const auto& [name, value] : settings) environment.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = "/proc/self/exe";
    std::string filter = "--gtest_filter=" + test;
    char* argv[] = {program.data(), filter.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ready[1], kReadyDescriptor);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(ready[1]);
  }
  ~ChildProcess() {
    kill9();
    if (ready_ >= 0) close(ready_);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // In the child: tells the parent it is ready to be killed.
  static void signalReady() {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(kReadyDescriptor, &byte, 1);
  }

  bool started() const { return pid_ > 0; }
  // For a signal of the test's own choosing; -1 once the child has been reaped.
  pid_t pid() const { return pid_; }
  // Reaps the child once it has ended and forgets its pid, which the system may then give another
  // process: a later kill9() must not reach that one.
  bool running() {
    if (!started()) return false;
    int status = 0;
    pid_t ended;
    do {
      ended = waitpid(pid_, &status, WNOHANG);
    } while (ended < 0 && errno == EINTR);
    if (ended == 0) return true;
    pid_ = -1;
    return false;
  }
  // Waits for the child's byte; false when the child ended first or the time ran out.
  bool waitReady(double seconds) {
    if (!started() || ready_ < 0) return false;
    pollfd readable{ready_, POLLIN, 0};
    int polled;
    do {
      polled = poll(&readable, 1, static_cast<int>(seconds * 1000));
    } while (polled < 0 && errno == EINTR);
    char byte = 0;
    return polled == 1 && read(ready_, &byte, 1) == 1;
  }
  // Waits for the child to end by itself: its exit status, or -1 when it was killed, did not start
  // or outlived the seconds (it is then killed).
  int waitExit(double seconds) {
    if (pid_ <= 0) return -1;
    int status = 0;
    for (double waited = 0; waited < seconds; waited += 0.05) {
      const pid_t ended = waitpid(pid_, &status, WNOHANG);
      if (ended == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      if (ended < 0 && errno != EINTR) break;
      usleep(50000);
    }
    kill9();
    return -1;
  }
  // Waits for the child to end however it ends, for as long as that takes: its raw wait status, -1
  // when there was no child.
  int waitStatus() {
    if (pid_ <= 0) return -1;
    int status = 0;
    pid_t ended;
    do {
      ended = waitpid(pid_, &status, 0);
    } while (ended < 0 && errno == EINTR);
    pid_ = -1;
    return ended > 0 ? status : -1;
  }
  // SIGKILL and wait; true when the child was running and died of the signal.
  bool kill9() {
    if (pid_ <= 0) return false;
    const pid_t pid = pid_;
    pid_ = -1;
    if (kill(pid, SIGKILL) != 0) return false;
    int status = 0;
    pid_t ended;
    do {
      ended = waitpid(pid, &status, 0);
    } while (ended < 0 && errno == EINTR);
    return ended == pid && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }

 private:
  pid_t pid_ = -1;
  int ready_ = -1;
};

}  // namespace pf_test
