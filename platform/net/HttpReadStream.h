#pragma once
// Sends one HTTP request and reads its response, as the platform's HTTP read stream did. The stream is
// scheduled on a run loop in a mode; its client hears of progress there: open completed (connected),
// bytes available (the response head is complete, or body bytes wait to be read), an error, the end of
// the body. The client pulls body bytes with read(); the framing (chunked, Content-Length) is taken off,
// content codings are not. Name lookup runs on a pool thread and every socket wait on the shared poller,
// so the loop's thread never blocks on the network. While unscheduled the stream makes no progress and
// reports nothing; scheduling it again picks up where it stopped.
//
// Persistent connections: a stream that attempts them parks its socket once its response is complete
// and the server allows reuse; a later stream with the same stream id to the same server takes it.
// Errors carry StreamError domains and codes. An answer other than a success whose connection closes
// or resets before its body ends is delivered as far as it came, ending there: a server refusing a
// request it has not read to the end (a proxy's 407 to an upload) resets the connection.
//
// Thread rules: made with make(); every member may be called from any thread (the state has a lock),
// but the client runs on the scheduled loop, and the usual caller is that loop's thread. The stream
// keeps the run loop's virtual clock from jumping while its exchange is under way.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/foundation/Mutex.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedFromThis.h"
#include "platform/net/HostResolver.h"
#include "platform/net/HttpBodyDecoder.h"
#include "platform/net/HttpMessage.h"
#include "platform/net/HttpResponseHeadParser.h"
#include "platform/net/InputStream.h"
#include "platform/net/SocketConnection.h"
#include "platform/net/SocksHandshake.h"
#include "platform/net/StreamSchedule.h"
#include "platform/net/TlsSettings.h"

namespace pf {

class HttpReadStream : public SharedFromThis<HttpReadStream> {
 public:
  enum Event : unsigned {
    kOpenCompleted = 1,
    kHasBytesAvailable = 2,
    kErrorOccurred = 8,
    kEndEncountered = 16
  };
  enum class Status { NotOpen, Opening, Open, AtEnd, Closed, Error };
  using Client = std::function<void(Event)>;

  // The body, when given, is read from the stream (and sent chunked unless the request names a
  // "Content-Length"); otherwise the request's own body is sent.
  static std::shared_ptr<HttpReadStream> make(std::shared_ptr<const HttpMessage> request,
                                              std::shared_ptr<InputStream> body = nullptr);
  ~HttpReadStream();
  HttpReadStream(const HttpReadStream&) = delete;
  HttpReadStream& operator=(const HttpReadStream&) = delete;

  // Settings, taken at open.
  void setAttemptPersistentConnection(bool attempt) EXCLUDES(mutex_);
  void setStreamId(std::optional<int> id) EXCLUDES(mutex_);
  void setTlsSettings(TlsSettings settings) EXCLUDES(mutex_);
  // An HTTP proxy (host, port). An http URL goes to the proxy with the URL in absolute form; an https URL
  // is tunnelled through it with CONNECT, TLS running inside the tunnel and the certificate checked
  // against the server's name. A proxy that refuses the tunnel (a 407 asking for credentials, say) is
  // answered as the response. The request's "Proxy-Authorization" goes to the proxy, never through the
  // tunnel.
  void setHttpProxy(std::optional<std::pair<std::string, int>> proxy) EXCLUDES(mutex_);
  // A SOCKS 5 proxy for either scheme, with the user name and password it may ask for. Takes precedence
  // over an HTTP proxy.
  struct SocksProxy {
    std::string host;
    int port = 0;
    std::optional<std::string> user;
    std::optional<std::string> password;
  };
  void setSocksProxy(std::optional<SocksProxy> proxy) EXCLUDES(mutex_);

  // events: the Event bits the client wants; a null client hears nothing.
  void setClient(unsigned events, Client client) EXCLUDES(mutex_);
  void schedule(const std::shared_ptr<RunLoop>& loop, const std::string& mode = RunLoop::kDefaultMode);
  void unschedule();

