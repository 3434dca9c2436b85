#pragma once
// An X server of the test's own (Xvfb on a display number it picks), ended when the test says: a
// display to let die under a program.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

extern char** environ;

namespace pf_test {

class PrivateDisplay {
 public:
  PrivateDisplay() {
    int number[2];
    if (pipe(number) != 0) return;
    const std::string fd = std::to_string(number[1]);
    char program[] = "Xvfb";
    // -noreset: a connection made as the last one leaves is not dropped by a reset.
    std::string displayfd = "-displayfd", noTcp = "-nolisten", tcp = "tcp", screen = "-screen", first = "0",
                size = "1024x1200x24", noReset = "-noreset";
    char* argv[] = {program,      displayfd.data(), const_cast<char*>(fd.c_str()),
                    noTcp.data(), tcp.data(),       screen.data(),
                    first.data(), size.data(),      noReset.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, number[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid_, program, &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(number[1]);
    // The server writes its number once it listens; nothing when it failed to start.
    char digits[16] = {};
    ssize_t got = 0, total = 0;
    while (pid_ > 0 && total < 15 && (got = read(number[0], digits + total, 15 - total)) > 0) {
      total += got;
      if (digits[total - 1] == '\n') break;
    }
    close(number[0]);
    if (total > 0) name_ = ":" + std::string(digits, static_cast<size_t>(total - 1));
  }
  ~PrivateDisplay() { end(); }
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;

  // Empty when the server did not start.
  const std::string& name() const { return name_; }
  void end() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

}  // namespace pf_test
