/*
 * Wraps a file or data stream so that each read first runs the owning request's throttling and is
 * capped to the allowed upload length. After the read, the bytes read are added to the shared
 * bandwidth count.
 */
#include "core/http/ThrottledInputStream.h"

#include <mutex>

#include "core/http/HttpRequest.h"
#include "platform/net/DataInputStream.h"
#include "platform/net/FileInputStream.h"

namespace core {

namespace {

// One throttling step at a time across all bodies being sent.
std::mutex& readGuard() {
  static std::mutex guard;
  return guard;
}

}  // namespace

std::shared_ptr<ThrottledInputStream> ThrottledInputStream::inputStreamWithFileAtPath(
    const std::string& path, const std::shared_ptr<HttpRequest>& request) {
  // The request is kept as a weak pointer, so a body stream does not keep its request alive.
  return std::make_shared<ThrottledInputStream>(std::make_shared<pf::FileInputStream>(path), request);
}

std::shared_ptr<ThrottledInputStream> ThrottledInputStream::inputStreamWithData(
    const pf::Data& data, const std::shared_ptr<HttpRequest>& request) {
  return std::make_shared<ThrottledInputStream>(std::make_shared<pf::DataInputStream>(data), request);
}

ThrottledInputStream::ThrottledInputStream(std::shared_ptr<pf::InputStream> stream,
                                           std::weak_ptr<HttpRequest> request)
    : stream_(std::move(stream)), request_(std::move(request)) {}

long long ThrottledInputStream::read(std::uint8_t* buffer, std::size_t maxLength) {
  {
    std::lock_guard lock(readGuard());
    if (HttpRequest::isBandwidthThrottled()) {
      // When the request is already gone, the throttling step is skipped but the read is still
      // capped.
      if (const std::shared_ptr<HttpRequest> request = request_.lock()) request->performThrottling();
      const unsigned long allowed = HttpRequest::maxUploadReadLength();
      // With an allowance of zero, one byte still passes, so a read never asks for zero bytes. For
      // example, maxLength 4096 with 1000 allowed reads 1000.
      if (maxLength >= allowed) maxLength = allowed == 0 ? 1 : allowed;
    }
  }
  // The read itself runs outside the lock, so only the throttling step is serialised.
  const long long count = stream_->read(buffer, maxLength);
  // End of stream or an error gives a count of zero or less, which adds nothing to the meter.
  if (count > 0) HttpRequest::incrementBandwidthUsedInLastSecond(static_cast<unsigned long>(count));
  return count;
}

}  // namespace core
