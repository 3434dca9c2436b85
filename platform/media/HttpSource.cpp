/*
 * Serves a MediaSource's positioned reads from an HTTP URL by asking for byte ranges and keeping
 * the stretch last received in piece_. A read outside that stretch either reads on through the
 * open answer, discarding the bytes between, or sends a new ranged GET through the proxy the
 * settings name, with cookies and any server or proxy credentials. Answers of 206, 200 and 416 set
 * where the bytes start and end and what the movie's size is, while 401, 407 and redirects ask
 * again within counts. Every wait runs the reading thread's run loop, which cancel and a pending
 * seek wake.
 */
#include "platform/media/HttpSource.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>
#include <string_view>

#include "platform/foundation/MutexLock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpAuthentication.h"
#include "platform/net/HttpCookie.h"
#include "platform/net/HttpCookieStorage.h"
#include "platform/net/HttpMessage.h"
#include "platform/net/HttpReadStream.h"
#include "platform/net/PacScript.h"
#include "platform/net/ProxySettings.h"
#include "platform/net/UrlContents.h"
#include "platform/net/UrlCredentialStorage.h"
#include "platform/net/UrlProtectionSpace.h"

namespace pf {

namespace {

// Each stream is scheduled in this mode, and the loop is run in the same mode while waiting for
// it.
constexpr char kMediaSourceMode[] = "MediaSourceMode";
// A read this far ahead of a whole answer reads on rather than asking again.
constexpr std::int64_t kSkipAhead = 256 * 1024;
// Bytes asked for at a time: a small piece first, so the first picture comes soon, doubling while the
// reads go on in order.
constexpr std::int64_t kFirstPieceBytes = 64 * 1024;
// Reads that go on in order get pieces of 64 KiB, 128, 256 and 512 KiB, then stay at 1 MiB.
constexpr std::int64_t kLargestPieceBytes = 1024 * 1024;
// The counter is raised before the check, so at most three requests follow the first answer of 401
// or 407.
constexpr int kMaxAttempts = 4;
// Redirects followed from one new request in reach(); a sixth fails.
constexpr int kMaxRedirects = 5;

// Only a whole, non-negative decimal is taken: "12a", "-1", "*" and an empty text all give
// nullopt.
std::optional<std::int64_t> parseOffset(std::string_view text) {
  std::int64_t value = 0;
  const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || problem != std::errc() || end != text.data() + text.size() || value < 0)
    return std::nullopt;
  return value;
}

// "bytes 0-99/1234": the first and last byte sent and the total (nullopt for "*"); each nullopt when
// unreadable.
struct ContentRange {
  std::optional<std::int64_t> first;
  std::optional<std::int64_t> last;
  std::optional<std::int64_t> total;
};

ContentRange contentRangeOf(const HttpMessage& head) {
  const auto value = head.headerField("Content-Range");
  if (!value) return {};
  const std::string_view text(*value);
  const auto space = text.find(' ');
  const auto dash = text.find('-');
  const auto slash = text.rfind('/');
  if (space == std::string_view::npos || slash == std::string_view::npos) return {};
  ContentRange range;
  range.total = parseOffset(text.substr(slash + 1));
  if (dash == std::string_view::npos || dash > slash) return range;
  range.first = parseOffset(text.substr(space + 1, dash - space - 1));
  range.last = parseOffset(text.substr(dash + 1, slash - dash - 1));
  if (!range.first || !range.last || *range.last < *range.first) range.first = range.last = std::nullopt;
  return range;
}

std::optional<std::int64_t> contentLengthOf(const HttpMessage& head) {
  const auto value = head.headerField("Content-Length");
  std::int64_t length = 0;
  if (!value) return std::nullopt;
  const auto [end, problem] = std::from_chars(value->data(), value->data() + value->size(), length);
  if (problem != std::errc() || end != value->data() + value->size() || length < 0) return std::nullopt;
  return length;
}

HttpAuthChallenge::Fields challengeFields(const HttpMessage& head) {
  HttpAuthChallenge::Fields fields;
  for (const auto& field : head.headerFields()) fields.emplace_back(field.name, field.value);
  return fields;
}

// A user and password written in the URL win; otherwise the shared storage is asked for the host's
// default credential, first under the default method, then under the challenge's own (Basic,
// Digest, and any other scheme as NTLM).
std::optional<HttpAuthentication::Credentials> serverCredentials(const Url& url, const HttpAuthentication& auth) {
  if (auto user = url.user()) return HttpAuthentication::Credentials{*user, url.password().value_or(""), ""};
  const auto storage = UrlCredentialStorage::shared();
  for (const char* method : {UrlProtectionSpace::kMethodDefault, auth.method() == HttpAuthentication::kBasic
                                                                     ? UrlProtectionSpace::kMethodHttpBasic
                                                                 : auth.method() == HttpAuthentication::kDigest
                                                                     ? UrlProtectionSpace::kMethodHttpDigest
                                                                     : UrlProtectionSpace::kMethodNtlm}) {
    const auto space = UrlProtectionSpace::server(url.host(), url.portOrDefault(), url.scheme(), auth.realm(), method);
    if (auto credential = storage->defaultCredential(space))
      return HttpAuthentication::Credentials{credential->user(), credential->password(), credential->accountDomain()};
  }
  return std::nullopt;
}

// Stream ids of the sources' own, below the ones requests number their connections with (from 1) and
// the -1 of streams without an id, so no other stream takes a source's kept connection.
int nextStreamId() {
  // Starts at -1 and is decremented before use, so sources get -2, -3 and so on, distinct even
  // when made on several threads.
  static std::atomic<int> last{-1};
  return --last;
}

void endStream(const std::shared_ptr<HttpReadStream>& stream) {
  if (!stream) return;
  // The client is dropped before the stream is closed and taken off its run loop.
  stream->setClient(0, nullptr);
  stream->close();
  stream->unschedule();
}

}  // namespace

