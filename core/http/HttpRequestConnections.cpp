// The persistent-connection side of an HttpRequest: choosing, giving back and dropping pool records,
// whether the server lets a connection be reused, scheduling the read stream on the request's run loop,
// and the network activity indicator that follows the scheduled streams.

#include <atomic>

#include "core/http/ConnectionPool.h"
#include "core/http/HttpRequest.h"
#include "platform/foundation/Mutex.h"
#include "platform/foundation/MutexLock.h"
#include "platform/foundation/TextHelpers.h"
#include "platform/foundation/Timer.h"
#include "platform/net/HttpMessage.h"
#include "platform/net/HttpReadStream.h"

namespace core {

namespace {

constexpr double kIndicatorHideDelay = 0.5;

std::atomic<bool>& indicatorVisible() {
  static std::atomic<bool> visible{false};
  return visible;
}

// The one look at the indicator waiting on the main loop, however many requests end meanwhile: a
// timer per request piled up there while the loop's clock stood still, and every turn looked at each.
struct PendingIndicatorHide {
  pf::Mutex mutex;
  std::weak_ptr<pf::Timer> timer GUARDED_BY(mutex);
};

PendingIndicatorHide& pendingIndicatorHide() {
  static PendingIndicatorHide pending;
  return pending;
}

// The integer after `key` in a "Keep-Alive" value; 0 when absent.
int keepAliveNumber(const std::string& value, const std::string& key) {
  const std::size_t at = value.find(key);
  if (at == std::string::npos) return 0;
  try {
    return std::stoi(value.substr(at + key.size()));
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace

std::shared_ptr<pf::HttpReadStream> HttpRequest::attachConnectionLocked() {
  expirePersistentConnections();
  const pf::Url address = *url_.get();
  if (address.host().empty() || address.scheme().empty()) {
    connectionInfo_ = nullptr;
    shouldAttemptPersistentConnection = false;
  }
  if (!shouldAttemptPersistentConnection) return nullptr;
  ConnectionPool& pool = ConnectionPool::shared();
  if (!requestID.get()) requestID.set(pool.nextRequestNumber());
  const ConnectionPool::Server server{address.scheme(), address.host(), address.port().value_or(0)};
  ConnectionPool::Attachment attached =
      pool.attach(connectionInfo_, server, *requestID.get(), readStream_, pf::Date::now().seconds);
  connectionInfo_ = attached.record;
  // Streams with the same id share one socket.
  readStream_->setAttemptPersistentConnection(true);
  readStream_->setStreamId(pool.idOf(connectionInfo_));
  return std::move(attached.setAside);
}

void HttpRequest::decideConnectionReuse(const pf::HttpMessage& response) {
  connectionCanBeReused = false;
  if (!shouldAttemptPersistentConnection) return;
  const std::string connection = pf::text::lowercase(response.headerField("Connection").value_or(""));
  if ((response.version() == pf::HttpMessage::kVersion1_0 && connection != "keep-alive") ||
      connection == "close") {
    return;
  }
  const std::optional<std::string> keepAlive = response.headerField("Keep-Alive");
  if (!keepAlive) {
    connectionCanBeReused = true;
    return;
  }
  const std::string terms = pf::text::lowercase(*keepAlive);
  const int timeout = keepAliveNumber(terms, "timeout=");
  const int max = keepAliveNumber(terms, "max=");
  // A server about to close the connection after a few more requests is not worth keeping.
  if (max > 5) {
    connectionCanBeReused = true;
    persistentConnectionTimeoutSeconds = timeout;
  }
}

void HttpRequest::releaseConnectionLocked() {
  if (!connectionCanBeReused) unscheduleReadStreamLocked();
  if (!connectionInfo_) return;
  ConnectionPool::shared().release(connectionInfo_, pf::Date::now().seconds + persistentConnectionTimeoutSeconds);
}

void HttpRequest::dropConnectionLocked() {
  if (connectionInfo_) ConnectionPool::shared().drop(connectionInfo_);
}

std::optional<int> HttpRequest::connectionID() const {
  pf::MutexLock lock(mutex_);
  if (!connectionInfo_) return std::nullopt;
  return ConnectionPool::shared().idOf(connectionInfo_);
}

void HttpRequest::expirePersistentConnections() {
  // Closing the stream closes the socket it kept for reuse.
  for (const auto& stream : ConnectionPool::shared().removeExpired(pf::Date::now().seconds)) stream->close();
}

// ---- the read stream on the run loop ----

void HttpRequest::scheduleReadStreamLocked() {
  if (!readStream_ || readStreamIsScheduled_) return;
  if (ConnectionPool::shared().streamScheduled()) showNetworkActivityIndicator();
  lastActivityTime_ = pf::Date::now();
  const RunPlace place = runPlace_.get();
  const std::shared_ptr<pf::RunLoop> loop = place.loop.lock();
  readStream_->schedule(loop ? loop : pf::RunLoop::current(), place.mode);
  readStreamIsScheduled_ = true;
  transferUnderWay_.emplace();
}

// The stream keeps its client: while unscheduled it delivers nothing.
void HttpRequest::unscheduleReadStreamLocked() {
  if (!readStream_ || !readStreamIsScheduled_) return;
  if (ConnectionPool::shared().streamUnscheduled()) hideNetworkActivityIndicatorAfterDelay();
  readStream_->unschedule();
  readStreamIsScheduled_ = false;
  transferUnderWay_.reset();
}

void HttpRequest::destroyReadStreamLocked() {
  if (!readStream_) return;
  unscheduleReadStreamLocked();
  // A reusable stream that reached its end stays open so its socket survives for the next request. One
  // left mid-answer (a cancel) is closed: no one will read the rest, and until the server hung up it
  // would hold its socket and count as network work under way.
  if (!connectionCanBeReused || readStream_->status() != pf::HttpReadStream::Status::AtEnd) readStream_->close();
  readStream_.reset();
}

// ---- network activity indicator ----

bool HttpRequest::isNetworkInUse() {
  return ConnectionPool::shared().hasOpenStreams();
}

void HttpRequest::setShouldUpdateNetworkActivityIndicator(bool shouldUpdate) {
  ConnectionPool::shared().setShouldUpdateNetworkActivityIndicator(shouldUpdate);
}

bool HttpRequest::isNetworkActivityIndicatorVisible() {
  return indicatorVisible();
}

void HttpRequest::showNetworkActivityIndicator() {
  indicatorVisible() = true;
}

void HttpRequest::hideNetworkActivityIndicator() {
  indicatorVisible() = false;
}

void HttpRequest::hideNetworkActivityIndicatorAfterDelay() {
  // A request starting within the delay keeps the indicator on, so quick successions do not flicker.
  PendingIndicatorHide& pending = pendingIndicatorHide();
  pf::MutexLock lock(pending.mutex);
  if (const auto timer = pending.timer.lock(); timer && timer->isValid()) return;
  pending.timer = pf::RunLoop::main()->performAfter(
      kIndicatorHideDelay,
      [] {
        // Let go first: a request ending from here on asks for a look of its own.
        {
          PendingIndicatorHide& done = pendingIndicatorHide();
          pf::MutexLock lockDone(done.mutex);
          done.timer.reset();
        }
        hideNetworkActivityIndicatorIfNeeeded();
      },
      pf::RunLoop::kCommonModes);
}

void HttpRequest::hideNetworkActivityIndicatorIfNeeeded() {
  if (!ConnectionPool::shared().hasOpenStreams()) hideNetworkActivityIndicator();
}

}  // namespace core
