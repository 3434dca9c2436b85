/*
 * Builds, copies and configures HTTP requests and manages their locks and listeners. Most settings
 * are individually synchronized fields, read with get or load and written with set. Delegates and
 * the queue share listenersMutex_, handler blocks and the finish gate share blocksMutex_, and step
 * state such as the status timer, ended_ and afterStep_ lives under mutex_. StepLock takes mutex_
 * and, on release, runs the work queued by deferLocked outside the lock, turning any throw into a
 * failure of the request. The destructor stops the timer and the stream and hands the handler
 * blocks to the main thread to be released.
 */
#include "core/http/HttpRequest.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/MutexLock.h"
#include "platform/net/HttpMessage.h"

namespace core {

// The timeout and the cache start from the class defaults; every other field keeps its member
// initializer.
HttpRequest::HttpRequest(std::optional<pf::Url> url)
    : timeOutSeconds(defaultTimeOutSeconds()), downloadCache(defaultCache()), url_(std::move(url)) {}

HttpRequest::~HttpRequest() {
  {
    // Nobody else holds the request now: the lock only meets the helper's contract.
    pf::MutexLock lock(mutex_);
    // Invalidating keeps the status timer from firing for a request that is being destroyed.
    if (statusTimer_) statusTimer_->invalidate();
    // A request dropped mid-exchange no longer counts as network use.
    unscheduleReadStreamLocked();
  }
  // This runs after mutex_ is released. The blocks are moved out so that none of them is destroyed
  // off the main thread.
  releaseBlocksOnMainThread();
}

HttpRequest::StepLock::StepLock(HttpRequest& request) : request_(request) {
  request_.mutex_.lock();
}

HttpRequest::StepLock::~StepLock() {
  // The deferred work is moved out and run only after unlock, so that the work, and failWithThrow
  // when it throws, can take StepLock again.
  std::vector<std::function<void()>> after = std::move(request_.afterStep_);
  // clear puts the moved-from vector into a known empty state for the next step.
  request_.afterStep_.clear();
  request_.mutex_.unlock();
  // Items run in order; a throw from one fails the request, and the rest still run.
  for (const std::function<void()>& work : after) request_.runAfterStep(work);
}

void HttpRequest::runAfterStep(const std::function<void()>& work) {
  try {
    work();
  } catch (...) {
    failWithThrow(std::current_exception());
  }
}

void HttpRequest::failWithThrow(const std::exception_ptr& thrown) {
  try {
    // The error is built before the lock is taken.
    const pf::ErrorPtr failure = errorOfThrow(thrown);
    StepLock lock(*this);
    // Its end is told already: what throws later changes nothing for whoever waits on it.
    if (ended_) return logThrow(*failure, "after the request ended");
    logThrow(*failure, "failing the request");
    // Otherwise the throw becomes the request's failure, under the same lock as the rest of the
    // step state.
    failWithErrorLocked(failure);
  } catch (...) {
    // Nothing may escape from here, because this runs from StepLock's destructor through
    // runAfterStep.
    pf::Log::write("HttpRequest: a request could not be failed after its step threw");
  }
}

void HttpRequest::failUnreportedFinishWithThrow(const std::exception_ptr& thrown) {
  try {
    // Unlike failWithThrow, this has no ended_ check and calls failWithError directly, for a throw
    // that came before the finish was reported.
    const pf::ErrorPtr failure = errorOfThrow(thrown);
    logThrow(*failure, "before its finish was told, failing the request");
    failWithError(failure);
  } catch (...) {
    pf::Log::write("HttpRequest: a request could not be failed after its step threw");
  }
}

void HttpRequest::logThrow(const pf::Error& failure, const char* outcome) {
  // A missing failure reason is logged as an empty string.
  pf::logf("HttpRequest: work of a step threw %@ (%@), %@", failure.localizedDescription(),
           failure.failureReason().value_or(""), outcome);
}

void HttpRequest::deferLocked(std::function<void()> work) {
  // The work is queued under mutex_ and runs once the current StepLock is released.
  afterStep_.push_back(std::move(work));
}

HttpRequest::Ptr HttpRequest::requestWithURL(std::optional<pf::Url> url) {
  return std::make_shared<HttpRequest>(std::move(url));
}

HttpRequest::Ptr HttpRequest::requestWithURL(std::optional<pf::Url> url,
                                             const std::shared_ptr<HttpDownloadCache>& usingCache) {
  // A policy of 0 means the cache's default policy.
  return requestWithURL(std::move(url), usingCache, 0);
}

HttpRequest::Ptr HttpRequest::requestWithURL(std::optional<pf::Url> url,
                                             const std::shared_ptr<HttpDownloadCache>& usingCache,
                                             int andCachePolicy) {
  Ptr request = requestWithURL(std::move(url));
  request->downloadCache.set(usingCache);
  request->cachePolicy = andCachePolicy;
  return request;
}

HttpRequest::Ptr HttpRequest::makeRequestOfSameClass(const std::optional<pf::Url>& url) const {
  return std::make_shared<HttpRequest>(url);
}

// Copies the settings one field at a time, each read under its own guard. Response state, the
// queue, mainRequest and the handler blocks are not copied.
HttpRequest::Ptr HttpRequest::copy() const {
  Ptr c = makeRequestOfSameClass(url_.get());
  c->setDelegate(delegate());
  // The method is set directly instead of through setRequestMethod, so the
  // shouldAttemptPersistentConnection copied below is not reset.
  c->requestMethod_.set(requestMethod_.get());
  c->postBody.set(postBody.get());
  c->shouldStreamPostDataFromDisk = shouldStreamPostDataFromDisk.load();
  c->postBodyFilePath.set(postBodyFilePath.get());
  c->requestHeaders.set(requestHeaders.get());
  c->requestCookies.set(requestCookies.get());
  c->useCookiePersistence = useCookiePersistence.load();
  c->useKeychainPersistence = useKeychainPersistence.load();
  c->useSessionPersistence = useSessionPersistence.load();
  c->allowCompressedResponse = allowCompressedResponse.load();
  c->downloadDestinationPath.set(downloadDestinationPath.get());
  c->temporaryFileDownloadPath.set(temporaryFileDownloadPath.get());
  c->username.set(username.get());
  c->password.set(password.get());
  c->domain.set(domain.get());
  c->proxyUsername.set(proxyUsername.get());
  c->proxyPassword.set(proxyPassword.get());
  c->proxyDomain.set(proxyDomain.get());
  c->proxyHost.set(proxyHost.get());
  c->proxyPort = proxyPort.load();
  c->proxyType.set(proxyType.get());
  c->setUploadProgressDelegate(uploadProgressDelegate());
  c->setDownloadProgressDelegate(downloadProgressDelegate());
  c->shouldPresentAuthenticationDialog = shouldPresentAuthenticationDialog.load();
  c->shouldPresentProxyAuthenticationDialog = shouldPresentProxyAuthenticationDialog.load();
  c->postLength = postLength.load();
  {
    // The flag is read first, so only the copy's lock is held while it is stored.
    const bool built = hasBuiltPostBody();
    pf::MutexLock copyLock(c->mutex_);
    c->haveBuiltPostBody_ = built;
  }
  c->didStartSelector.set(didStartSelector.get());
  c->didFinishSelector.set(didFinishSelector.get());
  c->didFailSelector.set(didFailSelector.get());
  c->timeOutSeconds = timeOutSeconds.load();
  c->shouldResetDownloadProgress = shouldResetDownloadProgress.load();
  c->shouldResetUploadProgress = shouldResetUploadProgress.load();
  c->showAccurateProgress = showAccurateProgress.load();
  c->defaultResponseEncoding = defaultResponseEncoding.load();
  c->allowResumeForFileDownloads = allowResumeForFileDownloads.load();
  c->userInfo.set(userInfo.get());
  c->tag = tag.load();
  c->useHTTPVersionOne = useHTTPVersionOne.load();
  c->shouldRedirect = shouldRedirect.load();
  c->validatesSecureCertificate = validatesSecureCertificate.load();
  c->PACurl.set(PACurl.get());
  c->shouldPresentCredentialsBeforeChallenge = shouldPresentCredentialsBeforeChallenge.load();
  c->numberOfTimesToRetryOnTimeout = numberOfTimesToRetryOnTimeout.load();
  c->shouldUseRFC2616RedirectBehaviour = shouldUseRFC2616RedirectBehaviour.load();
  c->shouldAttemptPersistentConnection = shouldAttemptPersistentConnection.load();
  c->persistentConnectionTimeoutSeconds = persistentConnectionTimeoutSeconds.load();
  c->authenticationScheme.set(authenticationScheme.get());
  return c;
}

// Builds a HEAD request that carries this request's URL, headers, cookies, credentials, proxy and
// connection settings. The body, download paths, delegates and progress settings are not carried
// over.
HttpRequest::Ptr HttpRequest::HEADRequest() {
  Ptr head = makeRequestOfSameClass(url());
  head->setRequestMethod("HEAD");
  // mainRequest points back at the request that this HEAD serves.
  head->mainRequest.set(sharedAs<HttpRequest>());
  head->requestHeaders.set(requestHeaders.get());
  head->requestCookies.set(requestCookies.get());
  head->useCookiePersistence = useCookiePersistence.load();
  head->useKeychainPersistence = useKeychainPersistence.load();
  head->useSessionPersistence = useSessionPersistence.load();
  head->allowCompressedResponse = allowCompressedResponse.load();
  head->username.set(username.get());
  head->password.set(password.get());
  head->domain.set(domain.get());
  head->proxyUsername.set(proxyUsername.get());
  head->proxyPassword.set(proxyPassword.get());
  head->proxyDomain.set(proxyDomain.get());
  head->proxyHost.set(proxyHost.get());
  head->proxyPort = proxyPort.load();
  head->proxyType.set(proxyType.get());
  head->shouldPresentAuthenticationDialog = shouldPresentAuthenticationDialog.load();
  head->shouldPresentProxyAuthenticationDialog = shouldPresentProxyAuthenticationDialog.load();
  head->shouldPresentCredentialsBeforeChallenge = shouldPresentCredentialsBeforeChallenge.load();
  head->timeOutSeconds = timeOutSeconds.load();
  head->useHTTPVersionOne = useHTTPVersionOne.load();
  head->validatesSecureCertificate = validatesSecureCertificate.load();
  head->PACurl.set(PACurl.get());
  head->numberOfTimesToRetryOnTimeout = numberOfTimesToRetryOnTimeout.load();
  head->shouldRedirect = shouldRedirect.load();
  head->shouldUseRFC2616RedirectBehaviour = shouldUseRFC2616RedirectBehaviour.load();
  head->shouldAttemptPersistentConnection = shouldAttemptPersistentConnection.load();
  head->persistentConnectionTimeoutSeconds = persistentConnectionTimeoutSeconds.load();
  return head;
}

bool HttpRequest::addRequestHeader(const std::string& header, const std::string& value) {
  // The name must be a token and the value a valid field value. On refusal the headers stay as
  // they were and false is returned.
  if (!pf::HttpMessage::isToken(header) || !pf::HttpMessage::isValidFieldValue(value)) {
    pf::logf("Refusing request header %@: a name must be a token and a value may not break the line", header);
    return false;
  }
  requestHeaders.update([&](std::optional<pf::Dictionary>& headers) {
    // The first header creates the dictionary; a repeated name replaces the earlier value.
    if (!headers) headers.emplace();
    (*headers)[header] = value;
  });
  return true;
}

void HttpRequest::setRequestMethod(const std::string& newRequestMethod) {
  // The update reports whether the method actually changed: setting GET on a GET request changes
  // nothing and leaves persistent connections alone.
  const bool changed = requestMethod_.update([&](std::string& method) {
    if (method == newRequestMethod) return false;
    method = newRequestMethod;
    return true;
  });
  // A connection that carried a body is not offered to the next request.
  if (changed && (newRequestMethod == "POST" || newRequestMethod == "PUT" || hasBody()))
    shouldAttemptPersistentConnection = false;
}

std::string HttpRequest::requestMethod() const {
  return requestMethod_.get();
}

void HttpRequest::setURL(std::optional<pf::Url> newURL) {
  url_.set(std::move(newURL));
}

std::optional<pf::Url> HttpRequest::url() const {
  return url_.get();
}

std::weak_ptr<HttpRequestDelegate> HttpRequest::delegate() const {
  // The weak pointer is returned by value, so the caller must lock it before use.
  pf::MutexLock lock(listenersMutex_);
  return delegate_;
}

void HttpRequest::setDelegate(std::weak_ptr<HttpRequestDelegate> newDelegate) {
  pf::MutexLock lock(listenersMutex_);
  delegate_ = std::move(newDelegate);
}

std::shared_ptr<HttpRequestQueue> HttpRequest::queue() const {
  pf::MutexLock lock(listenersMutex_);
  return queue_;
}

void HttpRequest::setQueue(std::shared_ptr<HttpRequestQueue> newQueue) {
  pf::MutexLock lock(listenersMutex_);
  queue_ = std::move(newQueue);
}

std::weak_ptr<HttpProgressDelegate> HttpRequest::uploadProgressDelegate() const {
  pf::MutexLock lock(listenersMutex_);
  return uploadProgressDelegate_;
}

void HttpRequest::setUploadProgressDelegate(std::weak_ptr<HttpProgressDelegate> newDelegate) {
  pf::MutexLock lock(listenersMutex_);
  uploadProgressDelegate_ = std::move(newDelegate);
}

std::weak_ptr<HttpProgressDelegate> HttpRequest::downloadProgressDelegate() const {
  pf::MutexLock lock(listenersMutex_);
  return downloadProgressDelegate_;
}

void HttpRequest::setDownloadProgressDelegate(std::weak_ptr<HttpProgressDelegate> newDelegate) {
  pf::MutexLock lock(listenersMutex_);
  downloadProgressDelegate_ = std::move(newDelegate);
}

std::shared_ptr<pf::Timer> HttpRequest::statusTimer() const {
  pf::MutexLock lock(mutex_);
  return statusTimer_;
}

void HttpRequest::setStatusTimer(std::shared_ptr<pf::Timer> timer) {
  // Going through StepLock means any work deferred meanwhile runs after the timer is swapped.
  StepLock lock(*this);
  setStatusTimerLocked(std::move(timer));
}

void HttpRequest::setStatusTimerLocked(std::shared_ptr<pf::Timer> timer) {
  // Setting the same timer again does not invalidate it; a different timer stops the old one
  // before replacing it.
  if (statusTimer_ && statusTimer_ != timer) statusTimer_->invalidate();
  statusTimer_ = std::move(timer);
}

// Each setter only stores its block under blocksMutex_. Callers get blocks through blocks(), which
// hands out a copy.
#define HTTP_REQUEST_BLOCK_SETTER(Setter, Type, member) \
  void HttpRequest::Setter(Type block) {                \
    pf::MutexLock lock(blocksMutex_);                   \
    blocks_.member = std::move(block);                  \
  }

HTTP_REQUEST_BLOCK_SETTER(setStartedBlock, BasicBlock, started)
HTTP_REQUEST_BLOCK_SETTER(setHeadersReceivedBlock, HeadersBlock, headersReceived)
HTTP_REQUEST_BLOCK_SETTER(setCompletionBlock, BasicBlock, completion)
HTTP_REQUEST_BLOCK_SETTER(setFailureBlock, BasicBlock, failure)
HTTP_REQUEST_BLOCK_SETTER(setBytesReceivedBlock, ProgressBlock, bytesReceived)
HTTP_REQUEST_BLOCK_SETTER(setBytesSentBlock, ProgressBlock, bytesSent)
HTTP_REQUEST_BLOCK_SETTER(setDownloadSizeIncrementedBlock, SizeBlock, downloadSizeIncremented)
HTTP_REQUEST_BLOCK_SETTER(setUploadSizeIncrementedBlock, SizeBlock, uploadSizeIncremented)
HTTP_REQUEST_BLOCK_SETTER(setDataReceivedBlock, DataBlock, dataReceived)
HTTP_REQUEST_BLOCK_SETTER(setAuthenticationNeededBlock, BasicBlock, authenticationNeeded)
HTTP_REQUEST_BLOCK_SETTER(setProxyAuthenticationNeededBlock, BasicBlock, proxyAuthenticationNeeded)
HTTP_REQUEST_BLOCK_SETTER(setRequestRedirectedBlock, BasicBlock, requestRedirected)

#undef HTTP_REQUEST_BLOCK_SETTER

void HttpRequest::setFinishReportGate(ReportGate gate) {
  // The finish gate is kept alongside the blocks, under the same mutex.
  pf::MutexLock lock(blocksMutex_);
  finishReportGate_ = std::move(gate);
}

HttpRequest::HandlerBlocks HttpRequest::blocks() const {
  pf::MutexLock lock(blocksMutex_);
  // The copy lets callers run the blocks without holding blocksMutex_.
  return blocks_;
}

void HttpRequest::releaseBlocksOnMainThread() {
  // Blocks may hold the last reference to screen objects, which must die on the main thread.
  std::shared_ptr<HandlerBlocks> blocks;
  {
    pf::MutexLock lock(blocksMutex_);
    // The blocks are moved into a shared holder so that a posted task can own them.
    blocks = std::make_shared<HandlerBlocks>(std::move(blocks_));
  }
  const bool any = blocks->started || blocks->headersReceived || blocks->completion || blocks->failure ||
                   blocks->bytesReceived || blocks->bytesSent || blocks->downloadSizeIncremented ||
                   blocks->uploadSizeIncremented || blocks->dataReceived || blocks->authenticationNeeded ||
                   blocks->proxyAuthenticationNeeded || blocks->requestRedirected;
  // On the main thread, or with no block set, the holder is simply released here.
  if (!any || pf::RunLoop::isMainThread()) return;
  // Otherwise the main loop runs the reset, so the last reference dies on the main thread.
  pf::RunLoop::main()->post([blocks]() mutable { blocks.reset(); });
}

bool HttpRequest::hasBody() const {
  // An empty in-memory body does not count, while a set body file path counts even if the file is
  // empty.
  const bool inMemory = postBody.read([](const std::optional<pf::Data>& body) { return body && !body->empty(); });
  return inMemory || postBodyFilePath.get().has_value();
}

}  // namespace core