  // Starts the exchange; false when the stream was opened before or the request cannot be sent (a URL
  // that is not http or https with a host, a malformed "Content-Length"), with error() saying why.
  bool open() EXCLUDES(mutex_);
  // Body bytes into buffer: their count, 0 when none wait (or at the end), -1 after an error.
  long long read(std::uint8_t* buffer, std::size_t maxLength) EXCLUDES(mutex_);
  bool hasBytesAvailable() const EXCLUDES(mutex_);
  // Ends the exchange; the socket is closed unless it was parked for reuse and taken already.
  void close() EXCLUDES(mutex_);

  Status status() const EXCLUDES(mutex_);
  ErrorPtr error() const EXCLUDES(mutex_);
  // The response head, once complete.
  std::shared_ptr<const HttpMessage> responseHeader() const EXCLUDES(mutex_);
  // Bytes of the request body sent so far.
  std::uint64_t requestBytesWritten() const EXCLUDES(mutex_);
  // Bytes of the response taken from the connection so far, its head included: a head that trickles in
  // shows progress before any byte of the body can be read.
  std::uint64_t responseBytesReceived() const EXCLUDES(mutex_);
  // True when the exchange failed on a parked connection before any byte of the answer arrived: the
  // server closed a socket it had kept, so the request may go out again on a new connection. Any other
  // failure may have reached the server, and sending again could run the request twice.
  bool failedUnansweredOnReusedConnection() const EXCLUDES(mutex_);

 private:
  enum class Phase {
    Idle,
    Resolving,
    Connecting,
    Tunnelling,
    Handshaking,
    Exchanging,
    Finished,
    Failed,
    Closed
  };

  HttpReadStream(std::shared_ptr<const HttpMessage> request, std::shared_ptr<InputStream> body);

  bool prepareRequest() REQUIRES(mutex_);
  std::string serverKey() const REQUIRES(mutex_);
  bool viaProxy() const REQUIRES(mutex_);
  bool tunnelsThroughHttpProxy() const REQUIRES(mutex_);
  std::string connectRequest() const REQUIRES(mutex_);
  void resolve() REQUIRES(mutex_);
  void onResolved(HostResolver::Answer answer) REQUIRES(mutex_);
  void connectNext() REQUIRES(mutex_);
  void onConnectable() REQUIRES(mutex_);
  void onConnected() REQUIRES(mutex_);
  void startTunnel() REQUIRES(mutex_);
  void stepTunnel() REQUIRES(mutex_);
  void takeTunnelBytes(std::string_view bytes) REQUIRES(mutex_);
  void onTunnelReady() REQUIRES(mutex_);
  void stepHandshake() REQUIRES(mutex_);
  void pump() REQUIRES(mutex_);
  // Puts the next piece of the request body into outgoing_; false when there is none.
  bool fillOutgoing() REQUIRES(mutex_);
  void take(std::string_view bytes) REQUIRES(mutex_);
  void onPeerClosed() REQUIRES(mutex_);
  // After the head: whether an answer cut off by a closed or reset connection is still delivered.
  bool answerStandsWithoutItsEnd() const REQUIRES(mutex_);
  void endCutAnswer() REQUIRES(mutex_);
  void onBodyComplete(bool bytesLeftOver) REQUIRES(mutex_);
  bool serverAllowsReuse() const REQUIRES(mutex_);
  void fail(ErrorPtr error) REQUIRES(mutex_);
  void failTransfer(ErrorPtr error) REQUIRES(mutex_);
  // A connection lost mid-body: the body's bytes already read are handed over before the error.
  void failOnceRead(ErrorPtr error) REQUIRES(mutex_);
  void dropConnection() REQUIRES(mutex_);
  void watch(bool forRead, bool forWrite) REQUIRES(mutex_);
  // The socket is ready: the next step of the current phase, under the lock.
  void onReady() EXCLUDES(mutex_);
  void signal() REQUIRES(mutex_);
  // Hands the client its next event, outside the lock.
  void deliverEvent() EXCLUDES(mutex_);
  std::optional<Event> nextEvent() REQUIRES(mutex_);
  std::size_t buffered() const REQUIRES(mutex_) { return buffer_.size() - bufferOffset_; }

