#include "platform/media/HttpSource.h"

#include <algorithm>
#include <charconv>
#include <cstring>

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

constexpr char kMediaSourceMode[] = "MediaSourceMode";
// A read this far ahead of a whole answer reads on rather than asking again.
constexpr std::int64_t kSkipAhead = 256 * 1024;
// Bytes asked for at a time: a small piece first, so the first picture comes soon, doubling while the
// reads go on in order.
constexpr std::int64_t kFirstPieceBytes = 64 * 1024;
constexpr std::int64_t kLargestPieceBytes = 1024 * 1024;
constexpr int kMaxAttempts = 4;
constexpr int kMaxRedirects = 5;

// The total of "bytes 0-99/1234"; nullopt for "*" or anything unreadable.
std::optional<std::int64_t> totalOfContentRange(const std::string& value) {
  const auto slash = value.rfind('/');
  if (slash == std::string::npos) return std::nullopt;
  std::int64_t total = 0;
  const char* first = value.data() + slash + 1;
  const char* last = value.data() + value.size();
  const auto [end, problem] = std::from_chars(first, last, total);
  if (problem != std::errc() || end != last || total < 0) return std::nullopt;
  return total;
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

}  // namespace

HttpSource::HttpSource(Url url, double timeout) : url_(std::move(url)), timeout_(timeout) {}

HttpSource::~HttpSource() { closeStream(); }

void HttpSource::cancel() {
  MediaSource::cancel();
  // The reading thread's loop, once it read: woken, it sees the cancel.
  std::lock_guard lock(loopMutex_);
  if (loop_) loop_->wake();
}

long long HttpSource::readAt(std::int64_t offset, std::uint8_t* buffer, std::size_t size) {
  if (isCancelled()) return -1;
  if (!loop_) {
    std::lock_guard lock(loopMutex_);
    loop_ = RunLoop::current();
  }
  const auto inPiece = [&] {
    return offset >= pieceStart_ && offset < pieceStart_ + static_cast<std::int64_t>(piece_.size());
  };
  if (!inPiece()) {
    if (size_ && offset >= *size_) return 0;
    if (!fill(offset)) return -1;
    if (!inPiece()) return 0;  // the movie ends before the offset
  }
  const auto from = static_cast<std::size_t>(offset - pieceStart_);
  const std::size_t count = std::min(size, piece_.size() - from);
  std::memcpy(buffer, piece_.data() + from, count);
  return static_cast<long long>(count);
}

bool HttpSource::fill(std::int64_t offset) {
  const bool inOrder = offset == pieceStart_ + static_cast<std::int64_t>(piece_.size()) && !piece_.empty();
  pieceBytes_ = inOrder ? std::min(pieceBytes_ * 2, kLargestPieceBytes) : kFirstPieceBytes;
  piece_.clear();
  pieceStart_ = offset;
  if (!(whole_ && stream_ && offset >= position_ && offset <= position_ + kSkipAhead)) {
    attempts_ = 0;
    redirects_ = 0;
    if (!startAt(offset)) return false;
  }
  if (offset > position_ && !skip(offset - position_)) return false;
  pieceStart_ = position_;
  return collect(static_cast<std::size_t>(pieceBytes_));
}

bool HttpSource::collect(std::size_t count) {
  std::uint8_t buffer[16384];
  while (piece_.size() < count) {
    const long long got = readBody(buffer, std::min(sizeof buffer, count - piece_.size()));
    if (got < 0) return false;
    if (got == 0) break;
    piece_.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(got));
  }
  if (!whole_) closeStream();  // the piece is read; the next piece opens a connection of its own
  return true;
}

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
  closeStream();
  if (!proxy_) proxy_ = proxy();
  if (!proxy_) return false;
  auto request = HttpMessage::makeRequest("GET", url_);
  if (!request) {
    fail("no request can be made for " + url_.absoluteString());
    return false;
  }
  request->setHeaderField("Range", "bytes=" + std::to_string(offset) + "-" + std::to_string(offset + pieceBytes_ - 1));
  std::string cookies;
  for (const auto& cookie : HttpCookieStorage::sharedHTTPCookieStorage()->cookiesForURL(url_))
    cookies += (cookies.empty() ? "" : "; ") + cookie->name() + "=" + cookie->value();
  if (!cookies.empty()) request->setHeaderField("Cookie", cookies);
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
  stream_ = HttpReadStream::make(request);
  stream_->setAttemptPersistentConnection(true);
  if (proxy_->type == ProxyEntry::Type::Socks) {
    stream_->setSocksProxy(HttpReadStream::SocksProxy{proxy_->host, proxy_->port, proxy_->user, proxy_->password});
  } else if (proxy_->type == ProxyEntry::Type::Http || proxy_->type == ProxyEntry::Type::Https) {
    stream_->setHttpProxy(std::make_pair(proxy_->host, proxy_->port));
  }
  stream_->setClient(HttpReadStream::kOpenCompleted | HttpReadStream::kHasBytesAvailable |
                         HttpReadStream::kErrorOccurred | HttpReadStream::kEndEncountered,
                     [](HttpReadStream::Event) {});  // the wait rechecks after each event
  stream_->schedule(loop_, kMediaSourceMode);
  if (!stream_->open()) {
    fail("the request for " + url_.absoluteString() + " could not be sent");
    return false;
  }
  position_ = offset;
  return awaitHead() && readHead();
}

