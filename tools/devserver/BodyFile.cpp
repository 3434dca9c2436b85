/*
 * Backs BodyFile with a descriptor to a file that has no name. create opens it in the temporary
 * folder and counts it. append writes through the descriptor and adds each written byte to size_.
 * readAt reads with pread at an explicit offset. The destructor closes the descriptor and uncounts
 * it. A process-wide atomic holds the number of live files for openCount.
 */
#include "tools/devserver/BodyFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <vector>

namespace devserver {

namespace {

std::atomic<int> bodyFilesOpen{0};

// Without O_TMPFILE (some file systems) the file is made with a name and unlinked at once.
int openNamelessBodyFile(const std::string& folder) {
  const int descriptor = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  // The named fallback is used only for the errno values that mean O_TMPFILE is unsupported; any
  // other failure returns -1 to the caller.
  if (descriptor >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return descriptor;
  const std::string path = folder + "/body-XXXXXX";
  std::vector<char> name(path.begin(), path.end());
  name.push_back('\0');
  const int named = ::mkostemp(name.data(), O_CLOEXEC);
  // Unlinking at once leaves the file reachable only through the descriptor, like the O_TMPFILE
  // case.
  if (named >= 0) ::unlink(name.data());
  return named;
}

}  // namespace

std::shared_ptr<BodyFile> BodyFile::create() {
  std::error_code ignored;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(ignored);
  // A temp_directory_path failure is ignored, and an empty result falls back to "/tmp".
  const int descriptor = openNamelessBodyFile(folder.empty() ? "/tmp" : folder.string());
  if (descriptor < 0) return nullptr;
  // Counted only once a descriptor exists, so the destructor's decrement always balances it.
  ++bodyFilesOpen;
  return std::shared_ptr<BodyFile>(new BodyFile(descriptor));
}

BodyFile::~BodyFile() {
  ::close(descriptor_);
  --bodyFilesOpen;
}

bool BodyFile::append(const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t written = ::write(descriptor_, bytes, length);
    // EINTR retries the same write, and a zero-byte write counts as failure so the loop cannot
    // spin. size_ grows only by bytes that landed.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    length -= static_cast<std::size_t>(written);
    size_ += static_cast<std::uint64_t>(written);
  }
  return true;
}

long BodyFile::readAt(std::uint64_t offset, char* buffer, std::size_t length) const {
  while (true) {
    const ssize_t count = ::pread(descriptor_, buffer, length, static_cast<off_t>(offset));
    if (count < 0 && errno == EINTR) continue;
    // 0 means the offset is at or past the end of what was written.
    return static_cast<long>(count);
  }
}

int BodyFile::openCount() {
  return bodyFilesOpen.load();
}

}  // namespace devserver
