#pragma once
// A movie at an http or https address, read in byte ranges ("Range: bytes=N-") through the platform's
// network stack: the proxy the settings or their auto-configuration script name (HTTP, CONNECT tunnels,
// SOCKS 5), proxy and server credentials answering 407 and 401 challenges, the stored cookies and the
// stream's TLS checks. The movie is fetched a piece at a time, each piece a range read whole (so the
// connection is free between reads and can be kept for the next piece), pieces growing while the reads
// go on in order; a server that ignores ranges is read forward from its whole answer. A response that sends nothing for the time-out fails the read.
//
// Thread rules: reads run the calling thread's run loop in a private mode; cancel() from any thread.

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/media/MediaSource.h"
#include "platform/net/ProxyEntry.h"
#include "platform/net/Url.h"

namespace pf {

class HttpAuthentication;
class HttpReadStream;
class RunLoop;

class HttpSource : public MediaSource {
 public:
  HttpSource(Url url, double timeout);
  ~HttpSource() override;
  HttpSource(const HttpSource&) = delete;
  HttpSource& operator=(const HttpSource&) = delete;

  long long readAt(std::int64_t offset, std::uint8_t* buffer, std::size_t size) override;
  std::optional<std::int64_t> size() const override { return size_; }
  bool isStream() const override { return true; }
  void cancel() override;

 private:
  // Makes the piece hold the byte at offset (or learns that the movie ends before it).
  bool fill(std::int64_t offset);
  bool startAt(std::int64_t offset);
  bool awaitHead();
  bool readHead();
  bool skip(std::int64_t count);
  // Appends up to count bytes of the open response to the piece; false on a failure.
  bool collect(std::size_t count);
  long long readBody(std::uint8_t* buffer, std::size_t size);
  // Waits for bytes, the end or an error of the open response; false after the time-out or a cancel.
  bool await();
  void closeStream();
  std::optional<ProxyEntry> proxy();
  void fail(std::string why);

  Url url_;
  double timeout_;
  std::mutex loopMutex_;
  // The reading thread's loop, set by its first read.
  std::shared_ptr<RunLoop> loop_;
  std::shared_ptr<HttpReadStream> stream_;
  std::optional<ProxyEntry> proxy_;
  std::shared_ptr<HttpAuthentication> serverAuth_;
  std::shared_ptr<HttpAuthentication> proxyAuth_;
  int attempts_ = 0;
  int redirects_ = 0;
  // The offset of the next byte the open response gives.
  std::int64_t position_ = 0;
  // The bytes read last and the offset of the first.
  std::string piece_;
  std::int64_t pieceStart_ = 0;
  std::int64_t pieceBytes_ = 0;
  // The answer ignores ranges: it sends the whole movie.
  bool whole_ = false;
  std::optional<std::int64_t> size_;
};

}  // namespace pf
