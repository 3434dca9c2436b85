/*
 * Runs one HTTP fetch of a picture as a queue operation. main checks cancel and reachability,
 * builds the request, reports 0 of an unknown size and posts the start notification. run then
 * drives the request on the operation's own thread's run loop, and finishWith turns the outcome
 * into one final completion. Callbacks are read under mutex_ and called after it is released.
 * reset clears the callbacks and the request at every exit, so nothing is called once the
 * operation has ended or been cancelled. cancel may come from any thread and reaches the request
 * through http_, which run stores under the same mutex.
 */
#include "ui/webimage/WebImageDownloaderOperation.h"

#include "core/http/HttpDownloadCache.h"
#include "core/http/HttpRequest.h"
#include "core/http/HttpRequestError.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/MutexLock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/IncrementalImageSource.h"
#include "platform/net/UrlError.h"
#include "ui/webimage/DataGif.h"
#include "ui/webimage/ImageForceDecode.h"
#include "ui/webimage/ImageGif.h"
#include "ui/webimage/ScaledImageForKey.h"
#include "ui/webimage/WebImageDownloaderOptions.h"

namespace ui {

namespace {

// The mode the operation's thread runs its request in: nothing else of that thread's loop runs meanwhile.
constexpr char kDownloadMode[] = "WebImageDownloaderRunLoopMode";

// An HTTP status error carries the URL error domain with the status as its code, e.g. 404.
pf::ErrorPtr statusError(int status) {
  return std::make_shared<pf::Error>(pf::UrlError::kDomain, status);
}

}  // namespace

// What the operation's thread has seen of its request so far.
class WebImageDownloaderOperation::Transfer {
 public:
  int status = 0;
  std::uint64_t received = 0;
  pf::ErrorPtr failure;
  pf::IncrementalImageSource source;
};

WebImageDownloaderOperation::WebImageDownloaderOperation(Request request, int options, ProgressBlock progress,
                                                         CompletedBlock completed, CancelBlock cancelled)
    : request_(std::move(request)),
      options_(options),
      callbacks_{std::move(progress), std::move(completed), std::move(cancelled)} {}

WebImageDownloaderOperation::~WebImageDownloaderOperation() = default;

pf::ErrorPtr WebImageDownloaderOperation::zeroPixelsError() {
  return pf::Error::make(kErrorDomain, 0, "Downloaded image has 0 pixels");
}

std::shared_ptr<HttpRequest> WebImageDownloaderOperation::makeHttpRequest() const {
  // The URL cache is used only when the option is set and a cache exists; otherwise the request
  // neither reads nor writes it.
  const bool useCache = (options_ & WebImageDownloaderUseNSURLCache) && request_.urlCache;
  const int policy = useCache ? HttpDownloadCache::kAskServerWhenStale
                              : HttpDownloadCache::kNeverReadFromCache | HttpDownloadCache::kNeverWriteToCache;
  auto http = HttpRequest::requestWithURL(request_.url, request_.urlCache, policy);
  http->timeOutSeconds = kTimeoutSeconds;
  http->useCookiePersistence = false;
  http->maxResponseDataSize = kMaxImageBytes;
  for (const auto& [name, value] : request_.headers) http->addRequestHeader(name, value);
  return http;
}

void WebImageDownloaderOperation::main() {
  // Cancelled before the queue ran it: the callbacks are dropped without any completion.
  if (isCancelled()) return reset();
  // An unreachable URL completes at once with that error, before any request is made.
  if (std::optional<pf::ErrorPtr> offline = pf::UrlError::unreachableError(request_.url)) {
    complete(nullptr, std::nullopt, *offline);
    return reset();
  }
  const std::shared_ptr<HttpRequest> http = makeHttpRequest();
  // Expected size -1: unknown until a response arrives.
  reportProgress(0, -1);
  const auto self = sharedAs<WebImageDownloaderOperation>();
  pf::NotificationCenter::defaultCenter().post(kStartNotification, self);
  run(http);
  finishWith(http);
}

void WebImageDownloaderOperation::run(const std::shared_ptr<HttpRequest>& http) {
  const std::shared_ptr<pf::RunLoop> loop = pf::RunLoop::current();
  // A cancel from another thread then finds the request bound to this loop.
  const bool started = http->startOnCallingThread(kDownloadMode, [&] {
    // The flag is checked and http_ stored under the mutex cancel reads http_ under, so a cancel
    // either stops the start here or finds http_ and stops the request.
    pf::MutexLock lock(mutex_);
    if (isCancelled()) return false;
    http_ = http;
    return true;
  });
  if (!started) return;
  Transfer transfer;
  while (!http->complete) {
    // Waits in the private mode until the request completes, its status changes or more bytes have
    // come.
    loop->runUntilTrue([&] {
      return http->complete || http->responseStatusCode != transfer.status || http->totalBytesRead != transfer.received;
    }, 3600, kDownloadMode);
    if (http->responseStatusCode != transfer.status) {
      transfer.status = http->responseStatusCode;
      // Status 400 or above, or a declared length over kMaxImageBytes, stops the request early;
      // the size case reports the zero-pixels error.
      if (transfer.status >= 400) {
        transfer.failure = statusError(transfer.status);
      } else if (http->contentLength > kMaxImageBytes) {
        transfer.failure = zeroPixelsError();
      } else {
        expectedSize_ = static_cast<std::int64_t>(http->contentLength.load());
        reportProgress(0, expectedSize_);
      }
      if (transfer.failure) http->clearDelegatesAndCancel();
    }
    if (http->totalBytesRead != transfer.received) {
      transfer.received = http->totalBytesRead;
      // After a failure or once complete, the byte count is only recorded: no partial picture and
      // no progress.
      if (transfer.failure || http->complete) continue;
      // Partials only while bytes are still missing, e.g. at 12000 of 20000; the full picture is
      // left to the final decode.
      if (wantsPartials() && transfer.received < static_cast<std::uint64_t>(expectedSize_)) {
        if (const std::optional<pf::Data> bytes = http->rawResponseData.get()) {
          transfer.source.update(*bytes);
          if (auto bitmap = transfer.source.partialBitmap()) showPartial(bitmap);
        }
      }
      reportProgress(transfer.received, expectedSize_);
    }
  }
  http->inProgress = false;
  // A failure seen here is written into the request's error, so finishWith reports it like any
  // other.
  if (transfer.failure) http->error.set(transfer.failure);
}

void WebImageDownloaderOperation::finishWith(const std::shared_ptr<HttpRequest>& http) {
  // A cancel during the transfer ends without a completion.
  if (isCancelled()) return reset();
  pf::NotificationCenter::defaultCenter().post(kStopNotification);
  const pf::ErrorPtr failure = http->error.get();
  if (failure) {
    pf::ErrorPtr reported = failure;
    // Request-library errors become URL errors: an unreachable URL wins over the code, then
    // time-out and connection failure; a too-large response reports zero pixels; other codes pass
    // unchanged.
    if (failure->domain() == NetworkRequestErrorDomain) {
      const auto code = static_cast<HttpRequestErrorCode>(failure->code());
      if (pf::UrlError::isUnreachable(request_.url)) {
        reported = pf::UrlError::notConnectedToInternet();
      } else if (code == HttpRequestErrorCode::TimedOut) {
        reported = pf::UrlError::make(pf::UrlError::kTimedOut, "The request timed out.");
      } else if (code == HttpRequestErrorCode::ConnectionFailure) {
        reported = pf::UrlError::make(pf::UrlError::kCannotConnectToHost, "Could not connect to the server.");
      } else if (code == HttpRequestErrorCode::ResponseTooLarge) {
        reported = zeroPixelsError();
      }
    }
    complete(nullptr, std::nullopt, reported);
  } else if (http->responseStatusCode >= 400) {
    complete(nullptr, std::nullopt, statusError(http->responseStatusCode));
  } else if ((options_ & WebImageDownloaderIgnoreCachedResponse) && http->didUseCachedResponse) {
    complete(nullptr, std::nullopt, nullptr);
  } else {
    std::optional<pf::Data> bytes = http->takeResponseData();
    ImagePtr image = bytes ? decodeFinal(*bytes) : nullptr;
    // Undecodable data, or a picture of zero width or height, counts as the zero-pixels failure.
    if (!image || image->size().width <= 0 || image->size().height <= 0) {
      complete(nullptr, std::nullopt, zeroPixelsError());
    } else {
      complete(std::move(image), std::move(bytes), nullptr);
    }
  }
  reset();
}

WebImageDownloaderOperation::ImagePtr WebImageDownloaderOperation::decodeFinal(const pf::Data& bytes) const {
  const std::string key = request_.url.absoluteString();
  // GIF data becomes an animated picture without forced decoding; other data is scaled and then
  // force-decoded.
  if (DataGif::sd_isGIF(bytes)) return ScaledImageForKey(key, ImageGif::sd_animatedGIFWithData(bytes));
  return ImageForceDecode::decodedImageWithImage(ScaledImageForKey(key, pf::Image::withData(bytes)));
}

bool WebImageDownloaderOperation::wantsPartials() const {
  // Partials need the progressive option, a known positive size and a completion to receive them.
  if (!(options_ & WebImageDownloaderProgressiveDownload) || expectedSize_ <= 0) return false;
  pf::MutexLock lock(mutex_);
  return static_cast<bool>(callbacks_.completed);
}

void WebImageDownloaderOperation::showPartial(const std::shared_ptr<const pf::Bitmap>& bitmap) {
  const std::string key = request_.url.absoluteString();
  ImagePtr image = ImageForceDecode::decodedImageWithImage(ScaledImageForKey(key, pf::Image::withBitmap(bitmap)));
  const auto self = sharedAs<WebImageDownloaderOperation>();
  // The completion is read only when the main queue runs this, so a partial queued before a cancel
  // or the end finds it cleared by reset and is dropped.
  pf::DispatchQueue::main()->async([self, image] {
    CompletedBlock completed;
    {
      pf::MutexLock lock(self->mutex_);
      completed = self->callbacks_.completed;
    }
    if (completed) completed(image, std::nullopt, nullptr, false);
  });
}

void WebImageDownloaderOperation::complete(ImagePtr image, std::optional<pf::Data> data, pf::ErrorPtr error) {
  CompletedBlock completed;
  {
    pf::MutexLock lock(mutex_);
    completed = callbacks_.completed;
  }
  // finished is true here: every final outcome, picture or error, goes through this call.
  if (completed) completed(std::move(image), std::move(data), std::move(error), true);
}

void WebImageDownloaderOperation::reportProgress(std::uint64_t received, std::int64_t expected) {
  ProgressBlock progress;
  {
    pf::MutexLock lock(mutex_);
    progress = callbacks_.progress;
  }
  if (progress) progress(received, expected);
}

void WebImageDownloaderOperation::cancel() {
  // A finished operation ignores cancel, so its cancel block never runs after completion.
  if (isFinished()) return;
  pf::Operation::cancel();
  CancelBlock cancelled;
  std::shared_ptr<HttpRequest> http;
  {
    pf::MutexLock lock(mutex_);
    cancelled = callbacks_.cancelled;
    http = http_;
  }
  // The cancel block runs first, dropping the requesters in the downloader; then the request is
  // stopped.
  if (cancelled) cancelled();
  if (http) {
    http->clearDelegatesAndCancel();
    const auto self = sharedAs<WebImageDownloaderOperation>();
    pf::NotificationCenter::defaultCenter().post(kStopNotification, self);
  }
  reset();
}

void WebImageDownloaderOperation::reset() {
  pf::MutexLock lock(mutex_);
  // Clearing the callbacks releases what they captured and turns any later complete, progress or
  // partial call into a no-op.
  callbacks_ = Callbacks{};
  http_.reset();
}

}  // namespace ui