  mutable Mutex mutex_;
  const std::uint64_t serial_;
  const std::shared_ptr<const HttpMessage> request_;
  const std::shared_ptr<InputStream> body_;
  const std::shared_ptr<StreamSchedule> schedule_;
  bool persistent_ GUARDED_BY(mutex_) = false;
  std::optional<int> streamId_ GUARDED_BY(mutex_);
  TlsSettings tls_ GUARDED_BY(mutex_);
  std::optional<std::pair<std::string, int>> proxy_ GUARDED_BY(mutex_);
  std::optional<SocksProxy> socks_ GUARDED_BY(mutex_);

  Phase phase_ GUARDED_BY(mutex_) = Phase::Idle;
  std::optional<RunLoop::PendingWork> pending_ GUARDED_BY(mutex_);
  std::unique_ptr<SocketConnection> connection_ GUARDED_BY(mutex_);
  bool reused_ GUARDED_BY(mutex_) = false;
  std::vector<SocketAddress> addresses_ GUARDED_BY(mutex_);
  std::size_t nextAddress_ GUARDED_BY(mutex_) = 0;
  ErrorPtr lastConnectError_ GUARDED_BY(mutex_);

  // Opening the way through a proxy: what to send, how much went out, what came back.
  std::string tunnelOut_ GUARDED_BY(mutex_);
  std::size_t tunnelOutOffset_ GUARDED_BY(mutex_) = 0;
  std::string tunnelIn_ GUARDED_BY(mutex_);
  std::optional<HttpResponseHeadParser> connectParser_ GUARDED_BY(mutex_);
  std::unique_ptr<SocksHandshake> socksHandshake_ GUARDED_BY(mutex_);
  // The proxy refused the tunnel: its answer is the response, and the request never went out.
  bool tunnelRefused_ GUARDED_BY(mutex_) = false;

  // Sending: the frame being written, how much of it went out, and what it carries of the body.
  std::string outgoing_ GUARDED_BY(mutex_);
  std::size_t outgoingOffset_ GUARDED_BY(mutex_) = 0;
  bool outgoingIsBody_ GUARDED_BY(mutex_) = false;
  std::uint64_t outgoingChunkPayload_ GUARDED_BY(mutex_) = 0;
  bool chunkedBody_ GUARDED_BY(mutex_) = false;
  bool bodyQueued_ GUARDED_BY(mutex_) = false;
  bool stoppedSending_ GUARDED_BY(mutex_) = false;
  // A write that failed before the answer's head came: reported only if no answer can be read.
  ErrorPtr sendError_ GUARDED_BY(mutex_);
  std::optional<std::uint64_t> bodyLength_ GUARDED_BY(mutex_);
  std::uint64_t bodyBytesRead_ GUARDED_BY(mutex_) = 0;
  std::uint64_t bodyBytesWritten_ GUARDED_BY(mutex_) = 0;

  // Receiving.
  bool receivedAny_ GUARDED_BY(mutex_) = false;
  std::uint64_t responseBytesReceived_ GUARDED_BY(mutex_) = 0;
  HttpResponseHeadParser headParser_ GUARDED_BY(mutex_);
  std::shared_ptr<const HttpMessage> response_ GUARDED_BY(mutex_);
  std::optional<HttpBodyDecoder> decoder_ GUARDED_BY(mutex_);
  std::string buffer_ GUARDED_BY(mutex_);
  std::size_t bufferOffset_ GUARDED_BY(mutex_) = 0;
  bool readingPaused_ GUARDED_BY(mutex_) = false;
  bool bodyComplete_ GUARDED_BY(mutex_) = false;
  ErrorPtr error_ GUARDED_BY(mutex_);
  // The failure that comes once the reader has taken the bytes before it.
  ErrorPtr errorAfterBytes_ GUARDED_BY(mutex_);

  // Reporting.
  unsigned eventMask_ GUARDED_BY(mutex_) = 0;
  Client client_ GUARDED_BY(mutex_);
  bool eventPosted_ GUARDED_BY(mutex_) = false;
  bool openCompletedDue_ GUARDED_BY(mutex_) = false;
  bool headDue_ GUARDED_BY(mutex_) = false;
  bool bytesDue_ GUARDED_BY(mutex_) = false;
  bool errorReported_ GUARDED_BY(mutex_) = false;
  bool endReported_ GUARDED_BY(mutex_) = false;
};

}  // namespace pf
