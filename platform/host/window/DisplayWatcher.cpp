#include "platform/host/window/DisplayWatcher.h"

#include <poll.h>
#include <unistd.h>

#include "platform/foundation/MutexLock.h"

namespace pf {

DisplayWatcher::DisplayWatcher(std::function<void()> readable) : readable_(std::move(readable)) {}

DisplayWatcher::~DisplayWatcher() {
  stop();
}

void DisplayWatcher::start(int displayFd) {
  if (displayFd < 0 || pipe(stopPipe_) != 0) return;
  {
    MutexLock lock(mutex_);
    stopping_ = false;
  }
  thread_ = std::thread([this, displayFd] { watch(displayFd); });
}

void DisplayWatcher::stop() {
  if (thread_.joinable()) {
    // Said under the lock: a watcher that saw the display readable just before would otherwise wait
    // for a reading the main thread, joining, never does.
    {
      MutexLock lock(mutex_);
      stopping_ = true;
      readPending_ = false;
    }
    const char byte = 1;
    [[maybe_unused]] auto written = write(stopPipe_[1], &byte, 1);
    read_.notify_all();
    thread_.join();
  }
  for (int& fd : stopPipe_) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

void DisplayWatcher::eventsRead() {
  {
    MutexLock lock(mutex_);
    readPending_ = false;
  }
  read_.notify_all();
}

void DisplayWatcher::watch(int displayFd) {
  pollfd fds[2] = {{displayFd, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
  while (true) {
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents) return;
    if (!(fds[0].revents & POLLIN)) continue;
    MutexLock lock(mutex_);
    if (stopping_) return;
    readPending_ = true;
    readable_();
    // The data stays readable until the main thread reads it: wait for that, or for the stop.
    while (readPending_ && !stopping_) lock.wait(read_);
    if (stopping_) return;
  }
}

}  // namespace pf
