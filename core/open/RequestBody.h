#pragma once
// A remote call's body as it is written: in memory, and for a call that writes it in pieces, on into
// a file without a name once it passes a limit, so a body of hundreds of megabytes (a sync of every
// record held) is never held whole. The engine sends the file's bytes with their length.
//
// Thread rules: one owner at a time, on the calling thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/http/ResponseSpool.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace core {

class RequestBody {
 public:
  // A body written whole in memory; not explicit, so the bytes of a body stand for it.
  RequestBody(pf::Data data);
  // An empty body that goes on into a file in folder past memoryBytes.
  RequestBody(std::uint64_t memoryBytes, std::string folder);

  // false with error() set when the file could not be made or written; later pieces are dropped.
  bool append(std::string_view piece);

  const pf::Data& data() const { return data_; }
  pf::Data takeData() { return std::move(data_); }
  // Set once the body went on into a file: the whole body is there, data() is empty.
  const std::shared_ptr<ResponseSpool>& file() const { return file_; }
  std::uint64_t size() const { return file_ ? file_->size() : data_.size(); }
  // The most bytes of the body held in memory at once while it was written.
  std::size_t peakBytesInMemory() const { return peakBytesInMemory_; }
  const pf::ErrorPtr& error() const { return error_; }

 private:
  bool moveIntoFile();

  std::uint64_t memoryBytes_ = UINT64_MAX;
  std::string folder_;
  pf::Data data_;
  std::shared_ptr<ResponseSpool> file_;
  std::size_t peakBytesInMemory_ = 0;
  pf::ErrorPtr error_;
};

}  // namespace core