HttpSource::HttpSource(Url url, double timeout)
    : url_(std::move(url)), timeout_(timeout), streamId_(nextStreamId()) {}

HttpSource::~HttpSource() { closeStream(); }

void HttpSource::cancel() {
  MediaSource::cancel();
  wakeReader();
}

void HttpSource::setSeekPending(bool pending) {
  MediaSource::setSeekPending(pending);
  // Only setting a seek wakes the reader; clearing one needs no recheck.
  if (pending) wakeReader();
}

void HttpSource::wakeReader() {
  // The reading thread's loop, once it read: woken, it sees the cancel or the seek.
  MutexLock lock(loopMutex_);
  if (loop_) loop_->wake();
}

// The first call, made on the reading thread, fixes loop_ as that thread's run loop; later calls
// from any thread return the same loop.
std::shared_ptr<RunLoop> HttpSource::readerLoop() {
  MutexLock lock(loopMutex_);
  if (!loop_) loop_ = RunLoop::current();
  return loop_;
}

// Bytes come only from piece_: a read returns fewer bytes than asked when the piece ends first.
long long HttpSource::readAt(std::int64_t offset, std::uint8_t* buffer, std::size_t size) {
  if (isCancelled()) return -1;
  if (!inPiece(offset)) {
    // With the size known, an offset at or past it is the end and sends no request.
    if (size_ && offset >= *size_) return 0;
    if (!reach(offset)) return -1;
    if (!inPiece(offset)) return 0;  // the movie ends before the offset
  }
  const auto from = static_cast<std::size_t>(offset - pieceStart_);
  const std::size_t count = std::min(size, piece_.size() - from);
  std::memcpy(buffer, piece_.data() + from, count);
  return static_cast<long long>(count);
}

bool HttpSource::inPiece(std::int64_t offset) const {
  return offset >= pieceStart_ && offset < pieceStart_ + static_cast<std::int64_t>(piece_.size());
}

bool HttpSource::answerReaches(std::int64_t offset) const {
  // Example: position_ 1,000,000 and an offset of 1,200,000 read on, discarding 200,000 bytes; an
  // offset of 1,300,000 is over 256 KiB ahead and sends a new request, as does any offset behind
  // position_.
  if (!stream_ || offset < position_ || offset - position_ > kSkipAhead) return false;
  return !answerEnd_ || offset < *answerEnd_;
}

