#include "tests/support/EndingSignal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace test_support {

namespace {

// Written by the main thread between cases, read only by the handler.
char runningCase[512] = "no case";

class RunningCase : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo& test) override {
    char name[sizeof runningCase];
    std::snprintf(name, sizeof name, "%s.%s", test.test_suite_name(), test.name());
    std::memcpy(runningCase, name, sizeof name);
  }
};

// What follows runs in a signal handler: write, open, read and plain loops only.

void put(const char* text) {
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, text, std::strlen(text));
}

void putNumber(long number) {
  char digits[24];
  int at = sizeof digits - 1;
  digits[at] = '\0';
  do {
    digits[--at] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number > 0 && at > 0);
  put(digits + at);
}

// The sender's command line, its arguments joined by spaces; "gone" when it has already ended.
void putCommandLine(pid_t pid) {
  char path[40] = "/proc/";
  char digits[24];
  int length = 0;
  for (long rest = pid; rest > 0 && length < 23; rest /= 10) digits[length++] = static_cast<char>('0' + rest % 10);
  char* end = path + std::strlen(path);
  while (length > 0) *end++ = digits[--length];
  std::strcpy(end, "/cmdline");
  const int file = open(path, O_RDONLY | O_CLOEXEC);
  char line[300];
  const ssize_t got = file < 0 ? -1 : read(file, line, sizeof line - 1);
  if (file >= 0) close(file);
  if (got <= 0) {
    put("gone");
    return;
  }
  for (ssize_t i = 0; i < got; ++i) {
    if (line[i] == '\0') line[i] = ' ';
  }
  line[got] = '\0';
  put(line);
}

void onEndingSignal(int number, siginfo_t* info, void*) {
  put("\n[ signal    ] ");
  put(runningCase);
  put(" was running when SIG");
  put(sigabbrev_np(number));
  put(" came ");
  if (info->si_code > 0) {
    put("from the kernel");
  } else if (info->si_pid == getpid()) {
    put("from this program itself");
  } else {
    put("from process ");
    putNumber(info->si_pid);
    put(" (");
    putCommandLine(info->si_pid);
    put(")");
  }
  put("\n");
  // The handler was reset on entry: the signal, pending until we return, ends the program as it would have.
  raise(number);
}

}  // namespace

testing::TestEventListener* nameEndingSignals() {
  struct sigaction action {};
  action.sa_sigaction = onEndingSignal;
  action.sa_flags = SA_SIGINFO | SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (const int number : {SIGTERM, SIGHUP, SIGINT}) {
    // A signal the program was started with ignored (nohup, a background run) stays ignored.
    struct sigaction inherited {};
    if (sigaction(number, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN) continue;
    sigaction(number, &action, nullptr);
  }
  return new RunningCase;
}

}  // namespace test_support
