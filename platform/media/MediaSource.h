#pragma once
// The bytes of a movie, read at any offset: a local file, or an http/https address read in byte ranges
// through the platform's own network stack. The demuxer pulls from it on the decoding thread; reads
// block that thread. cancel() may come from any thread and makes every read after it fail at once.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace pf {

class MediaSource {
 public:
  virtual ~MediaSource() = default;

  // A source for a file path, a "file://" URL or an http/https URL; nullptr for another address.
  // timeout: seconds a stream may go without a byte before a read fails.
  static std::unique_ptr<MediaSource> forUrl(const std::string& url, double timeout);

  // Up to size bytes at offset: their count, 0 at the end, -1 on failure (error() says why).
  virtual long long readAt(std::int64_t offset, std::uint8_t* buffer, std::size_t size) = 0;
  // The length in bytes once known (after the first read of a stream).
  virtual std::optional<std::int64_t> size() const = 0;
  virtual bool isStream() const = 0;
  virtual void cancel() { cancelled_ = true; }
  // From any thread: while a seek is pending, a read under way may return as soon as it has a byte
  // rather than wait for the rest of what it fetches.
  virtual void setSeekPending(bool pending) { seekPending_ = pending; }
  bool isSeekPending() const { return seekPending_; }
  bool isCancelled() const { return cancelled_; }
  const std::string& error() const { return error_; }

 protected:
  std::string error_;
  std::atomic<bool> cancelled_{false};
  std::atomic<bool> seekPending_{false};
};

}  // namespace pf