bool HttpSource::reach(std::int64_t offset) {
  const bool readOn = answerReaches(offset);
  // A new piece starts when the answer cannot be read on or the offset lies past the current
  // piece's end; otherwise the offset lies in the piece still being filled and collect reads
  // further into it.
  if (!readOn || offset >= pieceEnd_) {
    // Example: after a piece of 64 KiB at byte 0, a read at 65536 equals pieceEnd_ and gets 128
    // KiB; a read anywhere else falls back to 64 KiB.
    const bool inOrder = pieceBytes_ > 0 && offset == pieceEnd_;
    pieceBytes_ = inOrder ? std::min(pieceBytes_ * 2, kLargestPieceBytes) : kFirstPieceBytes;
    if (!readOn) {
      // The tries at authentication and the redirects are counted afresh for each new request.
      attempts_ = 0;
      redirects_ = 0;
      if (!startAt(offset)) return false;
    }
    // A 200 answer starts at byte 0 and a 206 may start before the offset asked; the bytes between
    // are read and thrown away.
    if (offset > position_ && !skip(offset - position_)) return false;
    piece_.clear();
    pieceStart_ = position_;
    // An answer longer than a piece (the whole movie, or more than the range asked) is kept a piece at a
    // time.
    pieceEnd_ = std::min(position_ + pieceBytes_, answerEnd_.value_or(position_ + pieceBytes_));
  }
  return collect(offset);
}

// Fills piece_ up to pieceEnd_ in 16 KiB reads, stops early when the answer ends and leaves the
// piece short, and returns false only when a read fails.
bool HttpSource::collect(std::int64_t offset) {
  std::uint8_t buffer[16384];
  while (position_ < pieceEnd_) {
    // A pending seek takes the reading thread back as soon as the byte asked for is here.
    if (position_ > offset && isSeekPending()) break;
    const auto want = static_cast<std::size_t>(std::min<std::int64_t>(sizeof buffer, pieceEnd_ - position_));
    // Until the offset's own byte has arrived, a pending seek does not cut the wait for data
    // short.
    const long long got = readBody(buffer, want, position_ > offset);
    if (got < 0) return false;
    if (got == 0) break;
    piece_.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(got));
  }
  return true;
}

// Only the first proxy entry is used. A PAC script that cannot be fetched, compiled or answered
// falls back to a direct connection; only unreadable settings fail.
std::optional<ProxyEntry> HttpSource::proxy() {
  const auto proxies =
      ProxySettings::current()->proxiesFor(url_.scheme(), url_.host(), url_.portOrDefault());
  if (!proxies) {
    fail("the proxy settings cannot be read");
    return std::nullopt;
  }
  if (proxies->empty()) return ProxyEntry::direct();
  if (proxies->front().type != ProxyEntry::Type::AutoConfigurationUrl) return proxies->front();
  const auto script = UrlContents::read(proxies->front().autoConfigurationUrl, timeout_);
  if (!script.data) return ProxyEntry::direct();  // no script to ask: connect directly, as requests do
  ErrorPtr error;
  const auto compiled = PacScript::compile(std::string(script.data->begin(), script.data->end()), &error);
  const auto answer = compiled ? compiled->proxiesFor(url_.absoluteString(), url_.host(), &error) : std::nullopt;
  if (!answer || answer->empty()) return ProxyEntry::direct();
  return answer->front();
}

bool HttpSource::startAt(std::int64_t offset) {
  // A header-less answer on a reused connection is retried once on a new stream before the answer
  // is judged.
  if (!send(offset) || !awaitHead()) return false;
  if (!stream_->responseHeader() && stream_->failedUnansweredOnReusedConnection()) {
    // The server closed the kept connection as the request went out: ask again on a new one.
    if (!send(offset) || !awaitHead()) return false;
  }
  return readHead(offset);
}

