// Reporting an HttpRequest's events and progress to its delegate, handler blocks and queue, always on
// the main thread, never inside the request's lock: a report is posted, so the thread that runs a
// request never blocks on the main thread, and a main thread that runs one itself tells it after.

#include "core/http/HttpRequest.h"
#include "core/http/HttpRequestQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MutexLock.h"

namespace core {

namespace {

// Runs the block inline when already on the main thread, and otherwise posts it to the main run
// loop.
void onMainThread(std::function<void()> block) {
  if (pf::RunLoop::isMainThread()) {
    block();
  } else {
    pf::RunLoop::main()->post(std::move(block));
  }
}

}  // namespace

void HttpRequest::performBlockOnMainThread(std::function<void()> block) {
  // Unlike onMainThread, a call made on the main thread is still posted rather than run inline.
  if (!pf::RunLoop::isMainThread()) return pf::RunLoop::main()->post(std::move(block));
  // The main thread may be running this request itself, inside its lock: the report is the loop's
  // next task instead, in the mode the request runs in, and a synchronous start waits for it.
  const std::shared_ptr<pf::RunLoop> loop = pf::RunLoop::current();
  const RunPlace place = runPlace_.get();
  // The request's own mode is used only when it runs on this loop. Otherwise the common modes are
  // used, so the report is not held back by the loop's current mode.
  const std::string mode = place.loop.lock() == loop ? place.mode : pf::RunLoop::kCommonModes;
  // The count rises before posting, so a synchronous start that waits on reportsUnderWay_ cannot
  // miss a report that is already queued.
  ++reportsUnderWay_;
  loop->post(
      [self = selfPtr(), block = std::move(block)] {
        // The destructor lowers the count even if block throws, so waiters are released either
        // way.
        struct Done {
          HttpRequest& request;
          ~Done() { --request.reportsUnderWay_; }
        } done{*self};
        block();
      },
      mode);
}

// A request counts as a HEAD twin while its mainRequest is still alive. Its events are kept from
// the delegates.
bool HttpRequest::isHEADRequestForAnother() const {
  return !mainRequest.get().expired();
}

std::shared_ptr<HttpRequestDelegate> HttpRequest::queueDelegate() const {
  // The queue Ptr converts to the base pointer. It is null when the request has no queue.
  return queue();
}

std::shared_ptr<HttpProgressDelegate> HttpRequest::queueProgressDelegate() const {
  return queue();
}

// The request's own delegate is preferred when it has the selector and implements the redirect
// call. The queue is used only when its own implements() agrees. Otherwise the result is null.
std::shared_ptr<HttpRequestDelegate> HttpRequest::redirectConfirmer() const {
  const std::shared_ptr<HttpRequestDelegate> own = delegate().lock();
  if (own && willRedirectSelector.get() && own->implements(HttpRequestDelegate::Optional::WillRedirect))
    return own;
  const std::shared_ptr<HttpRequestDelegate> queued = queueDelegate();
  if (queued && queued->implements(HttpRequestDelegate::Optional::WillRedirect)) return queued;
  return nullptr;
}

bool HttpRequest::hasDataHandler() const {
  // A data block counts on its own. A delegate counts only with both the selector set and the
  // DidReceiveData implementation.
  if (blocks().dataReceived) return true;
  const std::shared_ptr<HttpRequestDelegate> own = delegate().lock();
  return own && didReceiveDataSelector.get() &&
         own->implements(HttpRequestDelegate::Optional::DidReceiveData);
}

// ---- events (main thread) ----

void HttpRequest::requestStarted() {
  // Errored requests and HEAD twins report no start. The order of calls is the own selector, then
  // the block, then the queue.
  if (error.get() || isHEADRequestForAnother()) return;
  const Ptr self = selfPtr();
  if (const auto own = delegate().lock(); own && didStartSelector.get())
    (own.get()->*didStartSelector.get())(self);
  if (const BasicBlock block = blocks().started) block();
  if (const auto queued = queueDelegate()) queued->requestStarted(self);
}

void HttpRequest::requestReceivedResponseHeaders(const pf::Dictionary& newResponseHeaders) {
  if (error.get() || isHEADRequestForAnother()) return;
  const Ptr self = selfPtr();
  if (const auto own = delegate().lock(); own && didReceiveResponseHeadersSelector.get()) {
    (own.get()->*didReceiveResponseHeadersSelector.get())(self, newResponseHeaders);
  }
  if (const HeadersBlock block = blocks().headersReceived) block(newResponseHeaders);
  if (const auto queued = queueDelegate()) queued->request(self, newResponseHeaders);
}

void HttpRequest::requestWillRedirectToURL(const pf::Url& newURL) {
  if (error.get() || isHEADRequestForAnother()) return;
  const Ptr self = selfPtr();
  const std::shared_ptr<HttpRequestDelegate> own = delegate().lock();
  // A redirect goes to exactly one place. If the own delegate handles it, the queue never hears of
  // it.
  if (own && willRedirectSelector.get() && own->implements(HttpRequestDelegate::Optional::WillRedirect)) {
    (own.get()->*willRedirectSelector.get())(self, newURL);
    return;
  }
  if (const auto queued = queueDelegate()) queued->request(self, newURL);
}

void HttpRequest::requestRedirected() {
  if (error.get() || isHEADRequestForAnother()) return;
  const Ptr self = selfPtr();
  // requestRedirected is sent to the own delegate without an implements() check.
  if (const auto own = delegate().lock()) own->requestRedirected(self);
  if (const BasicBlock block = blocks().requestRedirected) block();
  if (const auto queued = queueDelegate()) queued->requestRedirected(self);
}

void HttpRequest::requestFinishedLocked() {
  if (error.get() || isHEADRequestForAnother()) return;
  const Ptr self = selfPtr();
  // The script's download tells the request that waits for it at once, past this step.
  if (isPACFileRequest_) return deferLocked([self] { self->reportFinished(); });
  BasicBlock report = [self] { self->performBlockOnMainThread([self] { self->reportFinished(); }); };
  ReportGate gate;
  {
    pf::MutexLock lock(blocksMutex_);
    // The gate is copied under blocksMutex_ so it can be called after the lock is released.
    gate = finishReportGate_;
  }
  if (!gate) return report();
  // The gate is its holder's code: it runs past the step, and other threads see the request ended
  // once it has returned.
  finishGateUnderWay_ = true;
  finishGateThread_ = std::this_thread::get_id();
  deferLocked([self, gate, report] { self->runFinishGate(gate, report); });
}

void HttpRequest::runFinishGate(const ReportGate& gate, const BasicBlock& report) {
  struct GateEnds {
    HttpRequest& request;
    // Runs on every exit, including a throw, so finishGateUnderWay_ is always cleared and waiters
    // on finishGateEnded_ wake.
    ~GateEnds() {
      {
        pf::MutexLock lock(request.mutex_);
        request.finishGateUnderWay_ = false;
      }
      request.finishGateEnded_.notify_all();
    }
  } gateEnds{*this};
  // The flag is shared because the gate gets a copy of the callback. It records whether report had
  // already started before a throw.
  const auto reported = std::make_shared<std::atomic<bool>>(false);
  try {
    gate([reported, report] {
      *reported = true;
      report();
    });
  } catch (...) {
    // Failed before anyone hears of it; a finish already told stands.
    if (!*reported) return failUnreportedFinishWithThrow(std::current_exception());
    pf::Log::write("HttpRequest: a finish report gate threw after reporting");
  }
}

void HttpRequest::reportFinished() {
  const Ptr self = selfPtr();
  // Same order as the other reports: the own selector, then the completion block, then the queue.
  if (const auto own = delegate().lock(); own && didFinishSelector.get())
    (own.get()->*didFinishSelector.get())(self);
  if (const BasicBlock block = blocks().completion) block();
  if (const auto queued = queueDelegate()) queued->requestFinished(self);
}

void HttpRequest::reportFailure() {
  // Told once the request's thread is done with the failure (a cancel removes its files and marks it
  // cancelled under this lock): a delegate acts on those at once.
  { pf::MutexLock settled(mutex_); }
  const Ptr self = selfPtr();
  if (const auto own = delegate().lock(); own && didFailSelector.get())
    (own.get()->*didFailSelector.get())(self);
  if (const BasicBlock block = blocks().failure) block();
  if (const auto queued = queueDelegate()) queued->requestFailed(self);
}

void HttpRequest::passOnReceivedData(const pf::Data& data) {
  const Ptr self = selfPtr();
  const std::shared_ptr<HttpRequestDelegate> own = delegate().lock();
  // Received data goes only to the request's own delegate and block, never to the queue.
  if (own && didReceiveDataSelector.get() && own->implements(HttpRequestDelegate::Optional::DidReceiveData)) {
    (own.get()->*didReceiveDataSelector.get())(self, data);
  }
  if (const DataBlock block = blocks().dataReceived) block(data);
}

// ---- progress (request thread; the reports go to the main thread) ----

void HttpRequest::updateProgressIndicatorsLocked() {
  // HEAD twins report no progress of their own.
  if (isHEADRequestForAnother()) return;
  // Without accurate progress a request counts once, when it is complete.
  if (!showAccurateProgress && (!complete || updatedProgress_)) return;
  updateUploadProgressLocked();
  updateDownloadProgressLocked();
}

void HttpRequest::updateDownloadProgressLocked() {
  // Nothing is reported before the headers arrive, while a redirect is pending, or while the
  // length is unknown and the request is incomplete.
  if (!responseHeaders.get() || needsRedirect_ || (contentLength == 0 && !complete)) return;
  // Bytes from a resumed download are counted on both sides. Example: 400 already held, 100 read
  // and a contentLength of 600 give 500 of 1000. With lastBytesRead_ at 300, the increment is 200.
  const std::uint64_t soFar = totalBytesRead + partialDownloadSize;
  const std::uint64_t total = contentLength + partialDownloadSize;
  long long increment = 1;
  if (showAccurateProgress && contentLength > 0) {
    increment = static_cast<long long>(soFar) - static_cast<long long>(lastBytesRead_);
  } else {
    updatedProgress_ = true;
  }
  lastBytesRead_ = soFar;
  if (increment == 0) return;
  const Ptr self = selfPtr();
  const auto progress = downloadProgressDelegate();
  const auto queued = queueProgressDelegate();
  const ProgressBlock block = blocks().bytesReceived;
  const bool accurate = showAccurateProgress && contentLength > 0;
  // Everything the main-thread block needs is copied first, and self keeps the request alive until
  // the block has run.
  onMainThread([=] {
    if (queued) queued->requestDidReceiveBytes(self, increment);
    if (const auto indicator = progress.lock()) indicator->requestDidReceiveBytes(self, increment);
    if (block) block(static_cast<unsigned long long>(increment), total);
  });
  // A non-accurate request shows as 1 of 1, which is full.
  updateProgressIndicator(progress, accurate ? soFar : 1, accurate ? total : 1);
}

void HttpRequest::updateUploadProgressLocked() {
  if (isCancelled() || totalBytesSent == 0) return;
  // What the first look finds sent but not everything is the platform's send buffer, not progress.
  if (uploadBufferSize_ == 0 && totalBytesSent != postLength) {
    uploadBufferSize_ = totalBytesSent;
    incrementUploadSizeBy(-static_cast<long long>(uploadBufferSize_));
  }
  long long increment = 0;
  if (!showAccurateProgress) {
    increment = 1;
    updatedProgress_ = true;
  } else if (lastBytesSent_ > 0 || totalBytesSent == postLength) {
    increment = static_cast<long long>(totalBytesSent) - static_cast<long long>(lastBytesSent_);
  }
  if (increment == 0) return;
  const Ptr self = selfPtr();
  const auto progress = uploadProgressDelegate();
  const auto queued = queueProgressDelegate();
  const ProgressBlock block = blocks().bytesSent;
  const std::uint64_t length = postLength;
  onMainThread([=] {
    if (queued) queued->requestDidSendBytes(self, increment);
    if (const auto indicator = progress.lock()) indicator->requestDidSendBytes(self, increment);
    if (block) block(static_cast<unsigned long long>(increment), length);
  });
  // The buffer is left out of both sides. Example: 9000 sent of 10000 with a buffer of 8192 shows
  // 808 of 1808.
  const std::uint64_t buffer = std::min(uploadBufferSize_, length);
  updateProgressIndicator(progress, totalBytesSent - std::min(buffer, totalBytesSent.load()),
                          length - buffer);
}

void HttpRequest::incrementUploadSizeBy(long long length) {
  const Ptr self = selfPtr();
  const auto progress = uploadProgressDelegate();
  const auto queued = queueProgressDelegate();
  const SizeBlock block = blocks().uploadSizeIncremented;
  onMainThread([=] {
    if (queued) queued->requestIncrementUploadSizeBy(self, length);
    if (const auto indicator = progress.lock()) indicator->requestIncrementUploadSizeBy(self, length);
    if (block) block(length);
  });
}

void HttpRequest::incrementDownloadSizeBy(long long length) {
  const Ptr self = selfPtr();
  const auto progress = downloadProgressDelegate();
  const auto queued = queueProgressDelegate();
  const SizeBlock block = blocks().downloadSizeIncremented;
  onMainThread([=] {
    if (queued) queued->requestIncrementDownloadSizeBy(self, length);
    if (const auto indicator = progress.lock()) indicator->requestIncrementDownloadSizeBy(self, length);
    if (block) block(length);
  });
}

void HttpRequest::removeUploadProgressSoFar() {
  const Ptr self = selfPtr();
  const auto progress = uploadProgressDelegate();
  const auto queued = queueProgressDelegate();
  // The negative amount takes this request's sent bytes back out of the queue's counter, which
  // addClamped keeps at or above 0.
  const long long taken = -static_cast<long long>(totalBytesSent.load());
  onMainThread([=] {
    if (queued) queued->requestDidSendBytes(self, taken);
    if (const auto indicator = progress.lock()) indicator->requestDidSendBytes(self, taken);
  });
  updateProgressIndicator(progress, 0, postLength);
}

void HttpRequest::updateProgressIndicator(const std::weak_ptr<HttpProgressDelegate>& indicator,
                                          unsigned long long withProgress, unsigned long long ofTotal) {
  // An expired indicator is skipped before posting. It is locked again on the main thread because
  // it may have gone by then. A total of 0 shows 0.0.
  if (indicator.expired()) return;
  onMainThread([indicator, withProgress, ofTotal] {
    const auto target = indicator.lock();
    if (!target) return;
    target->setProgress(ofTotal == 0 ? 0.0f : static_cast<float>(withProgress) / static_cast<float>(ofTotal));
  });
}

}  // namespace core
