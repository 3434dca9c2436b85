#pragma once
// The platform log: one line per message on standard error, prefixed with the time and the process.
// A program with a window sends it to a file instead, and standard error then shows only the messages
// that tell of a warning or an error. Tests capture what is logged with Log::Capture.

#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Format.h"
#include "platform/foundation/Mutex.h"

namespace pf {

class Log {
 public:
  static void write(std::string_view message);
  // Appends every message to the file from now on (its folder is made); false, with the log left on
  // standard error, when the file cannot be opened. An empty path goes back to standard error alone.
  static bool setFile(const std::string& path);
  // Whether a message tells of a warning or an error (what standard error still shows with a file),
  // by its own words: a JSON body it quotes is not read.
  static bool isWarningOrError(std::string_view message);

  // While alive, every logged message (without prefix) is also kept here, from any thread.
  class Capture {
   public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    std::vector<std::string> lines() const EXCLUDES(mutex_);
    bool contains(std::string_view fragment) const EXCLUDES(mutex_);

   private:
    friend class Log;
    void add(std::string_view message) EXCLUDES(mutex_);
    mutable Mutex mutex_;
    std::vector<std::string> lines_ GUARDED_BY(mutex_);
  };
};

// Logs a formatted message: logf("error opening!: %d", rc).
template <typename... Args>
void logf(std::string_view fmt, const Args&... args) {
  Log::write(format(fmt, args...));
}

}  // namespace pf
