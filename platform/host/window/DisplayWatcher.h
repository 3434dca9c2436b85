#pragma once
// Waits on the display connection on a thread of its own, so the main loop sleeps until the window
// system has news: when bytes arrive it calls `readable` (on its thread; the host posts the reading to
// the main loop), then waits until the main thread says the events are read (the bytes stay readable
// until then), or for the stop.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace pf {

class DisplayWatcher {
 public:
  explicit DisplayWatcher(std::function<void()> readable);
  ~DisplayWatcher();
  DisplayWatcher(const DisplayWatcher&) = delete;
  DisplayWatcher& operator=(const DisplayWatcher&) = delete;

  // Main thread. Nothing is watched without a connection (displayFd < 0).
  void start(int displayFd);
  void stop();
  // The main thread has read the window system's events off the connection.
  void eventsRead();

 private:
  void watch(int displayFd);

  std::function<void()> readable_;
  int stopPipe_[2] = {-1, -1};
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable read_;
  bool readPending_ = false;  // under mutex_
  bool stopping_ = false;     // under mutex_
};

}  // namespace pf
