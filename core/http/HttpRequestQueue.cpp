/*
 * Runs HttpRequest objects as a suspended operation queue and acts as their shared delegate and
 * progress delegate. Each added request is given this queue. Its events then come back here and
 * are passed to the single delegate through whichever selectors are set. Byte counts from all
 * requests are summed into one upload pair and one download pair of counters, and progress is
 * reported against those totals. The four counters are only grown or shrunk through addClamped.
 * Delegates are read and written only under delegatesMutex_. Selectors and flags are atomic
 * properties, so they are read without that lock.
 */
#include "core/http/HttpRequestQueue.h"

#include <algorithm>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/MutexLock.h"

namespace core {

namespace {

// The queue width a new queue is given in the constructor.
constexpr int kDefaultWidth = 4;

// Adds a signed amount to an unsigned counter without wrapping below 0.
std::uint64_t addClamped(std::atomic<std::uint64_t>& counter, long long amount) {
  // On failure, compare_exchange_weak reloads now, so next is recomputed from the fresh value
  // until the write succeeds without losing another thread's change.
  std::uint64_t now = counter.load();
  std::uint64_t next = 0;
  do {
    if (amount >= 0) {
      next = now + static_cast<std::uint64_t>(amount);
    } else {
      // Negating amount + 1 before adding 1 back means LLONG_MIN never overflows. Example: now 10,
      // amount -15 gives magnitude 15, and next is 10 - min(10, 15) = 0.
      const std::uint64_t magnitude = static_cast<std::uint64_t>(-(amount + 1)) + 1;
      next = now - std::min(now, magnitude);
    }
  } while (!counter.compare_exchange_weak(now, next));
  return next;
}

}  // namespace

// Starts suspended so requests can be added, and HEAD twins linked to them, before anything runs.
HttpRequestQueue::HttpRequestQueue() {
  setMaxConcurrentOperationCount(kDefaultWidth);
  setSuspended(true);
}

HttpRequestQueue::Ptr HttpRequestQueue::queue() {
  return std::make_shared<HttpRequestQueue>();
}

// The copy comes from queue(), so it starts suspended with the default width. None of the
// requests, byte counters or requestsCount are carried over.
HttpRequestQueue::Ptr HttpRequestQueue::copy() const {
  Ptr c = queue();
  {
    // Each queue's delegates under its own lock, never both at once.
    std::weak_ptr<HttpRequestDelegate> delegate;
    std::weak_ptr<HttpProgressDelegate> upload, download;
    {
      pf::MutexLock lock(delegatesMutex_);
      delegate = delegate_;
      upload = uploadProgressDelegate_;
      download = downloadProgressDelegate_;
    }
    pf::MutexLock lock(c->delegatesMutex_);
    c->delegate_ = std::move(delegate);
    c->uploadProgressDelegate_ = std::move(upload);
    c->downloadProgressDelegate_ = std::move(download);
  }
  // Selectors, switches and userInfo are copied through their atomic properties, outside both
  // mutexes.
  c->requestDidStartSelector.set(requestDidStartSelector.get());
  c->requestDidReceiveResponseHeadersSelector.set(requestDidReceiveResponseHeadersSelector.get());
  c->requestWillRedirectSelector.set(requestWillRedirectSelector.get());
  c->requestDidFinishSelector.set(requestDidFinishSelector.get());
  c->requestDidFailSelector.set(requestDidFailSelector.get());
  c->queueDidFinishSelector.set(queueDidFinishSelector.get());
  c->shouldCancelAllRequestsOnFailure = shouldCancelAllRequestsOnFailure.load();
  c->showAccurateProgress = showAccurateProgress.load();
  c->userInfo.set(userInfo.get());
  return c;
}

HttpRequestQueue::Ptr HttpRequestQueue::self() {
  return sharedAs<HttpRequestQueue>();
}

// Unsuspends the queue, which lets the operations added while suspended begin.
void HttpRequestQueue::go() {
  setSuspended(false);
}

void HttpRequestQueue::reset() {
  // Requests are cancelled while the delegates are still set, and only then are the delegates and
  // selectors cleared. requestWillRedirectSelector is kept.
  cancelAllOperations();
  {
    pf::MutexLock lock(delegatesMutex_);
    delegate_.reset();
    uploadProgressDelegate_.reset();
    downloadProgressDelegate_.reset();
  }
  requestDidStartSelector.set(nullptr);
  requestDidReceiveResponseHeadersSelector.set(nullptr);
  requestDidFailSelector.set(nullptr);
  requestDidFinishSelector.set(nullptr);
  queueDidFinishSelector.set(nullptr);
  // Suspending last leaves the queue in the same state as a new one: it accepts requests but
  // starts none until go().
  setSuspended(true);
}

void HttpRequestQueue::cancelAllOperations() {
  // The counters are zeroed before cancelling. Byte reports that arrive afterwards are clamped at
  // 0 by addClamped.
  bytesUploadedSoFar = 0;
  totalBytesToUpload = 0;
  bytesDownloadedSoFar = 0;
  totalBytesToDownload = 0;
  // A HEAD twin fails on behalf of its request: cancelled first, it ends both with a single report.
  std::vector<std::shared_ptr<pf::Operation>> cancelling = operations();
  std::stable_partition(cancelling.begin(), cancelling.end(),
                        [](const std::shared_ptr<pf::Operation>& operation) {
                          const auto request = std::dynamic_pointer_cast<HttpRequest>(operation);
                          return request && !request->mainRequest.get().expired();
                        });
  for (const auto& operation : cancelling) operation->cancel();
}

void HttpRequestQueue::addOperation(const std::shared_ptr<pf::Operation>& operation) {
  const auto request = std::dynamic_pointer_cast<HttpRequest>(operation);
  if (!request) {
    throw pf::ContractViolation(
        "Attempted to add an object that was not an HttpRequest to an HttpRequestQueue",
        "AttemptToAddInvalidRequest");
  }
  // The count rises before the base queue accepts the request. It is undone in the catch if the
  // base queue refuses.
  ++requestsCount;
  // Without accurate progress, each request adds one unit to each total. Example: three plain
  // requests give totals of 3 and 3, and each one adds 1 when it completes.
  std::uint64_t upload = 1;
  std::uint64_t download = 1;
  bool needsHEAD = false;
  if (showAccurateProgress) {
    // The body is built now so postLength is known. The download total starts at 0 and grows later
    // through requestIncrementDownloadSizeBy.
    request->buildPostBody();
    // A HEAD twin is used only for a GET added while the queue is suspended, because the
    // dependency must exist before the request can start.
    needsHEAD = request->requestMethod() == "GET" && isSuspended();
    if (needsHEAD && request->shouldResetDownloadProgress) {
      resetProgressDelegate(downloadProgressDelegate());
      request->shouldResetDownloadProgress = false;
    }
    download = 0;
    upload = request->postLength;
  }
  // Example: a POST with a 1000-byte body under accurate progress adds 1000 to the upload total
  // and 0 to the download total.
  totalBytesToUpload += upload;
  totalBytesToDownload += download;
  if (request->shouldResetUploadProgress) {
    resetProgressDelegate(uploadProgressDelegate());
    request->shouldResetUploadProgress = false;
  }
  request->showAccurateProgress = showAccurateProgress.load();
  // The previous queue is kept so the catch can restore it if the base queue refuses the request.
  const Ptr previousQueue = request->queue();
  request->setQueue(self());
  try {
    pf::OperationQueue::addOperation(request);
  } catch (...) {
    // Refused (already queued or started): leave the counts and the request as they were.
    --requestsCount;
    // The undo goes through addClamped, so a total that was cancelled or shrunk in the meantime
    // stops at 0 instead of wrapping.
    addClamped(totalBytesToUpload, -static_cast<long long>(upload));
    addClamped(totalBytesToDownload, -static_cast<long long>(download));
    request->setQueue(previousQueue);
    throw;
  }
  // The queue is suspended, so the request cannot start before it depends on its twin.
  if (needsHEAD) {
    // The twin is added after its main request and is not counted in requestsCount or the totals.
    const HttpRequest::Ptr head = request->HEADRequest();
    request->addDependency(head);
    addHEADOperation(head);
  }
}

void HttpRequestQueue::addHEADOperation(const std::shared_ptr<pf::Operation>& operation) {
  const auto request = std::dynamic_pointer_cast<HttpRequest>(operation);
  // Anything that is not an HttpRequest is silently skipped here, unlike addOperation, which
  // throws.
  if (!request) return;
  request->setRequestMethod("HEAD");
  // The twin always reports accurate sizes, whatever this queue's setting is.
  request->showAccurateProgress = true;
  request->setQueue(self());
  pf::OperationQueue::addOperation(request);
}

std::weak_ptr<HttpRequestDelegate> HttpRequestQueue::delegate() const {
  pf::MutexLock lock(delegatesMutex_);
  return delegate_;
}

void HttpRequestQueue::setDelegate(std::weak_ptr<HttpRequestDelegate> newDelegate) {
  pf::MutexLock lock(delegatesMutex_);
  delegate_ = std::move(newDelegate);
}

std::weak_ptr<HttpProgressDelegate> HttpRequestQueue::uploadProgressDelegate() const {
  pf::MutexLock lock(delegatesMutex_);
  return uploadProgressDelegate_;
}

void HttpRequestQueue::setUploadProgressDelegate(std::weak_ptr<HttpProgressDelegate> newDelegate) {
  {
    pf::MutexLock lock(delegatesMutex_);
    // The weak pointer is stored under the lock. The reset to 0 happens after the lock is
    // released.
    uploadProgressDelegate_ = newDelegate;
  }
  resetProgressDelegate(newDelegate);
}

std::weak_ptr<HttpProgressDelegate> HttpRequestQueue::downloadProgressDelegate() const {
  pf::MutexLock lock(delegatesMutex_);
  return downloadProgressDelegate_;
}

void HttpRequestQueue::setDownloadProgressDelegate(std::weak_ptr<HttpProgressDelegate> newDelegate) {
  {
    pf::MutexLock lock(delegatesMutex_);
    downloadProgressDelegate_ = newDelegate;
  }
  resetProgressDelegate(newDelegate);
}

// Tells a request which optional calls the queue will pass on, based on the current delegate.
bool HttpRequestQueue::implements(Optional operation) const {
  const std::shared_ptr<HttpRequestDelegate> target = delegate().lock();
  switch (operation) {
    case Optional::AuthenticationNeeded:
    case Optional::ProxyAuthenticationNeeded:
      return target && target->implements(operation);
    case Optional::WillRedirect:
      // Redirects are claimed only when both the selector is set and the delegate implements the
      // redirect call. If either is missing, a request does not hand the redirect to the queue.
      return requestWillRedirectSelector.get() && target && target->implements(operation);
    case Optional::DidReceiveData:
      // The queue never takes received data, so data stays with the request's own handlers.
      return false;
  }
  return false;
}

void HttpRequestQueue::requestStarted(const HttpRequest::Ptr& request) {
  send(requestDidStartSelector.get(), request);
}

void HttpRequestQueue::request(const HttpRequest::Ptr& request,
                               const pf::Dictionary& didReceiveResponseHeaders) {
  const HeadersSelector selector = requestDidReceiveResponseHeadersSelector.get();
  const std::shared_ptr<HttpRequestDelegate> target = delegate().lock();
  // Calls the member-function selector on the locked delegate. Nothing is sent if either one is
  // null or the delegate has expired.
  if (selector && target) (target.get()->*selector)(request, didReceiveResponseHeaders);
}

void HttpRequestQueue::request(const HttpRequest::Ptr& request, const pf::Url& willRedirectToURL) {
  const RedirectSelector selector = requestWillRedirectSelector.get();
  const std::shared_ptr<HttpRequestDelegate> target = delegate().lock();
  if (selector && target) (target.get()->*selector)(request, willRedirectToURL);
}

void HttpRequestQueue::requestFinished(const HttpRequest::Ptr& request) {
  requestEnded(requestDidFinishSelector.get(), request);
}

void HttpRequestQueue::requestFailed(const HttpRequest::Ptr& request) {
  // The failure is reported and counted as ended before the remaining requests are cancelled.
  // requestsCount > 0 checks that other requests are still open.
  requestEnded(requestDidFailSelector.get(), request);
  if (shouldCancelAllRequestsOnFailure && requestsCount > 0) cancelAllOperations();
}

void HttpRequestQueue::requestEnded(RequestSelector selector, const HttpRequest::Ptr& request) {
  // left is the count after this request. Example: with two requests, the first end leaves 1 and
  // returns early. The second leaves 0, so queueDidFinishSelector fires after that request's own
  // report.
  const int left = --requestsCount;
  send(selector, request);
  if (left != 0) return;
  const QueueSelector finished = queueDidFinishSelector.get();
  const std::shared_ptr<HttpRequestDelegate> target = delegate().lock();
  if (finished && target) (target.get()->*finished)(self());
}

void HttpRequestQueue::authenticationNeededForRequest(const HttpRequest::Ptr& request) {
  const std::shared_ptr<HttpRequestDelegate> target = delegate().lock();
  if (target && target->implements(Optional::AuthenticationNeeded))
    target->authenticationNeededForRequest(request);
}

void HttpRequestQueue::proxyAuthenticationNeededForRequest(const HttpRequest::Ptr& request) {
  const std::shared_ptr<HttpRequestDelegate> target = delegate().lock();
  if (target && target->implements(Optional::ProxyAuthenticationNeeded))
    target->proxyAuthenticationNeededForRequest(request);
}

void HttpRequestQueue::requestDidReceiveBytes(const HttpRequest::Ptr& request, long long bytes) {
  (void)request;
  // addClamped returns the updated total, which is the value the indicator shows.
  const std::uint64_t soFar = addClamped(bytesDownloadedSoFar, bytes);
  updateProgressIndicator(downloadProgressDelegate(), soFar, totalBytesToDownload);
}

void HttpRequestQueue::requestDidSendBytes(const HttpRequest::Ptr& request, long long bytes) {
  (void)request;
  const std::uint64_t soFar = addClamped(bytesUploadedSoFar, bytes);
  updateProgressIndicator(uploadProgressDelegate(), soFar, totalBytesToUpload);
}

void HttpRequestQueue::requestIncrementDownloadSizeBy(const HttpRequest::Ptr& request, long long newLength) {
  (void)request;
  // A negative newLength shrinks the total and stops at 0.
  addClamped(totalBytesToDownload, newLength);
}

void HttpRequestQueue::requestIncrementUploadSizeBy(const HttpRequest::Ptr& request, long long newLength) {
  (void)request;
  addClamped(totalBytesToUpload, newLength);
}

void HttpRequestQueue::send(RequestSelector selector, const HttpRequest::Ptr& request) {
  const std::shared_ptr<HttpRequestDelegate> target = delegate().lock();
  if (selector && target) (target.get()->*selector)(request);
}

void HttpRequestQueue::resetProgressDelegate(const std::weak_ptr<HttpProgressDelegate>& indicator) {
  // 0 of 1 sets the delegate to exactly 0.0.
  updateProgressIndicator(indicator, 0, 1);
}

void HttpRequestQueue::updateProgressIndicator(const std::weak_ptr<HttpProgressDelegate>& indicator,
                                               std::uint64_t progress, std::uint64_t total) {
  // Totals shrink when requests are cancelled or resume less than announced: keep within 0 to 1.
  HttpRequest::updateProgressIndicator(indicator, std::min(progress, total), total);
}

}  // namespace core
