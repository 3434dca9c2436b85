// taken_pid <pid> <log>: starts a process at exactly that pid, one a check has just reaped, which writes
// the name of every signal it is sent to the log, a line each, until SIGKILL ends it. Prints its pid.
// Exits 1 when the pid is taken again already, 77 when the system lets no process choose its pid.

#include <linux/sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

int logFile = -1;

void note(int number) {
  char line[32] = "SIG";
  std::strncat(line, sigabbrev_np(number), sizeof line - 5);
  std::strcat(line, "\n");
  [[maybe_unused]] const ssize_t written = write(logFile, line, std::strlen(line));
}

[[noreturn]] void standBy(const char* log) {
  logFile = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  const int nothing = open("/dev/null", O_RDWR);
  for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(nothing, stream);
  struct sigaction action {};
  action.sa_handler = note;
  sigemptyset(&action.sa_mask);
  for (int number = 1; number < NSIG; ++number) {
    if (number != SIGKILL && number != SIGSTOP && number != SIGCHLD) sigaction(number, &action, nullptr);
  }
  for (;;) pause();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: taken_pid <pid> <log>\n");
    return 2;
  }
  pid_t wanted = static_cast<pid_t>(std::atol(argv[1]));
  if (wanted <= 1) return 2;
  clone_args args{};
  args.exit_signal = SIGCHLD;
  args.set_tid = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&wanted));
  args.set_tid_size = 1;
  const long pid = syscall(SYS_clone3, &args, sizeof args);
  if (pid == 0) standBy(argv[2]);
  if (pid < 0) {
    std::fprintf(stderr, "taken_pid: pid %d: %s\n", wanted, std::strerror(errno));
    return errno == EPERM || errno == ENOSYS ? 77 : 1;
  }
  std::printf("%ld\n", pid);
  return 0;
}
