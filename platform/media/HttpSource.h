#pragma once
// A movie at an http or https address, read in byte ranges ("Range: bytes=N-M") through the platform's
// network stack: the proxy the settings or their auto-configuration script name (HTTP, CONNECT tunnels,
// SOCKS 5), proxy and server credentials answering 407 and 401 challenges, the stored cookies and the
// stream's TLS checks. The movie is asked for a piece at a time, pieces growing while the reads go on in
// order, each read whole into the source's memory. A piece answered in full leaves its connection kept
// for the next one (a new connection when the server closes it or does not keep it). A pending seek
// cuts the piece under way short once it holds the byte asked for, and a read away from it abandons the
// rest with its connection. A server that ignores ranges is read forward from its whole answer. A
// response that sends nothing for the time-out fails the read.
//
// Thread rules: reads run the calling thread's run loop in a private mode; cancel() and setSeekPending()
// from any thread.

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Mutex.h"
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
  void cancel() override EXCLUDES(loopMutex_);
  void setSeekPending(bool pending) override EXCLUDES(loopMutex_);

 private:
  bool inPiece(std::int64_t offset) const;
  // Makes the piece hold the byte at offset (or learns that the movie ends before it).
  bool reach(std::int64_t offset);
  // Whether the open answer comes to the offset soon enough to read on rather than ask again.
  bool answerReaches(std::int64_t offset) const;
  bool startAt(std::int64_t offset);
  // Sends the request for the piece at offset on a new stream; the old stream closes once the new one
  // has taken the connection it kept.
  bool send(std::int64_t offset);
  bool awaitHead();
  bool readHead(std::int64_t asked);
  bool skip(std::int64_t count);
  // Appends the open answer to the piece up to its end, or up to the byte at offset when a seek comes.
  bool collect(std::int64_t offset);
  // Bytes of the open response: their count, 0 at its end (or, yielding, when a seek is pending), -1 on
  // a failure.
  long long readBody(std::uint8_t* buffer, std::size_t size, bool yieldsToSeek);
  // Waits for bytes, the end or an error of the open response (or, yielding, a seek); false after the
  // time-out or a cancel.
  bool await(bool yieldsToSeek);
  void wakeReader() EXCLUDES(loopMutex_);
  // The reading thread's loop, taken by its first request.
  std::shared_ptr<RunLoop> readerLoop() EXCLUDES(loopMutex_);
  void closeStream();
  std::optional<ProxyEntry> proxy();
  void fail(std::string why);

  Url url_;
  double timeout_;
  // Names this source's kept connection, which no other stream takes.
  const int streamId_;
  Mutex loopMutex_;
  // Other threads wake the reading thread's loop to have it see a cancel or a seek.
  std::shared_ptr<RunLoop> loop_ GUARDED_BY(loopMutex_);
  std::shared_ptr<HttpReadStream> stream_;
  std::optional<ProxyEntry> proxy_;
  std::shared_ptr<HttpAuthentication> serverAuth_;
  std::shared_ptr<HttpAuthentication> proxyAuth_;
  int attempts_ = 0;
  int redirects_ = 0;
  // The offset of the next byte the open response gives, and where its answer ends when known.
  std::int64_t position_ = 0;
  std::optional<std::int64_t> answerEnd_;
  // The bytes of the piece read so far and the offset of the first; where the piece ends, and its
  // length as asked (0 before the first).
  std::string piece_;
  std::int64_t pieceStart_ = 0;
  std::int64_t pieceEnd_ = 0;
  std::int64_t pieceBytes_ = 0;
  // The answer ignores ranges: it sends the whole movie.
  bool whole_ = false;
  std::optional<std::int64_t> size_;
};

}  // namespace pf
