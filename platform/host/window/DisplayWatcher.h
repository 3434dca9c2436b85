#pragma once
// Waits on the display connection on a thread of its own, so the main loop sleeps until the window
// system has news: when bytes arrive it calls `readable` (on its thread; the host posts the reading to
// the main loop), then waits until the main thread says the events are read (the bytes stay readable
// until then), or for the stop.

#include <condition_variable>
#include <functional>
#include <thread>

#include "platform/foundation/Mutex.h"

namespace pf {

class DisplayWatcher {
 public:
  explicit DisplayWatcher(std::function<void()> readable);
  ~DisplayWatcher();
  DisplayWatcher(const DisplayWatcher&) = delete;
  DisplayWatcher& operator=(const DisplayWatcher&) = delete;

  // Main thread. Nothing is watched without a connection (displayFd < 0).
  void start(int displayFd) EXCLUDES(mutex_);
  void stop() EXCLUDES(mutex_);
  // The main thread has read the window system's events off the connection.
  void eventsRead() EXCLUDES(mutex_);

 private:
  void watch(int displayFd) EXCLUDES(mutex_);

  std::function<void()> readable_;
  int stopPipe_[2] = {-1, -1};
  std::thread thread_;
  Mutex mutex_;
  std::condition_variable read_;
  bool readPending_ GUARDED_BY(mutex_) = false;
  bool stopping_ GUARDED_BY(mutex_) = false;
};

}  // namespace pf
