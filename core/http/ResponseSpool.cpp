/*
 * Holds a body in a file that has no name and is reached only through its descriptor. create opens
 * the file, append writes whole buffers and adds them to size_, and head reads a prefix back with
 * pread. reader and path reach the same file again through /proc/self/fd. A process-wide atomic
 * count goes up in create and down in the destructor, so openCount tells how many spools hold a
 * file.
 */
#include "core/http/ResponseSpool.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fstream>
#include <vector>

#include "core/http/HttpFileError.h"
#include "platform/foundation/Format.h"

namespace core {

namespace {

std::atomic<int> spoolsOpen{0};

// Without O_TMPFILE (some file systems) the file is made with a name and unlinked at once.
int openNamelessFile(const std::string& folder) {
  // O_TMPFILE makes an unnamed file inside the folder, which the system removes once its last
  // descriptor closes.
  const int descriptor = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  // Only the errors that mean the file system lacks O_TMPFILE fall through to the named file; any
  // other failure, such as a missing folder, is returned as is.
  if (descriptor >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return descriptor;
  std::string path = folder + "/response-XXXXXX";
  // mkostemp rewrites the XXXXXX in place, so it needs a writable buffer that ends in a zero byte.
  std::vector<char> name(path.begin(), path.end());
  name.push_back('\0');
  const int named = ::mkostemp(name.data(), O_CLOEXEC);
  // Unlinking at once leaves the file reachable only through the descriptor, as O_TMPFILE would.
  if (named >= 0) ::unlink(name.data());
  return named;
}

std::error_code spoolSystemError() {
  // Falls back to EIO when the failing call left errno at zero, so the error always carries a
  // code.
  return std::error_code(errno != 0 ? errno : EIO, std::generic_category());
}

}  // namespace

std::unique_ptr<ResponseSpool> ResponseSpool::create(const std::string& folder, pf::ErrorPtr* error) {
  // Cleared so that a value left over from an earlier call is not reported.
  errno = 0;
  const int descriptor = openNamelessFile(folder);
  if (descriptor < 0) {
    if (error)
      *error = HttpFileError::make(pf::format("Failed to make a file for a body in '%@'", folder),
                                   spoolSystemError());
    return nullptr;
  }
  ++spoolsOpen;
  return std::unique_ptr<ResponseSpool>(new ResponseSpool(descriptor));
}

ResponseSpool::~ResponseSpool() {
  ::close(descriptor_);
  --spoolsOpen;
}

bool ResponseSpool::append(const std::uint8_t* bytes, std::size_t length, pf::ErrorPtr* error) {
  while (length > 0) {
    errno = 0;
    const ssize_t written = ::write(descriptor_, bytes, length);
    if (written < 0 && errno == EINTR) continue;
    // A write of zero bytes also fails, which keeps the loop from spinning.
    if (written <= 0) {
      if (error) *error = HttpFileError::make("Failed to write a body to its file", spoolSystemError());
      return false;
    }
    // A short write moves on by what was written: 10 bytes with 6 written leaves 4 for the next
    // pass.
    bytes += written;
    length -= static_cast<std::size_t>(written);
    size_ += static_cast<std::uint64_t>(written);
  }
  return true;
}

std::string ResponseSpool::path() const {
  // Opening this path opens the file anew, so each reader starts at offset zero with its own
  // position.
  return "/proc/self/fd/" + std::to_string(descriptor_);
}

std::unique_ptr<std::istream> ResponseSpool::reader() const {
  return std::make_unique<std::ifstream>(path(), std::ios::binary);
}

std::string ResponseSpool::head(std::size_t length) const {
  // Capped at size_: head(100) on a 40-byte spool reads 40 bytes.
  std::string text(static_cast<std::size_t>(std::min<std::uint64_t>(length, size_)), '\0');
  std::size_t done = 0;
  while (done < text.size()) {
    // pread at an explicit offset leaves the position that append writes at untouched.
    const ssize_t read = ::pread(descriptor_, text.data() + done, text.size() - done, static_cast<off_t>(done));
    if (read < 0 && errno == EINTR) continue;
    // At end of file or on an error it stops early, and the string is cut to what was read.
    if (read <= 0) break;
    done += static_cast<std::size_t>(read);
  }
  text.resize(done);
  return text;
}

int ResponseSpool::openCount() {
  return spoolsOpen.load();
}

}  // namespace core
