/*
 * Opens the path read-only once, keeps its size only when it is a regular file, and answers each
 * readAt with pread at the given offset, so reads share no file position.
 */
#include "platform/media/FileSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pf {

FileSource::FileSource(std::string path) : path_(std::move(path)) {
  fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (fd_ < 0) {
    error_ = "cannot open " + path_ + ": " + std::strerror(errno);
  } else if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
    // A directory, pipe or other non-regular file is refused and its descriptor closed; fd_ stays
    // -1, so every readAt returns -1.
    error_ = path_ + " is not a file";
    ::close(fd_);
    fd_ = -1;
  } else {
    size_ = info.st_size;
  }
}

FileSource::~FileSource() {
  if (fd_ >= 0) ::close(fd_);
}

long long FileSource::readAt(std::int64_t offset, std::uint8_t* buffer, std::size_t size) {
  if (fd_ < 0 || isCancelled()) return -1;
  for (;;) {
    const ssize_t count = ::pread(fd_, buffer, size, offset);
    if (count >= 0) return count;
    // A read interrupted by a signal is retried; other errors are kept in error_.
    if (errno == EINTR) continue;
    error_ = "cannot read " + path_ + ": " + std::strerror(errno);
    return -1;
  }
}

}  // namespace pf
