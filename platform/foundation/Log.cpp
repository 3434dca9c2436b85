/*
 * Hands each message first to every live Capture, then, unless MARLUNE_LOG is "quiet", to the log
 * file and/or standard error behind a time-and-process prefix. Two heap singletons that are never
 * freed hold the shared state, each behind its own mutex: the capture list and the open file.
 * Captures add themselves to the list when built and take themselves out when destroyed.
 */
#include "platform/foundation/Log.h"

#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "platform/foundation/MutexLock.h"

namespace pf {
namespace {

// The live captures. Never destroyed, so a message logged during exit still finds it.
struct CaptureRegistry {
  Mutex mutex;
  std::vector<Log::Capture*> captures GUARDED_BY(mutex);
};

CaptureRegistry& captureRegistry() {
  // Leaked on purpose so that a message logged from a static destructor never meets a destroyed
  // mutex.
  static CaptureRegistry* const instance = new CaptureRegistry;
  return *instance;
}

// The log file, when one is set; written under its lock.
struct LogFile {
  Mutex mutex;
  std::FILE* file GUARDED_BY(mutex) = nullptr;
};

LogFile& logFile() {
  static LogFile* const instance = new LogFile;
  return *instance;
}

bool quiet() {
  // Read once on first use, so changing the variable afterwards has no effect.
  static const bool value = [] {
    const char* setting = std::getenv("MARLUNE_LOG");
    return setting && std::string_view(setting) == "quiet";
  }();
  return value;
}

// "2024-05-01 09:30:12.345 Marlune[812:815] "
std::string prefix() {
  timeval now{};
  gettimeofday(&now, nullptr);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  char text[96];
  std::snprintf(text, sizeof text, "%s.%03ld Marlune[%d:%d] ", stamp, static_cast<long>(now.tv_usec / 1000),
                static_cast<int>(getpid()), static_cast<int>(gettid()));
  return text;
}

}  // namespace

void Log::write(std::string_view message) {
  {
    CaptureRegistry& r = captureRegistry();
    MutexLock lock(r.mutex);
    // Each capture's own lock is taken while the registry lock is held. A Capture being destroyed
    // waits at that same registry lock before it unregisters, so add never runs on a capture that
    // is gone.
    for (Capture* capture : r.captures) capture->add(message);
  }
  // Captures still see messages when quiet, so tests work either way.
  if (quiet()) return;
  const std::string start = prefix();
  {
    LogFile& log = logFile();
    MutexLock lock(log.mutex);
    if (log.file) {
      std::fwrite(start.data(), 1, start.size(), log.file);
      std::fwrite(message.data(), 1, message.size(), log.file);
      std::fputc('\n', log.file);
      std::fflush(log.file);
      // With a file set, only warnings and errors go on to standard error too; the file lock is
      // released before that.
      if (!isWarningOrError(message)) return;
    }
  }
  // Holding the stream keeps lines from several threads apart without copying a long message.
  flockfile(stderr);
  std::fwrite(start.data(), 1, start.size(), stderr);
  std::fwrite(message.data(), 1, message.size(), stderr);
  std::fputc('\n', stderr);
  funlockfile(stderr);
}

bool Log::setFile(const std::string& path) {
  std::FILE* opened = nullptr;
  if (!path.empty()) {
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    // Opened before the lock is taken. A failed open returns without touching the current file,
    // which stays in use.
    opened = std::fopen(path.c_str(), "a");
    if (!opened) return false;
  }
  LogFile& log = logFile();
  MutexLock lock(log.mutex);
  if (log.file) std::fclose(log.file);
  log.file = opened;
  return true;
}

bool Log::isWarningOrError(std::string_view message) {
  static constexpr std::string_view kSigns[] = {"error", "fail", "warn", "exception", "refused",
                                                "错误", "失败", "异常"};
  // A body the message quotes (JSON, from its first bracket) holds what people wrote, not the app's
  // own words: a question asking why a submission 失败 is no warning.
  message = message.substr(0, message.find_first_of("{["));
  std::string lower(message);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // Plain substring search, so "Warning" (lowered to "warning") matches "warn".
  return std::any_of(std::begin(kSigns), std::end(kSigns),
                     [&](std::string_view sign) { return lower.find(sign) != std::string::npos; });
}

Log::Capture::Capture() {
  CaptureRegistry& r = captureRegistry();
  MutexLock lock(r.mutex);
  r.captures.push_back(this);
}

Log::Capture::~Capture() {
  CaptureRegistry& r = captureRegistry();
  MutexLock lock(r.mutex);
  std::erase(r.captures, this);
}

std::vector<std::string> Log::Capture::lines() const {
  MutexLock lock(mutex_);
  // A copy, taken under the lock, so the caller can read it while other threads keep logging.
  return lines_;
}

bool Log::Capture::contains(std::string_view fragment) const {
  MutexLock lock(mutex_);
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const std::string& line) { return line.find(fragment) != std::string::npos; });
}

void Log::Capture::add(std::string_view message) {
  MutexLock lock(mutex_);
  lines_.emplace_back(message);
}

}  // namespace pf