bool HttpSource::send(std::int64_t offset) {
  // The proxy is looked up once and kept until a redirect changes the URL.
  if (!proxy_) proxy_ = proxy();
  if (!proxy_) return false;
  auto request = HttpMessage::makeRequest("GET", url_);
  if (!request) {
    fail("no request can be made for " + url_.absoluteString());
    return false;
  }
  // Example: offset 1000 with pieceBytes_ 65536 asks for "bytes=1000-66535"; the server may still
  // send more or the whole movie.
  request->setHeaderField("Range", "bytes=" + std::to_string(offset) + "-" + std::to_string(offset + pieceBytes_ - 1));
  std::string cookies;
  for (const auto& cookie : HttpCookieStorage::sharedHTTPCookieStorage()->cookiesForURL(url_))
    cookies += (cookies.empty() ? "" : "; ") + cookie->name() + "=" + cookie->value();
  if (!cookies.empty()) request->setHeaderField("Cookie", cookies);
  // Proxy credentials go out only once a 407 has made proxyAuth_ and the proxy entry carries a
  // user.
  if (proxyAuth_ && proxy_->user) {
    if (auto value = proxyAuth_->applyCredentials({*proxy_->user, proxy_->password.value_or(""), ""}, "GET",
                                                  url_.requestTarget()))
      request->setHeaderField(proxyAuth_->headerName(), *value);
  }
  if (serverAuth_) {
    if (auto credentials = serverCredentials(url_, *serverAuth_))
      if (auto value = serverAuth_->applyCredentials(*credentials, "GET", url_.requestTarget()))
        request->setHeaderField(serverAuth_->headerName(), *value);
  }
  // The new stream carries the same stream id and asks for a persistent connection, so it may take
  // over the connection of the stream it replaces.
  const auto previous = std::exchange(stream_, HttpReadStream::make(request));
  stream_->setAttemptPersistentConnection(true);
  stream_->setStreamId(streamId_);
  if (proxy_->type == ProxyEntry::Type::Socks) {
    stream_->setSocksProxy(HttpReadStream::SocksProxy{proxy_->host, proxy_->port, proxy_->user, proxy_->password});
  } else if (proxy_->type == ProxyEntry::Type::Http || proxy_->type == ProxyEntry::Type::Https) {
    stream_->setHttpProxy(std::make_pair(proxy_->host, proxy_->port));
  }
  stream_->setClient(HttpReadStream::kOpenCompleted | HttpReadStream::kHasBytesAvailable |
                         HttpReadStream::kErrorOccurred | HttpReadStream::kEndEncountered,
                     [](HttpReadStream::Event) {});  // the wait rechecks after each event
  stream_->schedule(readerLoop(), kMediaSourceMode);
  const bool opened = stream_->open();
  // Closing the old stream closes its connection unless the new one took it: an answer not yet read to
  // its end is abandoned here.
  endStream(previous);
  if (!opened) {
    fail("the request for " + url_.absoluteString() + " could not be sent");
    return false;
  }
  // position_ is the byte asked for until readHead sets where the answer really starts; the end
  // stays unknown until then.
  position_ = offset;
  answerEnd_.reset();
  return true;
}

bool HttpSource::awaitHead() {
  const auto ready = [this] {
    return isCancelled() || stream_->responseHeader() || stream_->status() == HttpReadStream::Status::Error ||
           stream_->status() == HttpReadStream::Status::AtEnd;
  };
  // Runs the reader's loop until a header arrives, the stream fails or ends, or the source is
  // cancelled; false once timeout_ seconds pass first.
  if (!readerLoop()->runUntilTrue(ready, timeout_, kMediaSourceMode)) {
    fail(url_.absoluteString() + " sent no answer within " + std::to_string(static_cast<int>(timeout_)) + " s");
    return false;
  }
  return !isCancelled();
}

bool HttpSource::readHead(std::int64_t asked) {
  const auto head = stream_->responseHeader();
  if (!head) {
    const auto error = stream_->error();
    fail("no answer from " + url_.absoluteString() + (error ? ": " + error->localizedDescription() : ""));
    return false;
  }
  const int status = head->statusCode();
  if (status == 206) {
    whole_ = false;
    const auto range = contentRangeOf(*head);
    // A Content-Range naming "*" or an unreadable total leaves the size unknown.
    if (head->headerField("Content-Range")) size_ = range.total;
    // A range starting after the byte asked would leave it unread; one starting before is fine, as
    // reach skips up to it.
    if (range.first && *range.first > asked) {
      fail("the server answered " + url_.absoluteString() + " from byte " + std::to_string(*range.first) +
           " when asked from byte " + std::to_string(asked));
      return false;
    }
    position_ = range.first.value_or(asked);
    // Example: asked 1000, pieceBytes_ 65536, "bytes 1000-66535/500000" gives position_ 1000 and
    // answerEnd_ 66536; without a readable range the answer is taken to cover just the bytes asked
    // for.
    answerEnd_ = range.last ? *range.last + 1 : asked + pieceBytes_;
    if (size_) answerEnd_ = std::min(*answerEnd_, *size_);
    return true;
  }
  if (status == 200) {
    whole_ = true;
    size_ = contentLengthOf(*head);
    // answerEnd_ takes Content-Length, so without one the answer is read until the stream ends.
    position_ = 0;  // the server sends the whole movie: read up to the byte asked for
    answerEnd_ = size_;
    return true;
  }
  // Asked at or past the end of a movie of known size: the answer is empty, so the piece stays
  // empty and readAt returns 0.
  if (status == 416 && size_) {
    whole_ = false;
    position_ = *size_;
    answerEnd_ = size_;
    return true;
  }
  // The challenge updates the authentication kept from before or makes a new one for a server
  // (401) or proxy (407).
  if ((status == 401 || status == 407) && ++attempts_ < kMaxAttempts) {
    auto& auth = status == 407 ? proxyAuth_ : serverAuth_;
    if (auth) {
      auth->update(challengeFields(*head));
    } else {
      auth = HttpAuthentication::fromResponse(status, challengeFields(*head));
    }
    // A proxy's credentials come from its entry; a server's from the URL or the credential
    // storage.
    const bool haveCredentials =
        status == 407 ? proxy_->user.has_value() : auth && serverCredentials(url_, *auth).has_value();
    // The request is sent again, now carrying the credentials, through startAt.
    if (auth && auth->isValid() && haveCredentials) return startAt(asked);
  }
  // 304 is no redirect; other 3xx answers with a resolvable Location move to the new URL for all
  // later requests and look the proxy up again for it.
  if (status >= 300 && status < 400 && status != 304 && ++redirects_ <= kMaxRedirects) {
    if (auto location = head->headerField("Location")) {
      if (auto target = Url::resolve(*location, url_)) {
        url_ = *target;
        proxy_.reset();
        return startAt(asked);
      }
    }
  }
  fail("the server answered " + url_.absoluteString() + " with status " + std::to_string(status));
  return false;
}

