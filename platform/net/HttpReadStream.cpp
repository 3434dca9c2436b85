/*
 * Runs one HTTP/1.1 request as a readable stream of its response body. open() checks and
 * serializes the request, then takes a parked connection or resolves the host and tries each
 * address in turn. It can tunnel through SOCKS or an HTTP CONNECT proxy and starts TLS for https.
 * Readiness callbacks arrive through schedule_ at onReady, where phase_ picks the step. pump
 * writes the request and feeds the response through headParser_ and decoder_ into buffer_, which
 * read() drains. Client events are raised as flags and posted one at a time by signal().
 */
#include "platform/net/HttpReadStream.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <utility>

#include "platform/foundation/MutexLock.h"
#include "platform/foundation/TextHelpers.h"
#include "platform/net/ConnectionPark.h"
#include "platform/net/SocketPoller.h"
#include "platform/net/StreamError.h"

namespace pf {
namespace {

// Size of each socket read and each request-body read; both buffers live on the stack.
constexpr std::size_t kIoChunk = 64 * 1024;
// Past this many unread body bytes the stream stops reading the socket until the client catches up.
constexpr std::size_t kHighWater = 256 * 1024;

// Gives every stream a distinct nonzero number, passed to ConnectionPark with a parked connection
// and to discard on close.
std::uint64_t nextSerial() {
  static std::atomic<std::uint64_t> counter{0};
  return ++counter;
}

std::optional<std::uint64_t> parseLength(const std::string& text) {
  // Up to 18 digits always fits in uint64_t; "  42 " gives 42, while "", "-1", "4 2" and 19-digit
  // values give nullopt.
  const std::string digits = text::trimWhitespace(text);
  if (digits.empty() || digits.size() > 18) return std::nullopt;
  if (!std::all_of(digits.begin(), digits.end(),
                   [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
    return std::nullopt;
  }
  return std::stoull(digits);
}

bool hasConnectionToken(const std::optional<std::string>& header, std::string_view token) {
  if (!header) return false;
  // Splits on commas and compares each trimmed token case-insensitively, so "Upgrade, Keep-Alive"
  // holds "keep-alive"; an absent header holds nothing.
  for (const std::string& piece : text::split(*header, ",")) {
    if (text::equalsIgnoringCase(text::trimWhitespace(piece), token)) return true;
  }
  return false;
}

// Takes one field (all of its lines of that name) out of a serialized head.
void removeHeadField(std::string& head, std::string_view name) {
  // Starts after the request line. A matching line is erased and the same offset re-examined, so
  // repeated fields all go. The scan stops at the empty line ending the head or when no CRLF
  // follows; colon < end keeps a colon from a later line from counting.
  std::size_t line = head.find("\r\n") + 2;
  while (line < head.size()) {
    const std::size_t end = head.find("\r\n", line);
    if (end == std::string::npos || end == line) return;
    const std::size_t colon = head.find(':', line);
    if (colon < end && text::equalsIgnoringCase(std::string_view(head).substr(line, colon - line), name)) {
      head.erase(line, end + 2 - line);
    } else {
      line = end + 2;
    }
  }
}

std::string hex(std::uint64_t value) {
  // Lowercase hex without leading zeros, as chunk sizes are written: 300 gives 'c', then 18 gives
  // '2', then 1 gives '1', so "12c"; 0 gives "0".
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  do {
    out.insert(out.begin(), kDigits[value & 0xf]);
    value >>= 4;
  } while (value != 0);
  return out;
}

}  // namespace

std::shared_ptr<HttpReadStream> HttpReadStream::make(std::shared_ptr<const HttpMessage> request,
                                                     std::shared_ptr<InputStream> body) {
  // The stream must be owned by a shared_ptr, because resolve, watch and signal hand
  // weak_from_this to their callbacks.
  return std::shared_ptr<HttpReadStream>(new HttpReadStream(std::move(request), std::move(body)));
}

HttpReadStream::HttpReadStream(std::shared_ptr<const HttpMessage> request, std::shared_ptr<InputStream> body)
    : serial_(nextSerial()),
      request_(std::move(request)),
      body_(std::move(body)),
      schedule_(std::make_shared<StreamSchedule>()) {}

HttpReadStream::~HttpReadStream() {
  // close() returns early once Closed, so destroying an already closed stream does nothing more.
  close();
}

void HttpReadStream::setAttemptPersistentConnection(bool attempt) {
  // These settings matter only at open(), where prepareRequest, serverKey and resolve read them.
  MutexLock lock(mutex_);
  persistent_ = attempt;
}

void HttpReadStream::setStreamId(std::optional<int> id) {
  MutexLock lock(mutex_);
  streamId_ = id;
}

void HttpReadStream::setTlsSettings(TlsSettings settings) {
  MutexLock lock(mutex_);
  tls_ = std::move(settings);
}

void HttpReadStream::setHttpProxy(std::optional<std::pair<std::string, int>> proxy) {
  MutexLock lock(mutex_);
  proxy_ = std::move(proxy);
}

void HttpReadStream::setSocksProxy(std::optional<SocksProxy> proxy) {
  MutexLock lock(mutex_);
  socks_ = std::move(proxy);
}

void HttpReadStream::setClient(unsigned events, Client client) {
  MutexLock lock(mutex_);
  // A null client zeroes the mask, so nextEvent consumes every event; signal() then posts any
  // event already due to the new client.
  eventMask_ = client ? events : 0;
  client_ = std::move(client);
  signal();
}

void HttpReadStream::schedule(const std::shared_ptr<RunLoop>& loop, const std::string& mode) {
  schedule_->schedule(loop, mode);
}

void HttpReadStream::unschedule() {
  schedule_->unschedule();
}

bool HttpReadStream::open() {
  MutexLock lock(mutex_);
  // Only an Idle stream opens. A failure in prepareRequest leaves it Failed and returns false,
  // while network failures later arrive as events. A parked connection skips resolving,
  // connecting, tunnelling and TLS, so open completion is flagged here instead of in onConnected.
  if (phase_ != Phase::Idle) return false;
  pending_.emplace();
  if (!prepareRequest()) return false;
  if (persistent_) {
    if (auto parked = ConnectionPark::shared().take(streamId_.value_or(-1), serverKey())) {
      connection_ = std::move(parked);
      reused_ = true;
      phase_ = Phase::Exchanging;
      openCompletedDue_ = true;
      pump();
      return true;
    }
  }
  resolve();
  return true;
}

long long HttpReadStream::read(std::uint8_t* buffer, std::size_t maxLength) {
  MutexLock lock(mutex_);
  // Returns -1 only once Failed; with nothing buffered it returns 0.
  if (phase_ == Phase::Failed) return -1;
  const std::size_t count = std::min(maxLength, buffered());
  if (count > 0) std::memcpy(buffer, buffer_.data() + bufferOffset_, count);
  bufferOffset_ += count;
  // The consumed prefix is erased only when everything is read or more than kHighWater has been
  // consumed. Reading 10 of 100 buffered bytes just advances bufferOffset_ to 10.
  if (bufferOffset_ == buffer_.size() || bufferOffset_ > kHighWater) {
    buffer_.erase(0, bufferOffset_);
    bufferOffset_ = 0;
  }
  bytesDue_ = buffered() > 0;
  // After failOnceRead, the kept error is raised once the last bytes received before the break are
  // read. This call still returns those bytes, and the next returns -1.
  if (errorAfterBytes_ && buffered() == 0) {
    failTransfer(std::exchange(errorAfterBytes_, nullptr));
    return static_cast<long long>(count);
  }
  // Reading resumes only below half the high-water mark (128 KiB), so pump does not stop and
  // restart on every small read.
  if (readingPaused_ && buffered() < kHighWater / 2) {
    readingPaused_ = false;
    if (phase_ == Phase::Exchanging) pump();
  }
  signal();
  return static_cast<long long>(count);
}

bool HttpReadStream::hasBytesAvailable() const {
  MutexLock lock(mutex_);
  return buffered() > 0;
}

void HttpReadStream::close() {
  MutexLock lock(mutex_);
  if (phase_ == Phase::Closed) return;
  phase_ = Phase::Closed;
  dropConnection();
  ConnectionPark::shared().discard(serial_);
  if (body_) body_->close();
  pending_.reset();
  client_ = nullptr;
}

HttpReadStream::Status HttpReadStream::status() const {
  MutexLock lock(mutex_);
  switch (phase_) {
    case Phase::Idle:
      return Status::NotOpen;
    case Phase::Resolving:
    case Phase::Connecting:
    case Phase::Tunnelling:
    case Phase::Handshaking:
      return Status::Opening;
    case Phase::Exchanging:
      return Status::Open;
    case Phase::Finished:
      // Finished stays Open while buffered bytes remain, so AtEnd appears only after draining;
      // after failOnceRead the last read switches the phase to Failed instead.
      return buffered() > 0 ? Status::Open : Status::AtEnd;
    case Phase::Failed:
      return Status::Error;
    case Phase::Closed:
      return Status::Closed;
  }
  return Status::Error;
}

ErrorPtr HttpReadStream::error() const {
  MutexLock lock(mutex_);
  return error_;
}

std::shared_ptr<const HttpMessage> HttpReadStream::responseHeader() const {
  MutexLock lock(mutex_);
  return response_;
}

std::uint64_t HttpReadStream::requestBytesWritten() const {
  MutexLock lock(mutex_);
  return bodyBytesWritten_;
}

std::uint64_t HttpReadStream::responseBytesReceived() const {
  MutexLock lock(mutex_);
  return responseBytesReceived_;
}

bool HttpReadStream::failedUnansweredOnReusedConnection() const {
  MutexLock lock(mutex_);
  // True for a reused parked connection that failed before any response byte arrived, the same
  // case failTransfer relabels as a lost kept-alive connection.
  return phase_ == Phase::Failed && reused_ && !receivedAny_;
}

bool HttpReadStream::prepareRequest() {
  const Url& url = request_->url();
  // Only http and https URLs with a host are accepted. A body stream with Content-Length is sent
  // raw and must supply exactly that many bytes; without one it is sent chunked. An in-memory body
  // gets a Content-Length unless the request has one, and a given one must equal its size.
  if ((url.scheme() != "http" && url.scheme() != "https") || url.host().empty()) {
    fail(StreamError::network(StreamError::kBadUrl, "cannot send a request to " + url.absoluteString()));
    return false;
  }
  std::vector<HttpMessage::Field> added;
  const std::optional<std::string> length = request_->headerField("Content-Length");
  if (body_) {
    if (length) {
      bodyLength_ = parseLength(*length);
      if (!bodyLength_) {
        fail(
            StreamError::network(StreamError::kBodyStreamFailure, "malformed Content-Length in the request"));
        return false;
      }
    } else {
      chunkedBody_ = true;
      added.push_back({"Transfer-Encoding", "chunked"});
    }
    if (!body_->open()) {
      ErrorPtr cause = body_->error();
      fail(cause ? cause
                 : StreamError::network(StreamError::kBodyStreamFailure, "cannot open the request body"));
      return false;
    }
  } else if (!request_->body().empty()) {
    const std::size_t size = request_->body().size();
    if (length && parseLength(*length) != size) {
      fail(StreamError::network(StreamError::kBodyStreamFailure,
                                "Content-Length differs from the request body"));
      return false;
    }
    if (!length) added.push_back({"Content-Length", std::to_string(size)});
  }
  // A non-persistent request asks the server to close, unless the request already sets Connection
  // itself.
  if (!persistent_ && !request_->headerField("Connection")) added.push_back({"Connection", "close"});
  outgoing_ = request_->serializedHead(added);
  // Through SOCKS or a CONNECT tunnel the head goes to the origin server, so Proxy-Authorization
  // is removed; connectRequest carries it to the proxy instead.
  if (socks_ || tunnelsThroughHttpProxy()) removeHeadField(outgoing_, "Proxy-Authorization");
  if (viaProxy()) {
    // A proxy is told the whole URL (never its user name and password) in place of the path.
    const std::size_t start = outgoing_.find(' ') + 1;
    const std::size_t end = outgoing_.find(' ', start);
    outgoing_.replace(start, end - start, url.scheme() + "://" + url.hostAndPort() + url.requestTarget());
  }
  return true;
}

bool HttpReadStream::viaProxy() const {
  // Plain http is forwarded to the HTTP proxy and https tunnels through it with CONNECT; a SOCKS
  // proxy, when set, replaces both ways.
  return proxy_ && !socks_ && request_->url().scheme() == "http";
}

bool HttpReadStream::tunnelsThroughHttpProxy() const {
  return proxy_ && !socks_ && request_->url().scheme() == "https";
}

std::string HttpReadStream::connectRequest() const {
  const Url& url = request_->url();
  // An IPv6 literal contains ':' and is bracketed, so host ::1 on port 443 gives "[::1]:443".
  const std::string host = url.host().find(':') == std::string::npos ? url.host() : "[" + url.host() + "]";
  const std::string authority = host + ":" + std::to_string(url.portOrDefault());
  std::string head = "CONNECT " + authority + " HTTP/1.1\r\nHost: " + authority + "\r\n";
  // Only User-Agent and Proxy-Authorization are copied from the request to the CONNECT head.
  for (const char* name : {"User-Agent", "Proxy-Authorization"}) {
    if (const std::optional<std::string> value = request_->headerField(name)) {
      head += std::string(name) + ": " + *value + "\r\n";
    }
  }
  return head + "\r\n";
}

// A kept connection serves only requests that would take the same way to the same server.
std::string HttpReadStream::serverKey() const {
  // A forwarding proxy carries any http origin, so its key is the proxy alone. An https key adds
  // each TLS flag, the expected peer name and a hash of the anchors, so connections set up under
  // different TLS rules get different keys. SOCKS and tunnel keys prefix the origin key with the
  // proxy address, and the SOCKS user.
  if (viaProxy()) return "proxy://" + proxy_->first + ":" + std::to_string(proxy_->second);
  const Url& url = request_->url();
  std::string key = url.scheme() + "://" + url.host() + ":" + std::to_string(url.portOrDefault());
  if (url.scheme() == "https") {
    key += "|" + std::to_string(tls_.validatesCertificateChain) +
           std::to_string(tls_.allowsExpiredCertificates) + std::to_string(tls_.allowsAnyRoot) + "|" +
           tls_.peerName.value_or(url.host()) + "|" +
           std::to_string(std::hash<std::string>()(tls_.anchorCertificatesPem));
  }
  if (socks_) {
    return "socks://" + socks_->host + ":" + std::to_string(socks_->port) + "|" + socks_->user.value_or("") +
           "|" + key;
  }
  if (tunnelsThroughHttpProxy()) {
    return "tunnel://" + proxy_->first + ":" + std::to_string(proxy_->second) + "|" + key;
  }
  return key;
}

void HttpReadStream::resolve() {
  phase_ = Phase::Resolving;
  std::weak_ptr<HttpReadStream> weak = weak_from_this();
  std::shared_ptr<StreamSchedule> schedule = schedule_;
  const Url& url = request_->url();
  std::string host = url.host();
  int port = url.portOrDefault();
  // The name looked up is the proxy's when one is set, otherwise the origin's.
  if (socks_) {
    host = socks_->host;
    port = socks_->port;
  } else if (proxy_) {
    host = proxy_->first;
    port = proxy_->second;
  }
  // The callback holds only a weak pointer and runs through schedule_, so a stream destroyed
  // meanwhile is skipped; it takes mutex_ before onResolved.
  HostResolver::resolve(host, port, [weak, schedule](HostResolver::Answer answer) {
    schedule->deliver([weak, answer = std::move(answer)]() mutable {
      if (auto self = weak.lock()) {
        MutexLock lock(self->mutex_);
        self->onResolved(std::move(answer));
      }
    });
  });
}

void HttpReadStream::onResolved(HostResolver::Answer answer) {
  // An answer arriving after close or failure finds another phase and is ignored.
  if (phase_ != Phase::Resolving) return;
  if (answer.error) return fail(answer.error);
  addresses_ = std::move(answer.addresses);
  nextAddress_ = 0;
  connectNext();
}

void HttpReadStream::connectNext() {
  // Tries addresses in order; a connect that fails at once moves on to the next. Only when all are
  // used up does the stream fail, with the last connect error, or a host-not-found error when
  // there were no addresses.
  while (nextAddress_ < addresses_.size()) {
    IoResult result;
    std::unique_ptr<SocketConnection> connection =
        SocketConnection::connect(addresses_[nextAddress_++], result);
    if (!connection) {
      lastConnectError_ = result.error;
      continue;
    }
    connection_ = std::move(connection);
    phase_ = Phase::Connecting;
    if (result.status == IoResult::Status::Done) {
      onConnected();
    } else {
      watch(false, true);
    }
    return;
  }
  fail(lastConnectError_
           ? lastConnectError_
           : StreamError::network(StreamError::kCannotFindHost, "no address for " + request_->url().host()));
}

void HttpReadStream::onConnectable() {
  IoResult result = connection_->finishConnect();
  switch (result.status) {
    case IoResult::Status::Done:
      return onConnected();
    case IoResult::Status::WouldBlock:
      return watch(false, true);
    default:
      // A failed asynchronous connect drops its socket and goes on to the next address.
      lastConnectError_ = result.error;
      dropConnection();
      return connectNext();
  }
}

void HttpReadStream::onConnected() {
  // Open completion is reported at TCP connect, before any tunnel or TLS handshake.
  openCompletedDue_ = true;
  if (socks_ || tunnelsThroughHttpProxy()) return startTunnel();
  onTunnelReady();
}

void HttpReadStream::startTunnel() {
  phase_ = Phase::Tunnelling;
  const Url& url = request_->url();
  // The SOCKS handshake supplies its own bytes to send; the HTTP way sends connectRequest() and
  // parses the proxy's answer head.
  if (socks_) {
    std::optional<SocksHandshake::Credentials> credentials;
    if (socks_->user && socks_->password)
      credentials = SocksHandshake::Credentials{*socks_->user, *socks_->password};
    socksHandshake_ =
        std::make_unique<SocksHandshake>(url.host(), url.portOrDefault(), std::move(credentials));
    if (socksHandshake_->error()) return fail(socksHandshake_->error());
    tunnelOut_ = socksHandshake_->takeOutgoing();
  } else {
    connectParser_.emplace();
    tunnelOut_ = connectRequest();
  }
  tunnelOutOffset_ = 0;
  stepTunnel();
}

void HttpReadStream::stepTunnel() {
  std::uint8_t chunk[4096];
  // Writes tunnelOut_ until it is all sent, then reads. takeTunnelBytes may refill tunnelOut_ for
  // another round or change the phase, which ends the loop. On WouldBlock it waits on the
  // direction that was in use.
  while (phase_ == Phase::Tunnelling) {
    const bool sending = tunnelOutOffset_ < tunnelOut_.size();
    IoResult result =
        sending
            ? connection_->write(reinterpret_cast<const std::uint8_t*>(tunnelOut_.data()) + tunnelOutOffset_,
                                 tunnelOut_.size() - tunnelOutOffset_)
            : connection_->read(chunk, sizeof chunk);
    switch (result.status) {
      case IoResult::Status::Done:
        if (sending) {
          tunnelOutOffset_ += result.count;
        } else {
          takeTunnelBytes(std::string_view(reinterpret_cast<const char*>(chunk), result.count));
        }
        break;
      case IoResult::Status::WouldBlock:
        return watch(!sending, sending);
      case IoResult::Status::Closed:
        return fail(StreamError::network(StreamError::kProxyConnectionFailure,
                                         "the proxy closed the connection before the tunnel was open"));
      default:
        return fail(result.error);
    }
  }
}

void HttpReadStream::takeTunnelBytes(std::string_view bytes) {
  if (socksHandshake_) {
    const std::size_t used = socksHandshake_->feed(bytes);
    if (socksHandshake_->error()) return fail(socksHandshake_->error());
    if (!socksHandshake_->done()) {
      tunnelOut_ = socksHandshake_->takeOutgoing();
      tunnelOutOffset_ = 0;
      return;
    }
    // Bytes past the SOCKS answer cannot be from the server, since nothing has been sent to it
    // yet, so they fail the stream.
    if (used < bytes.size()) {
      return fail(
          StreamError::network(StreamError::kSocksBadState, "the SOCKS proxy sent more than its answer"));
    }
    return onTunnelReady();
  }
  // The raw proxy answer is kept so that a refusal can be replayed into the response parser.
  tunnelIn_.append(bytes);
  const std::size_t taken = connectParser_->feed(bytes);
  if (connectParser_->state() == HttpResponseHeadParser::State::Failed) {
    return fail(StreamError::network(StreamError::kProxyConnectionFailure,
                                     "malformed answer from the proxy: " + connectParser_->failure()));
  }
  if (connectParser_->state() != HttpResponseHeadParser::State::Complete) return;
  const int status = connectParser_->response()->statusCode();
  if (status >= 200 && status < 300) {
    // Bytes after a successful CONNECT answer cannot be from the server, since nothing has been
    // sent to it yet.
    if (taken < bytes.size()) {
      return fail(StreamError::network(StreamError::kProxyConnectionFailure,
                                       "the proxy sent more than its answer to CONNECT"));
    }
    tunnelIn_.clear();
    return onTunnelReady();
  }
  // The proxy's refusal is the answer: the client reads it, and its proxy credentials may answer it.
  tunnelRefused_ = true;
  // The request is never sent: emptying outgoing_ and setting bodyQueued_ leaves pump nothing to
  // write, and tunnelRefused_ keeps onBodyComplete from parking the proxy connection. The saved
  // answer goes through take() as if the server had sent it.
  bodyQueued_ = true;
  outgoing_.clear();
  outgoingOffset_ = 0;
  phase_ = Phase::Exchanging;
  const std::string answer = std::exchange(tunnelIn_, std::string());
  take(answer);
  if (phase_ == Phase::Exchanging) pump();
}

void HttpReadStream::onTunnelReady() {
  // Plain http is exchanged at once. For https, TLS starts with tls_ and the URL host, and
  // stepHandshake advances it on later readiness callbacks.
  if (request_->url().scheme() != "https") {
    phase_ = Phase::Exchanging;
    return pump();
  }
  ErrorPtr error;
  if (!connection_->startTls(tls_, request_->url().host(), error)) return fail(error);
  phase_ = Phase::Handshaking;
  stepHandshake();
}

void HttpReadStream::stepHandshake() {
  IoResult result = connection_->handshake();
  switch (result.status) {
    case IoResult::Status::Done:
      phase_ = Phase::Exchanging;
      return pump();
    case IoResult::Status::WouldBlock:
      // Lets an open-completed event post while the handshake waits; the direction comes from what
      // TLS is waiting on.
      signal();
      return watch(!result.waitsForWrite, result.waitsForWrite);
    default:
      return fail(result.error);
  }
}

void HttpReadStream::pump() {
  bool wantRead = false;
  bool wantWrite = false;
  // TLS can block a write on reading or a read on writing, so waitsForWrite, not the operation
  // tried, picks which direction to watch.
  auto noteWait = [&](const IoResult& result) { (result.waitsForWrite ? wantWrite : wantRead) = true; };
  while (phase_ == Phase::Exchanging && !stoppedSending_) {
    // The first piece is the head from prepareRequest. When a piece is fully written, a chunk's
    // payload is added to bodyBytesWritten_; a 100-byte chunk "64\r\n…\r\n" adds 100 only then,
    // while raw body bytes count as written. fillOutgoing then queues the next piece or ends
    // sending.
    if (outgoingOffset_ == outgoing_.size()) {
      bodyBytesWritten_ += outgoingChunkPayload_;
      outgoingChunkPayload_ = 0;
      outgoing_.clear();
      outgoingOffset_ = 0;
      if (!fillOutgoing()) break;
    }
    const auto* data = reinterpret_cast<const std::uint8_t*>(outgoing_.data()) + outgoingOffset_;
    IoResult result = connection_->write(data, outgoing_.size() - outgoingOffset_);
    if (result.status == IoResult::Status::Done) {
      outgoingOffset_ += result.count;
      if (outgoingIsBody_) bodyBytesWritten_ += result.count;
    } else if (result.status == IoResult::Status::WouldBlock) {
      noteWait(result);
      break;
    } else {
      // The server stopped listening: it may have answered first (401, 407, 413) and closed while the
      // body was still going. Read what it said; the failed write counts only if nothing was said.
      stoppedSending_ = true;
      // A write failure after the head has arrived is dropped in favour of the answer.
      if (!response_) sendError_ = result.error;
    }
  }
  std::uint8_t chunk[kIoChunk];
  while (phase_ == Phase::Exchanging && !readingPaused_) {
    // At kHighWater buffered bytes reading pauses with no read watch, so nothing calls pump again
    // until read() drains below half of it.
    if (buffered() >= kHighWater) {
      readingPaused_ = true;
      break;
    }
    IoResult result = connection_->read(chunk, sizeof chunk);
    if (result.status == IoResult::Status::Done) {
      take(std::string_view(reinterpret_cast<const char*>(chunk), result.count));
    } else if (result.status == IoResult::Status::WouldBlock) {
      noteWait(result);
      break;
    } else if (result.status == IoResult::Status::Closed) {
      onPeerClosed();
    } else if (answerStandsWithoutItsEnd()) {
      endCutAnswer();
    } else if (!response_) {
      failTransfer(sendError_ ? sendError_ : result.error);
    } else {
      failOnceRead(result.error);
    }
  }
  if (phase_ == Phase::Exchanging && (wantRead || wantWrite)) watch(wantRead, wantWrite);
  signal();
}

bool HttpReadStream::fillOutgoing() {
  // Returns false when nothing more is to be sent or on failure. An in-memory body is queued once,
  // whole. For a stream body with Content-Length, no read asks past the remaining length, and want
  // reaching 0 counts as the end. A chunked body ends with the zero-size chunk.
  outgoingIsBody_ = false;
  if (bodyQueued_) return false;
  if (!body_) {
    bodyQueued_ = true;
    outgoing_.assign(request_->body().begin(), request_->body().end());
    outgoingIsBody_ = true;
    return !outgoing_.empty();
  }
  std::uint8_t chunk[kIoChunk];
  std::size_t want = sizeof chunk;
  if (bodyLength_)
    want = static_cast<std::size_t>(std::min<std::uint64_t>(want, *bodyLength_ - bodyBytesRead_));
  const long long count = want == 0 ? 0 : body_->read(chunk, want);
  if (count < 0) {
    ErrorPtr cause = body_->error();
    failTransfer(cause
                     ? cause
                     : StreamError::network(StreamError::kBodyStreamFailure, "cannot read the request body"));
    return false;
  }
  if (count == 0) {
    bodyQueued_ = true;
    body_->close();
    // The head already promised Content-Length bytes, so a body stream that ends short fails the
    // transfer.
    if (bodyLength_ && bodyBytesRead_ < *bodyLength_) {
      failTransfer(StreamError::network(StreamError::kBodyStreamFailure,
                                        "the request body ended before its Content-Length"));
      return false;
    }
    if (!chunkedBody_) return false;
    outgoing_ = "0\r\n\r\n";
    return true;
  }
  bodyBytesRead_ += static_cast<std::uint64_t>(count);
  const std::string_view bytes(reinterpret_cast<const char*>(chunk), static_cast<std::size_t>(count));
  if (chunkedBody_) {
    outgoing_ = hex(static_cast<std::uint64_t>(count)) + "\r\n" + std::string(bytes) + "\r\n";
    outgoingChunkPayload_ = static_cast<std::uint64_t>(count);
  } else {
    outgoing_ = std::string(bytes);
    outgoingIsBody_ = true;
  }
  return true;
}

void HttpReadStream::take(std::string_view bytes) {
  // Any byte here, even a malformed one, marks the connection as having answered for failTransfer.
  receivedAny_ = true;
  responseBytesReceived_ += bytes.size();
  if (!response_) {
    const std::size_t taken = headParser_.feed(bytes);
    if (headParser_.state() == HttpResponseHeadParser::State::Failed) {
      return failTransfer(
          StreamError::network(StreamError::kParseFailure, "malformed response: " + headParser_.failure()));
    }
    // The head may span several reads; until it is complete every byte goes to headParser_.
    if (headParser_.state() != HttpResponseHeadParser::State::Complete) return;
    response_ = headParser_.response();
    headDue_ = true;
    // A HEAD request tells the decoder to expect no body. Bytes left past the decoded end mean the
    // connection holds data from elsewhere, so it is not reused.
    decoder_.emplace(*response_, request_->method() == "HEAD");
    bytes.remove_prefix(taken);
    if (decoder_->state() == HttpBodyDecoder::State::Done) return onBodyComplete(!bytes.empty());
  }
  const std::size_t before = buffer_.size();
  const std::size_t taken = decoder_->feed(bytes, buffer_);
  if (buffer_.size() > before) bytesDue_ = true;
  if (decoder_->state() == HttpBodyDecoder::State::Failed) {
    failTransfer(
        StreamError::network(StreamError::kParseFailure, "malformed response: " + decoder_->failure()));
  } else if (decoder_->state() == HttpBodyDecoder::State::Done) {
    onBodyComplete(taken < bytes.size());
  }
}

void HttpReadStream::onPeerClosed() {
  dropConnection();
  // A close before any head fails the transfer. After a head, the decoder is told of the close,
  // which completes a body framed by close and leaves others unfinished unless the status is not
  // 2xx.
  if (!response_) {
    return failTransfer(sendError_ ? sendError_
                                   : StreamError::network(StreamError::kConnectionLost,
                                                          "the server closed the connection before answering"));
  }
  decoder_->finish();
  if (decoder_->state() == HttpBodyDecoder::State::Done) return onBodyComplete(false);
  if (answerStandsWithoutItsEnd()) return endCutAnswer();
  failOnceRead(StreamError::network(StreamError::kConnectionLost,
                                    "the server closed the connection: " + decoder_->failure()));
}

// A server that refuses a request before reading all of it (a proxy asking for credentials while an
// upload is on its way) closes with the rest unread, which resets the connection and can cut off the
// end of its answer. The answer's head still stands, so the client can act on it (send credentials,
// follow a redirect, show the refusal). A success cut off that way stays an error: its body is the
// result, and a part of it must not pass for the whole.
bool HttpReadStream::answerStandsWithoutItsEnd() const {
  if (!response_) return false;
  const int status = response_->statusCode();
  return status < 200 || status >= 300;
}

void HttpReadStream::endCutAnswer() {
  dropConnection();
  onBodyComplete(false);
}

void HttpReadStream::onBodyComplete(bool bytesLeftOver) {
  bodyComplete_ = true;
  phase_ = Phase::Finished;
  // Reuse needs a connection, the caller's wish for persistence and nothing received past the
  // answer. It also needs the whole request written, no refused tunnel, a body not framed by
  // close, and serverAllowsReuse. The poller watch is removed before parking so readiness no
  // longer reaches this stream.
  const bool requestSent = bodyQueued_ && outgoingOffset_ == outgoing_.size() && !stoppedSending_;
  const bool reusable = connection_ && persistent_ && !bytesLeftOver && requestSent && !tunnelRefused_ &&
                        decoder_->framing() != HttpBodyDecoder::Framing::UntilClose && serverAllowsReuse();
  if (reusable) {
    SocketPoller::shared().unwatch(connection_->fd());
    ConnectionPark::shared().park(streamId_.value_or(-1), serverKey(), std::move(connection_), serial_);
  } else {
    dropConnection();
  }
  if (body_) body_->close();
  pending_.reset();
  signal();
}

bool HttpReadStream::serverAllowsReuse() const {
  const std::optional<std::string> connection = response_->headerField("Connection");
  if (hasConnectionToken(connection, "close") ||
      hasConnectionToken(request_->headerField("Connection"), "close")) {
    return false;
  }
  // HTTP/1.1 keeps connections by default; 1.0 only with an explicit keep-alive, and "close" from
  // either side always prevents reuse.
  return response_->version() != HttpMessage::kVersion1_0 || hasConnectionToken(connection, "keep-alive");
}

void HttpReadStream::failTransfer(ErrorPtr error) {
  // On a reused connection with no response byte yet, any error becomes connection lost.
  if (reused_ && !receivedAny_) {
    error = StreamError::network(StreamError::kConnectionLost,
                                 "the kept-alive connection failed: " + error->localizedDescription());
  }
  fail(std::move(error));
}

// A resumable download keeps what came before the break; the reader still learns it was a break,
// never an end.
void HttpReadStream::failOnceRead(ErrorPtr error) {
  // Keeps the error only when bytes are unread and the client listens for them; otherwise it fails
  // at once. The stream looks Finished until read() drains buffer_, then raises the error.
  if (buffered() == 0 || !(eventMask_ & kHasBytesAvailable)) return failTransfer(std::move(error));
  errorAfterBytes_ = std::move(error);
  phase_ = Phase::Finished;
  dropConnection();
  if (body_) body_->close();
  pending_.reset();
  signal();
}

void HttpReadStream::fail(ErrorPtr error) {
  // Terminal: keeps the error, releases the socket and the body stream, and signal reports the
  // error once.
  error_ = std::move(error);
  phase_ = Phase::Failed;
  dropConnection();
  if (body_) body_->close();
  pending_.reset();
  signal();
}

void HttpReadStream::dropConnection() {
  connection_.reset();
}

void HttpReadStream::watch(bool forRead, bool forWrite) {
  std::weak_ptr<HttpReadStream> weak = weak_from_this();
  std::shared_ptr<StreamSchedule> schedule = schedule_;
  // The poller callback also goes through schedule_ and a weak pointer; onReady takes mutex_
  // itself. A watch the poller refuses fails the stream.
  ErrorPtr refused = SocketPoller::shared().watch(connection_->fd(), forRead, forWrite, [weak, schedule] {
    schedule->deliver([weak] {
      if (auto self = weak.lock()) self->onReady();
    });
  });
  if (refused) fail(std::move(refused));
}

void HttpReadStream::onReady() {
  MutexLock lock(mutex_);
  // Readiness arriving in a phase with no socket step, such as Finished or Closed, is ignored.
  switch (phase_) {
    case Phase::Connecting:
      return onConnectable();
    case Phase::Tunnelling:
      return stepTunnel();
    case Phase::Handshaking:
      return stepHandshake();
    case Phase::Exchanging:
      return pump();
    default:
      return;
  }
}

void HttpReadStream::signal() {
  // Mirrors the cases of nextEvent so a post is made only when some event is due; eventPosted_
  // keeps at most one delivery queued at a time.
  const bool due = (phase_ == Phase::Failed && !errorReported_) || openCompletedDue_ || headDue_ ||
                   bytesDue_ || (bodyComplete_ && buffered() == 0 && !endReported_);
  if (!client_ || eventPosted_ || !due) return;
  eventPosted_ = true;
  std::weak_ptr<HttpReadStream> weak = weak_from_this();
  schedule_->deliver([weak] {
    if (auto self = weak.lock()) self->deliverEvent();
  });
}

void HttpReadStream::deliverEvent() {
  MutexLock lock(mutex_);
  eventPosted_ = false;
  if (phase_ == Phase::Closed) return;
  std::optional<Event> event = nextEvent();
  if (!event) return;
  Client client = client_;
  if (!client) return;
  // mutex_ is released around the client call so the client can call read, close or other members;
  // signal() afterwards posts the next due event.
  lock.unlock();
  client(*event);
  lock.relock();
  signal();
}

std::optional<HttpReadStream::Event> HttpReadStream::nextEvent() {
  // Order of precedence: error, open completed, bytes available (head or body), end. An event
  // outside eventMask_ is consumed and the loop tries the next one. Once Failed, nothing else is
  // reported after the error.
  while (true) {
    Event event;
    if (phase_ == Phase::Failed) {
      if (errorReported_) return std::nullopt;
      errorReported_ = true;
      event = kErrorOccurred;
    } else if (openCompletedDue_) {
      openCompletedDue_ = false;
      event = kOpenCompleted;
    } else if (headDue_ || bytesDue_) {
      headDue_ = bytesDue_ = false;
      event = kHasBytesAvailable;
    } else if (bodyComplete_ && buffered() == 0 && !endReported_) {
      endReported_ = true;
      event = kEndEncountered;
    } else {
      return std::nullopt;
    }
    if (eventMask_ & event) return event;
  }
}

}  // namespace pf
