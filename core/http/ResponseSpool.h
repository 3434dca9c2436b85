#pragma once
// A body too large to keep in memory, held in a file that has no name: the system removes it when the
// spool is destroyed, and also when the process dies, so a crash leaves nothing behind. The engine
// spools answers so; a remote call writes a large request body so and the engine sends it from there.
//
// Thread rules: one owner at a time; its writer fills it on one thread, then hands it on.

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
  // A path that opens the file while the spool lives (the engine sends a request body from a path).
  std::string path() const;

  // Spools alive in the process: each holds a file open.
  static int openCount();

 private:
  explicit ResponseSpool(int descriptor) : descriptor_(descriptor) {}

  int descriptor_;
  std::uint64_t size_ = 0;
};

}  // namespace core