// Discards count bytes of the answer; an answer ending first fails, since the byte asked for would
// never come.
bool HttpSource::skip(std::int64_t count) {
  std::uint8_t scrap[16384];
  while (count > 0) {
    const long long got =
        readBody(scrap, static_cast<std::size_t>(std::min<std::int64_t>(count, sizeof scrap)), false);
    if (got <= 0) {
      if (got == 0) fail("the stream of " + url_.absoluteString() + " ended before the byte asked for");
      return false;
    }
    count -= got;
  }
  return true;
}

// Returns bytes read and advances position_; 0 at the end of the answer or when yielding to a
// pending seek; -1 after a cancel or after fail().
long long HttpSource::readBody(std::uint8_t* buffer, std::size_t size, bool yieldsToSeek) {
  for (;;) {
    if (isCancelled()) return -1;
    const long long got = stream_->read(buffer, size);
    if (got > 0) {
      position_ += got;
      return got;
    }
    if (got < 0 || stream_->status() == HttpReadStream::Status::Error) {
      const auto error = stream_->error();
      fail("the stream of " + url_.absoluteString() + " broke" + (error ? ": " + error->localizedDescription() : ""));
      return -1;
    }
    if (stream_->status() == HttpReadStream::Status::AtEnd) {
      // Example: answerEnd_ 66536 with position_ 40000 at the end is early; with the size known
      // that is a broken transfer.
      const bool early = answerEnd_ && position_ < *answerEnd_;
      if (early && size_) {
        fail("the stream of " + url_.absoluteString() + " ended at byte " + std::to_string(position_) + " of " +
             std::to_string(*size_));
        return -1;
      }
      // An answer of unknown length, or a range cut short with the length unknown, ends the movie.
      if (!size_ && (whole_ || early)) size_ = position_;
      return 0;
    }
    // The seek yields only when no bytes are ready: bytes already here are returned first.
    if (yieldsToSeek && isSeekPending()) return 0;
    if (!await(yieldsToSeek)) return -1;
  }
}

bool HttpSource::await(bool yieldsToSeek) {
  const auto ready = [this, yieldsToSeek] {
    return isCancelled() || (yieldsToSeek && isSeekPending()) || stream_->hasBytesAvailable() ||
           stream_->status() == HttpReadStream::Status::Error ||
           stream_->status() == HttpReadStream::Status::AtEnd;
  };
  // The loop stops on new bytes, a failure, the end, a cancel or, when yielding, a pending seek;
  // timeout_ seconds of nothing fail.
  if (readerLoop()->runUntilTrue(ready, timeout_, kMediaSourceMode)) return !isCancelled();
  fail(url_.absoluteString() + " sent nothing for " + std::to_string(static_cast<int>(timeout_)) + " s");
  return false;
}

void HttpSource::closeStream() {
  endStream(stream_);
  stream_.reset();
}

void HttpSource::fail(std::string why) {
  // Only the first failure's message is kept; the stream is closed every time.
  if (error_.empty()) error_ = std::move(why);
  closeStream();
}

}  // namespace pf
