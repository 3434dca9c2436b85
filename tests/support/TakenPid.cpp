// taken_pid <pid> <log> <owner>: starts a process at exactly that pid, one a check has just reaped, which
// writes the name of every signal it is sent to the log, a line each, until SIGKILL ends it or the owner
// (pid-taken-check) ends: then it removes the log and, once empty, the log's folder, which an owner
// killed outright (a test's time-out) leaves behind. Prints its pid. Exits 1 when the pid is taken again
// already or the owner is gone, 77 when the system lets no process choose its pid.

#include <linux/sched.h>
#include <poll.h>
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
#include <string>

namespace {

int logFile = -1;

// What follows runs in a signal handler: write and plain loops only.

void appendNumber(char* line, int number) {
  char digits[12];
  int length = 0;
  do {
    digits[length++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number > 0);
  char* end = line + std::strlen(line);
  while (length > 0) *end++ = digits[--length];
  *end = '\0';
}

// A real-time signal has no abbreviation: it is written as SIGRTMIN+n.
void note(int number, siginfo_t* info, void*) {
  // A fault of this handler itself ends the process, rather than the handler running again for ever.
  if (info->si_code > 0 && (number == SIGSEGV || number == SIGBUS || number == SIGILL || number == SIGFPE)) {
    signal(number, SIG_DFL);
    return;
  }
  char line[32] = "SIG";
  if (const char* name = sigabbrev_np(number)) {
    std::strncat(line, name, sizeof line - 5);
  } else {
    std::strcat(line, "RTMIN+");
    appendNumber(line, number - SIGRTMIN);
  }
  std::strcat(line, "\n");
  [[maybe_unused]] const ssize_t written = write(logFile, line, std::strlen(line));
}

[[noreturn]] void standBy(const char* log, int owner) {
  logFile = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  const int nothing = open("/dev/null", O_RDWR);
  for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(nothing, stream);
  struct sigaction action {};
  action.sa_sigaction = note;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  for (int number = 1; number < NSIG; ++number) {
    if (number != SIGKILL && number != SIGSTOP && number != SIGCHLD) sigaction(number, &action, nullptr);
  }
  // Readable once the owner has ended; a signal only interrupts the wait.
  pollfd ended{owner, POLLIN, 0};
  while (poll(&ended, 1, -1) < 0 && errno == EINTR) {
  }
  unlink(log);
  const std::string path(log);
  const auto slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0) rmdir(path.substr(0, slash).c_str());
  _exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: taken_pid <pid> <log> <owner>\n");
    return 2;
  }
  pid_t wanted = static_cast<pid_t>(std::atol(argv[1]));
  const auto ownerPid = static_cast<pid_t>(std::atol(argv[3]));
  if (wanted <= 1 || ownerPid <= 1) return 2;
  // Opened while the owner waits for this program, so it is that process and no later one at its pid.
  const int owner = static_cast<int>(syscall(SYS_pidfd_open, ownerPid, 0));
  if (owner < 0) {
    std::fprintf(stderr, "taken_pid: owner %d: %s\n", ownerPid, std::strerror(errno));
    return 1;
  }
  clone_args args{};
  args.exit_signal = SIGCHLD;
  args.set_tid = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&wanted));
  args.set_tid_size = 1;
  const long pid = syscall(SYS_clone3, &args, sizeof args);
  if (pid == 0) standBy(argv[2], owner);
  if (pid < 0) {
    // Not allowed here: the caller says so once.
    if (errno == EPERM || errno == ENOSYS) return 77;
    std::fprintf(stderr, "taken_pid: pid %d: %s\n", wanted, std::strerror(errno));
    return 1;
  }
  std::printf("%ld\n", pid);
  return 0;
}
