// Running an HttpRequest: starting it synchronously or queued, preparing and opening the exchange, the
// status timer with its time-out, redirects, cancelling and failing.

#include <chrono>
#include <exception>
#include <filesystem>
#include <optional>
#include <typeinfo>

#include "core/http/BandwidthMeter.h"
#include "core/http/ConnectionPool.h"
#include "core/http/HttpRequest.h"
#include "core/http/ResponseSpool.h"
#include "core/http/RequestLogRedactor.h"
#include "core/http/RequestThread.h"
#include "core/http/ThrottledInputStream.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MutexLock.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TurnMonitor.h"
#include "platform/foundation/TypeName.h"
#include "platform/net/HttpMessage.h"
#include "platform/net/HttpReadStream.h"

namespace core {

namespace {

constexpr char kSynchronousMode[] = "HttpRequestRunLoopMode";
constexpr double kStatusInterval = 0.25;
constexpr int kMaxRedirects = 5;
// A remote call that keeps trickling in still ends: after this many time-outs from its start.
constexpr double kWholeCallTimeOuts = 4;
constexpr unsigned kStreamEvents = pf::HttpReadStream::kHasBytesAvailable |
                                   pf::HttpReadStream::kErrorOccurred | pf::HttpReadStream::kEndEncountered;

pf::ErrorPtr buildingError(const char* description) {
  return pf::Error::make(NetworkRequestErrorDomain,
                         static_cast<long>(HttpRequestErrorCode::InternalErrorWhileBuildingRequest),
                         description);
}

// Code 10: the exception's name as description, its reason as failure reason.
pf::ErrorPtr exceptionError(const std::string& name, const std::string& reason) {
  const long code = static_cast<long>(HttpRequestErrorCode::UnhandledException);
  const pf::Dictionary exceptionInfo{{"name", name}, {"reason", reason}};
  const auto underlying = std::make_shared<pf::Error>(NetworkRequestErrorDomain, code, exceptionInfo);
  return std::make_shared<pf::Error>(NetworkRequestErrorDomain, code,
                                     pf::Dictionary{{pf::kLocalizedDescriptionKey, name},
                                                    {pf::kLocalizedFailureReasonKey, reason},
                                                    {pf::kUnderlyingErrorKey, underlying}});
}

bool keepsRecordOnFailure(const pf::ErrorPtr& error) {
  if (!error || error->domain() != NetworkRequestErrorDomain) return false;
  const auto code = static_cast<HttpRequestErrorCode>(error->code());
  return code == HttpRequestErrorCode::Authentication || code == HttpRequestErrorCode::TooManyRedirects;
}

}  // namespace

pf::ErrorPtr HttpRequest::errorOfThrow(const std::exception_ptr& thrown) {
  try {
    std::rethrow_exception(thrown);
  } catch (const pf::ContractViolation& e) {
    return exceptionError(e.name(), e.what());
  } catch (const std::exception& e) {
    return exceptionError(pf::readableTypeName(typeid(e)), e.what());
  } catch (...) {
    return exceptionError("unknown exception", "");
  }
}

HttpRequest::Ptr HttpRequest::selfPtr() {
  return sharedAs<HttpRequest>();
}

std::shared_ptr<pf::RunLoop> HttpRequest::threadForRequest(const Ptr& request) {
  (void)request;
  return RequestThread::runLoop();
}

std::shared_ptr<pf::OperationQueue> HttpRequest::sharedQueue() {
  static const std::shared_ptr<pf::OperationQueue> queue = [] {
    auto made = std::make_shared<pf::OperationQueue>();
    made->setMaxConcurrentOperationCount(4);
    return made;
  }();
  return queue;
}

void HttpRequest::performOnRequestThread(std::function<void()> block) {
  const RunPlace place = runPlace_.get();
  std::shared_ptr<pf::RunLoop> loop = place.loop.lock();
  const std::string mode = loop ? place.mode : pf::RunLoop::kDefaultMode;
  if (!loop) loop = threadForRequest(selfPtr());
  loop->post(std::move(block), mode);
}

std::string HttpRequest::runLoopMode() const {
  return runPlace_.get().mode;
}

// ---- starting ----

void HttpRequest::startSynchronous() {
  // The main thread waits for the whole exchange: named by its path (no query, which may carry
  // secrets) so the turn monitor sees it; a caller's own name for the call, started first, wins.
  std::optional<pf::TurnMonitor::Wait> wait;
  if (pf::TurnMonitor::enabled() && pf::RunLoop::isMainThread()) {
    const auto address = url();
    wait.emplace(address ? address->encodedPath() : std::string("(no address)"));
  }
  std::shared_ptr<pf::RunLoop> loop = pf::RunLoop::current();
  isSynchronous = true;
  runPlace_.set(RunPlace{loop, kSynchronousMode});
  inProgress = true;
  if (!isCancelled() && !complete) {
    main();
    // Only this request's stream, timer and reports run meanwhile: they are the only work in this
    // mode. A main thread running it also runs the reports it posted to itself before returning.
    const auto done = [this] { return complete && reportsUnderWay_ == 0; };
    while (!done()) loop->runUntilTrue(done, 3600, kSynchronousMode);
  }
  inProgress = false;
  // The caller's loop no longer runs this mode: later work for the request goes to the request thread.
  runPlace_.update([](RunPlace& place) { place.loop.reset(); });
}

bool HttpRequest::startOnCallingThread(const std::string& mode, const std::function<bool()>& claim) {
  // Bound first: whoever learns of the request from the claim and cancels it posts to this loop.
  runPlace_.set(RunPlace{pf::RunLoop::current(), mode});
  if (!claim()) {
    runPlace_.set(RunPlace{});
    return false;
  }
  isSynchronous = true;
  inProgress = true;
  main();
  return true;
}

bool HttpRequest::hasEnded() const {
  pf::MutexLock lock(mutex_);
  const auto giveUp =
      std::chrono::steady_clock::now() + std::chrono::duration<double>(kFinishGateWaitSeconds);
  const auto gateRunsElsewhere = [this]() REQUIRES(mutex_) {
    return finishGateUnderWay_ && finishGateThread_ != std::this_thread::get_id();
  };
  while (gateRunsElsewhere()) {
    if (!lock.waitUntil(finishGateEnded_, giveUp)) break;
  }
  if (gateRunsElsewhere()) return false;
  return ended_;
}

void HttpRequest::startAsynchronous() {
  sharedQueue()->addOperation(selfPtr());
}

void HttpRequest::main() {
  if (!isSynchronous && !RequestThread::isCurrent()) {
    inProgress = true;
    const Ptr self = selfPtr();
    threadForRequest(self)->post([self] { self->main(); }, pf::RunLoop::kDefaultMode);
    return;
  }
  runPlace_.update([](RunPlace& place) { place.loop = pf::RunLoop::current(); });
  try {
    runPreparation();
  } catch (...) {
    failWithThrow(std::current_exception());
  }
}

void HttpRequest::runPreparation() {
  bool ready = false;
  {
    StepLock lock(*this);
    ready = prepareLocked();
  }
  if (!ready) return;
  if (const Ptr main = mainRequest.get().lock()) {
    // The request this one stands in for builds its headers under its own lock.
    main->buildRequestHeaders();
  } else {
    // A subclass builds its body through the public operations, which take the lock themselves.
    buildPostBody();
    if (error.get()) return;
  }
  StepLock lock(*this);
  prepareMessageLocked();
}

bool HttpRequest::prepareLocked() {
  beginBackgroundTask();
  if (error.get()) {
    complete = true;
    markAsFinishedLocked();
    return false;
  }
  complete = false;
  didUseCachedResponse = false;
  if (!url_.get()) {
    failWithErrorLocked(unableToCreateRequestError());
    return false;
  }
  return true;
}

void HttpRequest::prepareMessageLocked() {
  const std::optional<pf::Url> address = url_.get();
  const std::string method = requestMethod_.get();
  if (method != "GET") downloadCache.set({});
  requestMessage_ = pf::HttpMessage::makeRequest(
      method, *address, useHTTPVersionOne ? pf::HttpMessage::kVersion1_0 : pf::HttpMessage::kVersion1_1);
  if (!requestMessage_) return failWithErrorLocked(unableToCreateRequestError());
  buildRequestHeadersLocked();
  if (error.get()) return;
  if (answerFromCacheBeforeSendingLocked()) return;
  applyAuthorizationHeaderLocked();
  for (const auto& [name, value] : requestHeaders.get().value_or(pf::Dictionary{})) {
    if (value.string()) requestMessage_->setHeaderField(name, *value.string());
  }
  if (configureProxiesLocked()) startRequestLocked();
}

std::shared_ptr<pf::InputStream> HttpRequest::makeBodyStreamLocked() {
  const Ptr self = selfPtr();
  const std::optional<std::string> file = postBodyFilePath.get();
  std::error_code ignored;
  if (shouldStreamPostDataFromDisk && file && std::filesystem::exists(*file, ignored)) {
    return ThrottledInputStream::inputStreamWithFileAtPath(compressedPostBodyFilePath_.value_or(*file), self);
  }
  const std::optional<pf::Data> compressed =
      shouldCompressRequestBody ? compressedPostBody_ : std::optional<pf::Data>{};
  return postBody.read([&](const std::optional<pf::Data>& body) -> std::shared_ptr<pf::InputStream> {
    if (!body || body->empty()) return nullptr;
    return ThrottledInputStream::inputStreamWithData(compressed ? *compressed : *body, self);
  });
}

void HttpRequest::startRequest() {
  StepLock lock(*this);
  startRequestLocked();
}

void HttpRequest::startRequestLocked() {
  if (isCancelled()) return;
  const Ptr self = selfPtr();
  performBlockOnMainThread([self] { self->requestStarted(); });
  downloadComplete_ = false;
  complete = false;
  totalBytesRead = 0;
  lastBytesRead_ = 0;
  const std::optional<pf::Url> address = url_.get();
  if (redirectCount_ == 0) originalURL.set(address);
  if (totalBytesSent > 0) removeUploadProgressSoFar();
  lastBytesSent_ = 0;
  contentLength = 0;
  responseHeaders.set(std::nullopt);
  if (!downloadDestinationPath.get()) rawResponseData.set(pf::Data{});
  inflatedResponseData_.set(std::nullopt);
  responseSpool_.set(nullptr);
  readStreamIsScheduled_ = false;
  if (!requestMessage_) return failWithErrorLocked(buildingError("Unable to create read stream"));

  readStream_ = pf::HttpReadStream::make(requestMessage_, makeBodyStreamLocked());
  if (address->scheme() == "https" && !validatesSecureCertificate) {
    pf::TlsSettings loose;
    loose.validatesCertificateChain = false;
    loose.allowsExpiredCertificates = true;
    loose.allowsAnyRoot = true;
    loose.peerName = "";
    readStream_->setTlsSettings(loose);
  }
  applyProxyToStreamLocked();
  const std::shared_ptr<pf::HttpReadStream> setAside = attachConnectionLocked();
  const std::weak_ptr<HttpRequest> weakSelf = self;
  const std::weak_ptr<pf::HttpReadStream> weakStream = readStream_;
  readStream_->setClient(kStreamEvents, [weakSelf, weakStream](pf::HttpReadStream::Event event) {
    if (const Ptr request = weakSelf.lock()) request->handleEventOfStream(event, weakStream);
  });
  const std::optional<double> resume = BandwidthMeter::shared().throttleResumeDate();
  if (!resume || *resume <= pf::Date::now().seconds) scheduleReadStreamLocked();
  if (!readStream_->open()) {
    connectionCanBeReused = false;
    destroyReadStreamLocked();
    return failWithErrorLocked(buildingError("Unable to start HTTP connection"));
  }
  if (setAside && setAside != readStream_) setAside->close();

  if (!isHEADRequestForAnother()) {
    if (shouldResetUploadProgress) {
      incrementUploadSizeBy(showAccurateProgress ? static_cast<long long>(postLength.load()) : 1);
      updateProgressIndicator(uploadProgressDelegate(), 0, 1);
    }
    if (shouldResetDownloadProgress && partialDownloadSize == 0) {
      updateProgressIndicator(downloadProgressDelegate(), 0, 1);
    }
  }
  lastActivityTime_ = pf::Date::now();
  attemptStartTime_ = lastActivityTime_;
  responseBytesSeen_ = 0;
  startStatusTimerLocked();
}

void HttpRequest::startStatusTimerLocked() {
  const std::weak_ptr<HttpRequest> weakSelf = selfPtr();
  auto timer = pf::Timer::make(kStatusInterval, true, [weakSelf](pf::Timer&) {
    const Ptr request = weakSelf.lock();
    if (!request) return;
    request->checkRequestStatus();
    if (!request->inProgress) request->setStatusTimer(nullptr);
  });
  pf::RunLoop::current()->addTimer(timer, runPlace_.get().mode);
  setStatusTimerLocked(timer);
}

// ---- status timer ----

void HttpRequest::checkRequestStatus() {
  StepLock lock(*this);
  checkRequestStatusLocked();
}

void HttpRequest::checkRequestStatusLocked() {
  if (isCancelled() || complete) return;
  performThrottlingLocked();
  // Bytes of the status line and headers are activity too, though none can be read before the head ends.
  if (readStream_) {
    const std::uint64_t received = readStream_->responseBytesReceived();
    if (received > responseBytesSeen_) {
      responseBytesSeen_ = received;
      lastActivityTime_ = pf::Date::now();
    }
  }
  if (shouldTimeOutLocked()) {
    if (retryCount < numberOfTimesToRetryOnTimeout) return retryAfterTimeOutLocked();
    failWithErrorLocked(requestTimedOutError());
    cancelLoadLocked();
    complete = true;
    return;
  }
  if (!readStream_) return;
  if (postLength > 0) {
    lastBytesSent_ = totalBytesSent;
    totalBytesSent = readStream_->requestBytesWritten();
    if (totalBytesSent > lastBytesSent_) {
      lastActivityTime_ = pf::Date::now();
      incrementBandwidthUsedInLastSecond(static_cast<unsigned long>(totalBytesSent - lastBytesSent_));
    }
  }
  updateProgressIndicatorsLocked();
}

bool HttpRequest::shouldTimeOutLocked() {
  if (!readStream_ || !readStreamIsScheduled_ || !lastActivityTime_ || timeOutSeconds <= 0) return false;
  const double now = pf::Date::now().seconds;
  if (isWholeCallLimited() && attemptStartTime_ &&
      now - attemptStartTime_->seconds > kWholeCallTimeOuts * timeOutSeconds) {
    return true;
  }
  const double idle = now - lastActivityTime_->seconds;
  if (idle <= timeOutSeconds) return false;
  // The first buffer of a body leaves without showing as progress, so a body gets half as long again.
  if (postLength == 0 || (uploadBufferSize_ > 0 && totalBytesSent > uploadBufferSize_)) return true;
  return idle > 1.5 * timeOutSeconds;
}

bool HttpRequest::isWholeCallLimited() const {
  return !downloadDestinationPath.get() && !shouldStreamPostDataFromDisk;
}

void HttpRequest::retryAfterTimeOutLocked() {
  ++retryCount;
  // The stalled connection is not offered to anyone again, and the next attempt opens its files anew.
  connectionCanBeReused = false;
  dropConnectionLocked();
  connectionInfo_ = nullptr;
  destroyReadStreamLocked();
  closeDownloadStreamsLocked();
  refreshRangeForRetryLocked();
  startRequestLocked();
}

void HttpRequest::refreshRangeForRetryLocked() {
  partialDownloadSize = 0;
  updatePartialDownloadSizeLocked();
  if (partialDownloadSize > 0) {
    const std::string range = pf::format("bytes=%llu-", partialDownloadSize.load());
    addRequestHeader("Range", range);
    if (requestMessage_) requestMessage_->setHeaderField("Range", range);
    return;
  }
  requestHeaders.update([](std::optional<pf::Dictionary>& headers) {
    if (headers) headers->erase("Range");
  });
  if (!requestMessage_ || !requestMessage_->headerField("Range")) return;
  // A message cannot drop a field: make it again without the range.
  auto fresh = pf::HttpMessage::makeRequest(requestMessage_->method(), requestMessage_->url(),
                                            requestMessage_->version());
  for (const pf::HttpMessage::Field& field : requestMessage_->headerFields()) {
    if (field.name != "Range") fresh->setHeaderField(field.name, field.value);
  }
  requestMessage_ = fresh;
}

// ---- redirects ----

void HttpRequest::redirectToURL(const pf::Url& newURL) {
  {
    pf::MutexLock lock(mutex_);
    redirectURL_ = newURL;
  }
  const Ptr self = selfPtr();
  performOnRequestThread([self] { self->performRedirect(); });
}

void HttpRequest::performRedirect() {
  StepLock lock(*this);
  performRedirectLocked();
}

void HttpRequest::performRedirectLocked() {
  // A request cancelled while its redirect waited for the delegate goes nowhere.
  if (!redirectURL_ || ended_) return;
  const std::optional<pf::Url> from = url_.get();
  const bool sameOrigin = from && from->scheme() == redirectURL_->scheme() &&
                          from->host() == redirectURL_->host() &&
                          from->portOrDefault() == redirectURL_->portOrDefault();
  url_.set(std::move(redirectURL_));
  redirectURL_.reset();
  requestMessage_.reset();
  requestAuthentication_.reset();
  proxyAuthentication_.reset();
  complete = true;
  needsRedirect_ = false;
  ++redirectCount_;
  if (redirectCount_ > kMaxRedirects) return failWithErrorLocked(tooMuchRedirectionError());
  // The request's credentials are for the server that asked: another one has to ask for its own.
  if (!sameOrigin) {
    username.set(std::nullopt);
    password.set(std::nullopt);
    authenticationScheme.set(std::nullopt);
    requestCredentials.set(std::nullopt);
  }
  if (haveBuiltRequestHeaders) {
    // Headers kept for the new address: its cookies, not the old server's.
    // Credentials sent ahead of a challenge are for the old server only.
    requestHeaders.update([sameOrigin](std::optional<pf::Dictionary>& headers) {
      if (!headers) return;
      headers->erase("Cookie");
      if (!sameOrigin) headers->erase("Authorization");
    });
    applyCookieHeader();
  }
  // Started again once this step is over: a subclass builds its body under the lock's own takes.
  deferLocked([self = selfPtr()] { self->main(); });
}

void HttpRequest::followRedirectAfterStep() {
  if (!willAskDelegateToConfirmRedirect()) performRedirect();
}

// ---- cancelling and failing ----

void HttpRequest::cancel() {
  // A request that is over has nothing to cancel, and a synchronous one's loop may never run again.
  if (complete && !inProgress) return;
  const Ptr self = selfPtr();
  performOnRequestThread([self] { self->cancelOnRequestThread(); });
}

void HttpRequest::cancelOnRequestThread() {
  StepLock lock(*this);
  // Between attempts (a redirect waiting for its delegate, a credential question) it is complete but
  // not ended, and a cancel ends it.
  if (isCancelled() || ended_) return;
  failWithErrorLocked(requestCancelledError());
  complete = true;
  cancelLoadLocked();
  pf::Operation::cancel();
}

void HttpRequest::clearDelegatesAndCancel() {
  {
    // No step of the engine is half-way through a report's set-up meanwhile.
    pf::MutexLock lock(mutex_);
    {
      pf::MutexLock listenersLock(listenersMutex_);
      delegate_.reset();
      queue_.reset();
      uploadProgressDelegate_.reset();
      downloadProgressDelegate_.reset();
    }
    pf::MutexLock blocksLock(blocksMutex_);
    blocks_ = HandlerBlocks{};
  }
  cancel();
}

void HttpRequest::cancelLoad() {
  StepLock lock(*this);
  cancelLoadLocked();
}

void HttpRequest::cancelLoadLocked() {
  cancelPACFileLoadLocked();
  destroyReadStreamLocked();
  if (postBodyReadStream_) {
    postBodyReadStream_->close();
    postBodyReadStream_.reset();
  }
  if (!downloadComplete_ && !downloadDestinationPath.get()) {
    rawResponseData.set(std::nullopt);
    inflatedResponseData_.set(std::nullopt);
    responseSpool_.set(nullptr);
  }
  if (downloadDestinationPath.get()) {
    closeDownloadStreamsLocked();
    // Bytes of a compressed answer cannot be continued by a range of the file itself: no resume from them.
    if (!downloadComplete_ && (!allowResumeForFileDownloads || isResponseCompressed())) {
      removeTemporaryFileLocked(TemporaryFile::Download);
    }
    removeTemporaryFileLocked(TemporaryFile::UncompressedDownload);
  }
  if (authenticationNeeded == 0 && !willRetryRequest && didCreateTemporaryPostDataFile) {
    removeTemporaryFileLocked(TemporaryFile::Upload);
    removeTemporaryFileLocked(TemporaryFile::CompressedUpload);
  }
}

void HttpRequest::failWithError(const pf::ErrorPtr& theError) {
  StepLock lock(*this);
  failWithErrorLocked(theError);
}

void HttpRequest::failWithErrorLocked(const pf::ErrorPtr& theError) {
  complete = true;
  abandonCredentialQuestion();
  if (!keepsRecordOnFailure(theError)) {
    dropConnectionLocked();
    destroyReadStreamLocked();
  }
  if (connectionCanBeReused && connectionInfo_) {
    ConnectionPool::shared().setExpiry(connectionInfo_, pf::Date::now().seconds + persistentConnectionTimeoutSeconds);
  }
  wakeRequestRunLoop();
  if (isCancelled() || error.get()) {
    ended_ = true;
    return;
  }
  // The cache's copy may answer instead, or redirect the request on.
  if (answerFromCacheOnFailureLocked()) return;
  ended_ = true;
  const std::optional<pf::Url> address = url_.get();
  // A cancellation is the caller's choice, not a failure: the log says so in words of its own.
  if (theError == requestCancelledError()) {
    pf::logf("HTTP request to %@ cancelled", RequestLogRedactor::redactedURL(address));
  } else {
    pf::logf("HTTP request to %@ failed: %@", RequestLogRedactor::redactedURL(address),
             theError->localizedDescription());
  }
  error.set(theError);
  Ptr target = selfPtr();
  if (const Ptr main = mainRequest.get().lock()) {
    // The request this one stands in for reports once, whichever of the two fails first.
    target = main->error.get() ? nullptr : main;
    if (target) main->error.set(theError);
  }
  if (target && isPACFileRequest_) {
    // The script's download tells the request that waits for it at once, past this step.
    deferLocked([target] { target->reportFailure(); });
  } else if (target) {
    performBlockOnMainThread([target] { target->reportFailure(); });
  }
  if (inProgress) markAsFinishedLocked();
}

void HttpRequest::wakeRequestRunLoop() {
  if (const std::shared_ptr<pf::RunLoop> loop = runPlace_.get().loop.lock()) loop->wake();
}

}  // namespace core
