/*
 * Collects a request body in memory. Once the body passes memoryBytes_, it moves into a
 * ResponseSpool file, where later pieces go directly. The first failure stays in error_, and every
 * append after it returns false.
 */
#include "core/open/RequestBody.h"

#include <algorithm>

namespace core {

RequestBody::RequestBody(pf::Data data) : data_(std::move(data)), peakBytesInMemory_(data_.size()) {}

RequestBody::RequestBody(std::uint64_t memoryBytes, std::string folder)
    : memoryBytes_(memoryBytes), folder_(std::move(folder)) {}

bool RequestBody::append(std::string_view piece) {
  if (error_) return false;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(piece.data());
  if (file_) return file_->append(bytes, piece.size(), &error_);
  data_.insert(data_.end(), bytes, bytes + piece.size());
  peakBytesInMemory_ = std::max(peakBytesInMemory_, data_.size());
  // With memoryBytes 100, a body that reaches 120 bytes moves to the file, and the recorded peak
  // is 120.
  return data_.size() <= memoryBytes_ || moveIntoFile();
}

bool RequestBody::moveIntoFile() {
  file_ = ResponseSpool::create(folder_, &error_);
  if (!file_ || !file_->append(data_.data(), data_.size(), &error_)) {
    file_.reset();
    return false;
  }
  data_ = pf::Data{};
  return true;
}

}  // namespace core
