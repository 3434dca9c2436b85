#include "platform/desktop/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/foundation/FilePath.h"
#include "platform/foundation/Log.h"

namespace pf {
namespace {

long processIdIn(int fd) {
  char text[32] = {};
  const ssize_t read = ::pread(fd, text, sizeof text - 1, 0);
  if (read <= 0) return 0;
  return std::strtol(text, nullptr, 10);
}

}  // namespace

FolderLock::FolderLock(std::string folder) : path_(path::appendingPathComponent(folder, kFileName)) {}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

FolderLock::Result FolderLock::acquire(long* holder, std::string* error) {
  if (fd_ >= 0) return Result::Held;
  // Not inherited: a program the app starts (a browser) must not keep the folder locked after it.
  const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    if (error) *error = path_ + ": " + std::strerror(errno);
    return Result::Failed;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int cause = errno;
    if (holder) *holder = processIdIn(fd);
    ::close(fd);
    if (cause == EWOULDBLOCK) return Result::HeldByOther;
    if (error) *error = path_ + ": " + std::strerror(cause);
    return Result::Failed;
  }
  const std::string id = std::to_string(static_cast<long>(::getpid())) + "\n";
  // Without the id the lock holds all the same; a later launch then says only that one runs.
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, id.data(), id.size(), 0) != static_cast<ssize_t>(id.size()))
    logf("FolderLock: %@ holds no process id: %@", path_, std::string(std::strerror(errno)));
  fd_ = fd;
  return Result::Held;
}

}  // namespace pf