bool HttpSource::awaitHead() {
  const auto ready = [this] {
    return isCancelled() || stream_->responseHeader() || stream_->status() == HttpReadStream::Status::Error ||
           stream_->status() == HttpReadStream::Status::AtEnd;
  };
  if (!loop_->runUntilTrue(ready, timeout_, kMediaSourceMode)) {
    fail(url_.absoluteString() + " sent no answer within " + std::to_string(static_cast<int>(timeout_)) + " s");
    return false;
  }
  if (isCancelled()) return false;
  if (!stream_->responseHeader()) {
    const auto error = stream_->error();
    fail("no answer from " + url_.absoluteString() + (error ? ": " + error->localizedDescription() : ""));
    return false;
  }
  return true;
}

bool HttpSource::readHead() {
  const auto head = stream_->responseHeader();
  const int status = head->statusCode();
  const std::int64_t asked = position_;
  if (status == 206) {
    whole_ = false;
    if (auto range = head->headerField("Content-Range")) size_ = totalOfContentRange(*range);
    return true;
  }
  if (status == 200) {
    whole_ = true;
    size_ = contentLengthOf(*head);
    position_ = 0;  // the server sends the whole movie: read up to the byte asked for
    return true;
  }
  if (status == 416 && size_) {
    position_ = *size_;
    return true;
  }
  if ((status == 401 || status == 407) && ++attempts_ < kMaxAttempts) {
    auto& auth = status == 407 ? proxyAuth_ : serverAuth_;
    if (auth) {
      auth->update(challengeFields(*head));
    } else {
      auth = HttpAuthentication::fromResponse(status, challengeFields(*head));
    }
    const bool haveCredentials =
        status == 407 ? proxy_->user.has_value() : auth && serverCredentials(url_, *auth).has_value();
    if (auth && auth->isValid() && haveCredentials) return startAt(asked);
  }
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

bool HttpSource::skip(std::int64_t count) {
  std::uint8_t scrap[16384];
  while (count > 0) {
    const long long got = readBody(scrap, static_cast<std::size_t>(std::min<std::int64_t>(count, sizeof scrap)));
    if (got <= 0) {
      if (got == 0) fail("the stream of " + url_.absoluteString() + " ended before the byte asked for");
      return false;
    }
    count -= got;
  }
  return true;
}

long long HttpSource::readBody(std::uint8_t* buffer, std::size_t size) {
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
      const std::int64_t pieceEnd = whole_ || !size_ ? size_.value_or(0) : std::min(*size_, pieceStart_ + pieceBytes_);
      if (size_ && position_ < pieceEnd) {
        fail("the stream of " + url_.absoluteString() + " ended at byte " + std::to_string(position_) + " of " +
             std::to_string(*size_));
        return -1;
      }
      if (!size_ && whole_) size_ = position_;
      return 0;
    }
    if (!await()) return -1;
  }
}

bool HttpSource::await() {
  const auto ready = [this] {
    return isCancelled() || stream_->hasBytesAvailable() || stream_->status() == HttpReadStream::Status::Error ||
           stream_->status() == HttpReadStream::Status::AtEnd;
  };
  if (loop_->runUntilTrue(ready, timeout_, kMediaSourceMode)) return !isCancelled();
  fail(url_.absoluteString() + " sent nothing for " + std::to_string(static_cast<int>(timeout_)) + " s");
  return false;
}

void HttpSource::closeStream() {
  if (!stream_) return;
  stream_->setClient(0, nullptr);
  stream_->close();
  stream_->unschedule();
  stream_.reset();
}

void HttpSource::fail(std::string why) {
  if (error_.empty()) error_ = std::move(why);
  closeStream();
}

}  // namespace pf
