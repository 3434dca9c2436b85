// Which proxy a request goes through: the environment's proxy settings for its URL, or a proxy
// auto-configuration script fetched over HTTP or read from a file. A script that cannot be fetched, read
// or evaluated leaves the request on a direct connection. Scripts run on a pool thread, never on the
// thread that runs requests: a script may wait on slow name lookups, and the other requests must not.

#include "core/http/HttpRequest.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MutexLock.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/ThreadPool.h"
#include "platform/foundation/Utf8.h"
#include "platform/net/FileInputStream.h"
#include "platform/net/HttpReadStream.h"
#include "platform/net/PacScript.h"
#include "platform/net/ProxySettings.h"

namespace core {

namespace {

// Proxy scripts are read in pieces of this size.
constexpr std::size_t kScriptChunkSize = 16384;
// A larger "script" is not one: the request goes direct rather than hold it in memory.
constexpr std::size_t kMaxScriptBytes = 1024 * 1024;

std::mutex& queueWidthGuard() {
  static std::mutex guard;
  return guard;
}

// The script download must not wait behind the requests that wait for it.
void widenSharedQueue(int by) {
  std::lock_guard lock(queueWidthGuard());
  const std::shared_ptr<pf::OperationQueue> queue = HttpRequest::sharedQueue();
  queue->setMaxConcurrentOperationCount(queue->maxConcurrentOperationCount() + by);
}

bool isUtf8(const pf::Data& bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  for (std::size_t at = 0; at < text.size();) {
    const pf::utf8::Character c = pf::utf8::decode(text, at);
    if (c.codePoint == pf::utf8::kReplacementCharacter && c.size == 1) return false;
    at += c.size;
  }
  return true;
}

// UTF-8 when the bytes are UTF-8, else ISO Latin 1 (which every byte string is).
std::string decodeScript(const pf::Data& bytes) {
  if (isUtf8(bytes)) return std::string(bytes.begin(), bytes.end());
  std::string text;
  for (std::uint8_t byte : bytes) pf::utf8::append(text, byte);
  return text;
}

std::atomic<std::chrono::milliseconds::rep>& proxyScriptTimeLimit() {
  static std::atomic<std::chrono::milliseconds::rep> limit{pf::ScriptHeap::Limits{}.time.count()};
  return limit;
}

// The first proxy the script names for the URL; nullopt when it names none or cannot be evaluated.
std::optional<pf::ProxyEntry> firstProxyFromScript(const std::string& source, const std::string& url,
                                                   const std::string& host) {
  pf::ErrorPtr error;
  pf::ScriptHeap::Limits limits;
  limits.time = std::chrono::milliseconds(proxyScriptTimeLimit().load());
  const std::shared_ptr<const pf::PacScript> compiled = pf::PacScript::compile(source, &error, limits);
  std::optional<std::vector<pf::ProxyEntry>> proxies;
  if (compiled) proxies = compiled->proxiesFor(url, host, &error);
  if (error) pf::logf("%@; connecting directly", error->localizedDescription());
  if (!proxies || proxies->empty()) return std::nullopt;
  return proxies->front();
}

const char* proxyTypeOf(pf::ProxyEntry::Type type) {
  switch (type) {
    case pf::ProxyEntry::Type::Https:
      return HttpRequest::kProxyTypeHTTPS;
    case pf::ProxyEntry::Type::Socks:
      return HttpRequest::kProxyTypeSOCKS;
    default:
      return HttpRequest::kProxyTypeHTTP;
  }
}

}  // namespace

void HttpRequest::setProxyScriptTimeLimit(std::chrono::milliseconds limit) {
  proxyScriptTimeLimit() = limit.count();
}

bool HttpRequest::configureProxies() {
  StepLock lock(*this);
  return configureProxiesLocked();
}

bool HttpRequest::configureProxiesLocked() {
  if (isPACFileRequest_ || proxyHost.get() || proxyPort != 0) return true;
  if (PACurl.get()) {
    fetchPACFileLocked();
    return false;
  }
  const std::optional<pf::Url> target = url();
  const std::optional<std::vector<pf::ProxyEntry>> proxies =
      pf::ProxySettings::current()->proxiesFor(target->scheme(), target->host(), target->portOrDefault());
  if (!proxies) {
    destroyReadStreamLocked();
    failWithErrorLocked(pf::Error::make(NetworkRequestErrorDomain,
                                        static_cast<long>(HttpRequestErrorCode::InternalErrorWhileBuildingRequest),
                                        "Unable to obtain information on proxy servers needed for request"));
    return false;
  }
  if (proxies->empty()) return true;
  const pf::ProxyEntry& first = proxies->front();
  if (first.type == pf::ProxyEntry::Type::AutoConfigurationUrl) {
    // A script address that is no URL leaves nothing to fetch: the request goes directly.
    PACurl.set(pf::Url::parse(first.autoConfigurationUrl));
    if (!PACurl.get()) return true;
    fetchPACFileLocked();
    return false;
  }
  useProxy(first);
  return true;
}

void HttpRequest::useProxy(const pf::ProxyEntry& entry) {
  if (entry.type == pf::ProxyEntry::Type::None || entry.type == pf::ProxyEntry::Type::AutoConfigurationUrl) {
    return;
  }
  proxyHost.set(entry.host);
  proxyPort = entry.port;
  proxyType.set(std::string(proxyTypeOf(entry.type)));
  // Credentials written into the proxy's address answer its challenge unless the caller gave some.
  if (entry.user && entry.password && !proxyUsername.get() && !proxyPassword.get()) {
    proxyUsername.set(entry.user);
    proxyPassword.set(entry.password);
  }
}

// An HTTP proxy carries http requests itself and tunnels https ones; a SOCKS proxy carries both.
void HttpRequest::applyProxyToStreamLocked() {
  const std::optional<std::string> host = proxyHost.get();
  if (!host || proxyPort == 0 || !readStream_) return;
  if (proxyType.get() == kProxyTypeSOCKS) {
    readStream_->setSocksProxy(
        pf::HttpReadStream::SocksProxy{*host, proxyPort.load(), proxyUsername.get(), proxyPassword.get()});
    return;
  }
  readStream_->setHttpProxy(std::make_pair(*host, proxyPort.load()));
}

void HttpRequest::cancelPACFileLoadLocked() {
  if (PACFileReadStream_) {
    PACFileReadStream_->close();
    PACFileReadStream_ = nullptr;
    PACFileData_.reset();
  }
  if (const Ptr download = std::move(PACFileRequest_)) {
    PACFileRequest_ = nullptr;
    // The download is a request of its own: it is let go past this step, under its own lock.
    deferLocked([download] { download->clearDelegatesAndCancel(); });
    widenSharedQueue(-1);
  }
}

void HttpRequest::fetchPACFileLocked() {
  const pf::Url script = *PACurl.get();
  if (script.scheme() == "http" || script.scheme() == "https") return downloadPACFileLocked(script);
  if (script.scheme() != "file") return startRequestLocked();
  PACFileReadStream_ = std::make_shared<pf::FileInputStream>(script.path());
  PACFileData_.emplace();
  if (!PACFileReadStream_->open()) return finishPACReadLocked(false);
  const std::weak_ptr<HttpRequest> weakSelf = selfPtr();
  const std::shared_ptr<pf::InputStream> stream = PACFileReadStream_;
  const std::string mode = runPlace_.get().mode;
  pf::RunLoop::current()->performAfter(
      timeOutSeconds,
      [weakSelf, stream] {
        if (const Ptr self = weakSelf.lock()) self->timeOutPACRead(stream);
      },
      mode);
  pf::RunLoop::current()->post([self = selfPtr(), stream] { self->readPACFile(stream); }, mode);
}

void HttpRequest::downloadPACFileLocked(const pf::Url& script) {
  const Ptr download = requestWithURL(script);
  {
    pf::MutexLock downloadLock(download->mutex_);
    download->isPACFileRequest_ = true;
  }
  download->maxResponseDataSize = kMaxScriptBytes;
  download->timeOutSeconds = timeOutSeconds.load();
  if (isSynchronous) {
    // Run past this step: the download's loop runs this request's posted work too, which takes the lock.
    deferLocked([self = selfPtr(), download] {
      download->startSynchronous();
      StepLock lock(*self);
      self->runPACScriptLocked(download->error.get() ? std::nullopt : download->responseString());
    });
    return;
  }
  PACFileRequest_ = download;
  const std::weak_ptr<HttpRequest> parent = selfPtr();
  const std::weak_ptr<HttpRequest> weakDownload = download;
  const auto finished = [parent, weakDownload] {
    const Ptr self = parent.lock();
    const Ptr script = weakDownload.lock();
    if (self && script) self->finishedDownloadingPACFile(script);
  };
  download->setCompletionBlock(finished);
  download->setFailureBlock(finished);
  widenSharedQueue(1);
  download->startAsynchronous();
}

void HttpRequest::finishedDownloadingPACFile(const Ptr& download) {
  StepLock lock(*this);
  // A request cancelled meanwhile has let its script download go.
  if (PACFileRequest_ != download) return;
  PACFileRequest_ = nullptr;
  widenSharedQueue(-1);
  runPACScriptLocked(download->error.get() ? std::nullopt : download->responseString());
}

// One "bytes available" step of the script file.
void HttpRequest::readPACFile(const std::shared_ptr<pf::InputStream>& stream) {
  StepLock lock(*this);
  if (PACFileReadStream_ != stream) return;
  std::uint8_t buffer[kScriptChunkSize];
  const long long count = stream->read(buffer, sizeof buffer);
  if (count <= 0) return finishPACReadLocked(count == 0);
  if (PACFileData_->size() + static_cast<std::size_t>(count) > kMaxScriptBytes) {
    pf::logf("The proxy script is larger than %zu bytes; connecting directly", kMaxScriptBytes);
    return finishPACReadLocked(false);
  }
  PACFileData_->insert(PACFileData_->end(), buffer, buffer + count);
  pf::RunLoop::current()->post([self = selfPtr(), stream] { self->readPACFile(stream); }, runPlace_.get().mode);
}

void HttpRequest::timeOutPACRead(const std::shared_ptr<pf::InputStream>& stream) {
  StepLock lock(*this);
  if (PACFileReadStream_ == stream) finishPACReadLocked(false);
}

void HttpRequest::finishPACReadLocked(bool atEnd) {
  PACFileReadStream_->close();
  PACFileReadStream_ = nullptr;
  std::optional<std::string> script;
  if (atEnd) script = decodeScript(*PACFileData_);
  PACFileData_.reset();
  runPACScriptLocked(script);
}

void HttpRequest::runPACScriptLocked(const std::optional<std::string>& script) {
  const std::optional<pf::Url> target = url();
  if (!script || !target) return startUnlessStoppedLocked();
  const std::weak_ptr<HttpRequest> weakSelf = selfPtr();
  pf::ThreadPool::shared().submit(
      pf::ThreadPool::Priority::Default,
      [weakSelf, source = *script, address = target->absoluteString(), host = target->host()] {
        const std::optional<pf::ProxyEntry> proxy = firstProxyFromScript(source, address, host);
        const Ptr self = weakSelf.lock();
        if (!self) return;
        self->performOnRequestThread([self, proxy] {
          StepLock lock(*self);
          if (proxy) self->useProxy(*proxy);
          self->startUnlessStoppedLocked();
        });
      });
}

void HttpRequest::startUnlessStoppedLocked() {
  if (!isCancelled() && !error.get()) startRequestLocked();
}

}  // namespace core
