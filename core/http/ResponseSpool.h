#pragma once
// A response body too large to keep in memory, held in a file that has no name: the system removes it
// when the spool is destroyed, and also when the process dies, so a crash leaves nothing behind.
//
// Thread rules: one owner at a time; the engine writes it on the request's thread, then hands it on.

#include <cstdint>
#include <istream>
#include <memory>
#include <string>

#include "platform/foundation/Error.h"

namespace core {

class ResponseSpool {
 public:
  // An empty spool in that folder; null with a code-8 error when no file can be made there.
  static std::unique_ptr<ResponseSpool> create(const std::string& folder, pf::ErrorPtr* error);
  ~ResponseSpool();
  ResponseSpool(const ResponseSpool&) = delete;
  ResponseSpool& operator=(const ResponseSpool&) = delete;

  // false with a code-8 error when the bytes cannot be written.
  bool append(const std::uint8_t* bytes, std::size_t length, pf::ErrorPtr* error);
  std::uint64_t size() const { return size_; }
  // Reads the body from its start, on a file position of its own.
  std::unique_ptr<std::istream> reader() const;
  // At most the first `length` bytes.
  std::string head(std::size_t length) const;

  // Spools alive in the process: each holds a file open.
  static int openCount();

 private:
  explicit ResponseSpool(int descriptor) : descriptor_(descriptor) {}
  std::string procPath() const;

  int descriptor_;
  std::uint64_t size_ = 0;
};

}  // namespace core
