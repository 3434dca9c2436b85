#pragma once
// A request body kept in a file that has no name, for the paths that take bodies too large for
// memory: the system removes it when the last holder lets it go, or when the process dies.
//
// Thread rules: written by the connection's thread, then read by its handler; reads use pread, so
// readers need no shared position.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace devserver {

class BodyFile {
 public:
  // In the system's temporary folder; null when no file can be made.
  static std::shared_ptr<BodyFile> create();
  ~BodyFile();
  BodyFile(const BodyFile&) = delete;
  BodyFile& operator=(const BodyFile&) = delete;

  bool append(const char* bytes, std::size_t length);
  std::uint64_t size() const { return size_; }
  // Up to length bytes from offset; fewer at the end, -1 on failure.
  long readAt(std::uint64_t offset, char* buffer, std::size_t length) const;

  // Files alive in the process.
  static int openCount();

 private:
  explicit BodyFile(int descriptor) : descriptor_(descriptor) {}

  int descriptor_;
  std::uint64_t size_ = 0;
};

}  // namespace devserver
