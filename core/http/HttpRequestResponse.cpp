// The response half of an HttpRequest: stream events, the response head and the redirect decision,
// body bytes into memory or a file (inflated at the end or on the fly), the end of the answer, stream
// errors with one silent reconnect, and finishing the operation.

#include <iconv.h>

#include <cerrno>
#include <utility>

#include "core/http/BandwidthMeter.h"
#include "core/http/GzipDecompressor.h"
#include "core/http/HeaderField.h"
#include "core/http/HttpRequest.h"
#include "core/http/ResponseSizeLimit.h"
#include "core/http/ResponseSpool.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/MutexLock.h"
#include "platform/foundation/TextHelpers.h"
#include "platform/net/HttpCookieStorage.h"
#include "platform/net/HttpMessage.h"
#include "platform/net/HttpReadStream.h"
#include "platform/net/StreamError.h"

namespace core {

namespace {

// Read sizes chosen by readSize from the announced length; the stack buffer in
// handleBytesAvailableLocked holds kLargeRead bytes, the largest of the three.
constexpr std::size_t kLargeRead = 262144;
constexpr std::size_t kMediumRead = 65536;
constexpr std::size_t kSmallRead = 16384;

// Accepts only plain decimal digits after trimming: " 1024 " gives 1024, while "", "-5" and "12a"
// give nullopt. The 19-digit cap keeps stoull within 64 bits, since every 19-digit number is below
// 2^64.
std::optional<std::uint64_t> parseUnsigned(const std::string& text) {
  const std::string digits = pf::text::trimWhitespace(text);
  if (digits.empty() || digits.size() > 19 || digits.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  return std::stoull(digits);
}

// A socket that broke shows up as one of these.
bool isLostConnection(const pf::ErrorPtr& cause) {
  // With no error there is nothing to classify, so no reconnect is tried.
  if (!cause) return false;
  // A POSIX error counts on either of two codes; otherwise only the network domain's
  // connection-lost code does.
  if (cause->domain() == pf::StreamError::kPosixDomain) {
    return cause->code() == pf::StreamError::kNotConnected || cause->code() == pf::StreamError::kBrokenPipe;
  }
  return cause->domain() == pf::StreamError::kNetworkDomain &&
         cause->code() == pf::StreamError::kConnectionLost;
}

// A TLS-domain code inside the inclusive range only changes the wording of the connection failure
// in handleStreamErrorLocked.
bool isTlsProblem(const pf::ErrorPtr& cause) {
  return cause && cause->domain() == pf::StreamError::kTlsDomain && cause->code() >= -9818 &&
         cause->code() <= -9800;
}

// UTF-8 and ASCII bytes are copied without checking. Any other encoding goes through iconv to
// UTF-8 by its IANA name, and the result is nullopt when no converter opens or the bytes do not
// convert.
std::optional<std::string> decodeText(const pf::Data& data, pf::StringEncoding encoding) {
  if (encoding == pf::StringEncoding::UTF8 || encoding == pf::StringEncoding::ASCII) {
    return std::string(data.begin(), data.end());
  }
  const std::string from = pf::ianaCharsetNameOfStringEncoding(encoding);
  iconv_t opened = iconv_open("UTF-8", from.c_str());
  // iconv_open reports failure as (iconv_t)-1, not null.
  if (opened == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  // Closes the converter on every return below, including the early nullopt.
  const std::unique_ptr<void, int (*)(iconv_t)> converter(opened, iconv_close);
  std::string input(data.begin(), data.end());
  char* in = input.data();
  std::size_t inLeft = input.size();
  // The first guess is twice the input plus 16 bytes, so 100 input bytes get a 216-byte buffer
  // that doubles on each E2BIG.
  std::string out(input.size() * 2 + 16, '\0');
  std::size_t used = 0;
  while (inLeft > 0) {
    // Recomputed every pass because resize may move the buffer; used is the only position that
    // survives a resize.
    char* outAt = out.data() + used;
    std::size_t outLeft = out.size() - used;
    // iconv advances in/inLeft and outAt/outLeft itself, so after a partial E2BIG pass the next
    // one continues where this one stopped.
    const std::size_t result = iconv(opened, &in, &inLeft, &outAt, &outLeft);
    used = out.size() - outLeft;
    if (result != static_cast<std::size_t>(-1)) break;
    // Invalid or incomplete input ends the conversion with no text rather than with part of it.
    if (errno != E2BIG) return std::nullopt;
    out.resize(out.size() * 2);
  }
  // Trims the unused tail of the buffer.
  out.resize(used);
  return out;
}

}  // namespace

// ---- events ----

void HttpRequest::handleEventOfStream(unsigned event, const std::weak_ptr<pf::HttpReadStream>& stream) {
  // A strong reference held for the whole event, so the request outlives the calls made after the
  // lock is released.
  const Ptr self = selfPtr();
  // Read before the step lock is taken.
  const bool dataHandler = hasDataHandler();
  bool redirects = false;
  bool challenged = false;
  {
    StepLock lock(*this);
    // An event of an earlier attempt's stream has nothing to say about this one.
    if (!readStream_ || readStream_ != stream.lock()) return;
    if (complete || isCancelled()) return;
    switch (event) {
      case pf::HttpReadStream::kHasBytesAvailable:
        handleBytesAvailableLocked(dataHandler);
        break;
      case pf::HttpReadStream::kErrorOccurred:
        handleStreamErrorLocked();
        break;
      case pf::HttpReadStream::kEndEncountered:
        handleStreamCompleteLocked(dataHandler);
        break;
      default:
        break;
    }
    performThrottlingLocked();
    // A redirect takes precedence: a challenge is acted on only when the finished answer is not
    // redirecting.
    redirects = downloadComplete_ && needsRedirect_;
    challenged = downloadComplete_ && !redirects && authenticationNeeded != 0;
  }
  // The delegate may confirm the redirect, and credentials take locks of their own: both outside.
  if (redirects) {
    followRedirectAfterStep();
  } else if (challenged) {
    attemptToApplyCredentialsAndResume();
  }
}

// ---- the response head ----

void HttpRequest::readResponseHeadersLocked() {
  // Cleared on every head, so a retried or redirected attempt starts unchallenged.
  authenticationNeeded = 0;
  const std::shared_ptr<const pf::HttpMessage> message = readStream_ ? readStream_->responseHeader() : nullptr;
  // Without a head the headers stay unset, and the next bytes event tries again.
  if (!message) return;
  const pf::Dictionary headers = message->allHeaderFields();
  responseHeaders.set(headers);
  responseStatusCode = message->statusCode();
  responseStatusMessage.set(message->statusLine());
  // When the cache answers, none of the steps below run: no challenge, cookies, length or report.
  if (answerFromCacheAfterHeadersLocked()) return;
  // 1 marks a server challenge, 2 a proxy challenge; handleEventOfStream asks for credentials when
  // either is set at the end.
  if (responseStatusCode == 401) authenticationNeeded = 1;
  if (responseStatusCode == 407) authenticationNeeded = 2;
  if (authenticationNeeded == 0) storeAcceptedBasicCredentialsLocked();
  parseStringEncodingFromHeaders();
  storeResponseCookies(headers);
  // A redirect's own length would be taken for the final body's, so it is skipped.
  if (!willRedirectLocked()) takeContentLength();
  decideConnectionReuse(*message);
  const Ptr self = selfPtr();
  performBlockOnMainThread([self, headers] { self->requestReceivedResponseHeaders(headers); });
}

void HttpRequest::parseStringEncodingFromHeaders() {
  // Starts from defaultResponseEncoding, which parseMimeType may replace from the Content-Type
  // header.
  pf::StringEncoding encoding = defaultResponseEncoding;
  parseMimeType(nullptr, &encoding, headerField(responseHeaders.get(), "Content-Type"));
  responseEncoding = encoding;
}

void HttpRequest::storeResponseCookies(const pf::Dictionary& headers) {
  const Cookies cookies = pf::HttpCookie::cookiesWithResponseHeaderFields(headers, *url_.get());
  responseCookies.set(cookies);
  // The cookies are always recorded on the request, but they enter shared storage and the session
  // only with persistence on.
  if (!useCookiePersistence || cookies.empty()) return;
  pf::HttpCookieStorage::sharedHTTPCookieStorage()->setCookies(cookies);
  for (const pf::HttpCookiePtr& cookie : cookies) addSessionCookie(cookie);
}

void HttpRequest::takeContentLength() {
  const std::optional<std::string> header = headerField(responseHeaders.get(), "Content-Length");
  const std::optional<std::uint64_t> length = header ? parseUnsigned(*header) : std::nullopt;
  // A missing or non-numeric Content-Length switches progress to a single unit for the whole
  // download.
  if (!length) {
    // Without a length the download counts as one unit.
    if (showAccurateProgress && shouldResetDownloadProgress) {
      showAccurateProgress = false;
      incrementDownloadSizeBy(1);
    }
    return;
  }
  const Ptr main = mainRequest.get().lock();
  // A HEAD answer of 20 bytes for a gzip-accepting request is the size of an empty gzip body: no size.
  if (main && main->allowCompressedResponse && *length == 20 && main->showAccurateProgress &&
      main->shouldResetDownloadProgress) {
    main->showAccurateProgress = false;
    main->incrementDownloadSizeBy(1);
    return;
  }
  // A request standing in for another gives that one the length and progress.
  HttpRequest& target = main ? *main : *this;
  target.contentLength = *length;
  if (target.showAccurateProgress && target.shouldResetDownloadProgress) {
    // The expected total includes bytes already on disk: 4000 bytes resumed plus a Content-Length
    // of 6000 adds 10000.
    target.incrementDownloadSizeBy(static_cast<long long>(target.contentLength + target.partialDownloadSize));
  }
}

bool HttpRequest::willRedirectLocked() {
  if (!shouldRedirect) return false;
  const std::optional<std::string> location = headerField(responseHeaders.get(), "Location");
  const int status = responseStatusCode;
  // Only these four statuses with a Location header redirect; a 304 or a 308 is handled as a final
  // answer.
  if (!location || (status != 301 && status != 302 && status != 303 && status != 307)) return false;
  // A relative Location resolves against the current address; one that does not resolve is no
  // redirect.
  std::optional<pf::Url> target = pf::Url::resolve(*location, *url_.get());
  if (!target) return false;
  const Ptr self = selfPtr();
  performBlockOnMainThread([self] { self->requestRedirected(); });
  // 303 always drops the body and becomes GET, 307 never does, and 301 or 302 do only without RFC
  // 2616 behaviour; for example 302 with that behaviour on keeps method and body.
  if (status != 307 && !(shouldUseRFC2616RedirectBehaviour && status != 303)) dropBodyForRedirectLocked();
  redirectURL_ = std::move(target);
  needsRedirect_ = true;
  // Cleared so the next attempt chooses cookies for the new address.
  requestCookies.set({});
  return true;
}

void HttpRequest::dropBodyForRedirectLocked() {
  // The upload temporary files go only when this request made them.
  if (didCreateTemporaryPostDataFile) {
    removeTemporaryFileLocked(TemporaryFile::Upload);
    removeTemporaryFileLocked(TemporaryFile::CompressedUpload);
  }
  postBody.set(std::nullopt);
  postBodyFilePath.set(std::nullopt);
  compressedPostBody_.reset();
  compressedPostBodyFilePath_.reset();
  shouldStreamPostDataFromDisk = false;
  postLength = 0;
  // A body-less redirect is sent as GET whatever the method was.
  requestMethod_.set("GET");
  // Rebuilt for the new address, except what describes the client.
  requestHeaders.update([](std::optional<pf::Dictionary>& headers) {
    if (!headers) return;
    std::erase_if(*headers,
                  [](const auto& entry) { return entry.first != "User-Agent" && entry.first != "Accept"; });
  });
  // Makes the next start rebuild the remaining headers for the new address.
  haveBuiltRequestHeaders = false;
}

bool HttpRequest::willAskDelegateToConfirmRedirect() {
  // A synchronous caller stops waiting once the answer is complete: nobody would run the redirect.
  if (isSynchronous) return false;
  // The confirmer is fetched before mutex_ is taken.
  const std::shared_ptr<HttpRequestDelegate> asked = redirectConfirmer();
  pf::MutexLock lock(mutex_);
  if (!asked || !redirectURL_) return false;
  const pf::Url target = *redirectURL_;
  // Cleared here; the delegate's answer arrives through redirectToURL, which sets the address
  // again before performing the redirect.
  redirectURL_.reset();
  const Ptr self = selfPtr();
  performBlockOnMainThread([self, target] { self->requestWillRedirectToURL(target); });
  // True means the redirect waits for the delegate instead of running now.
  return true;
}

// ---- the body ----

bool HttpRequest::isSuccessfulStatus() const {
  return responseStatusCode >= 200 && responseStatusCode < 300;
}

std::size_t HttpRequest::readSize() const {
  // Larger announced bodies read in larger pieces: 300000 gives 262144, 100000 gives 65536, and 0
  // (unknown) gives 16384.
  const std::size_t size = contentLength > kLargeRead    ? kLargeRead
                           : contentLength > kMediumRead ? kMediumRead
                                                         : kSmallRead;
  return isBandwidthThrottled() ? BandwidthMeter::shared().throttledReadSize(size) : size;
}

void HttpRequest::handleBytesAvailableLocked(bool dataHandler) {
  if (!responseHeaders.get()) {
    readResponseHeadersLocked();
    // Reading the head can complete the request, and then no body is read.
    if (complete) return;
  }
  if (!readStream_ || !readStream_->hasBytesAvailable()) return;
  std::uint8_t buffer[kLargeRead];
  const long long count = readStream_->read(buffer, readSize());
  // A failed read goes down the same path as a stream error event.
  if (count < 0) return handleStreamErrorLocked();
  if (count == 0) return;
  const auto length = static_cast<std::size_t>(count);

  // Only a body with no data handler, no destination file and no spool folder is limited by the
  // memory room.
  const bool toMemory = !dataHandler && !downloadDestinationPath.get() && !responseSpoolFolder.get();
  std::optional<pf::Data> inflated;
  // Inflated chunk by chunk unless the whole body waits until the end.
  if (isResponseCompressed() && !inflatesAtEnd()) {
    if (!dataDecompressor.get()) dataDecompressor.set(GzipDecompressor::decompressor());
    pf::ErrorPtr failure;
    const std::shared_ptr<GzipDecompressor> decompressor = dataDecompressor.get();
    const std::uint64_t room = toMemory ? roomInMemory() : ResponseSizeLimit::kNone;
    inflated = decompressor ? decompressor->uncompressBytes(buffer, length, &failure, room) : std::nullopt;
    // A missing decompressor fails the request like a broken gzip stream would.
    if (!decompressor) failure = GzipDecompressor::inflateErrorWithCode(-4);
    if (failure) {
      closeDownloadStreamsLocked();
      return failWithErrorLocked(failure);
    }
    // An empty result still marks the chunk as inflated, so the compressed bytes are never kept in
    // its place.
    if (!inflated) inflated.emplace();
  }
  // Counts the bytes off the wire, compressed or not, for progress and bandwidth.
  totalBytesRead += length;
  lastActivityTime_ = pf::Date::now();
  incrementBandwidthUsedInLastSecond(static_cast<unsigned long>(length));

  // The body of a redirect must not enter a resumable file.
  if (needsRedirect_ && shouldRedirect && allowResumeForFileDownloads) return;
  if (dataHandler) {
    // The handler gets the inflated bytes, or a copy of the raw ones, on the main thread.
    pf::Data chunk = inflated ? std::move(*inflated) : pf::Data(buffer, buffer + length);
    const Ptr self = selfPtr();
    performBlockOnMainThread([self, chunk = std::move(chunk)] { self->passOnReceivedData(chunk); });
    return;
  }
  if (downloadDestinationPath.get()) return writeDownloadChunkLocked(buffer, length, inflated);
  keepBodyLocked(buffer, length, inflated);
}

bool HttpRequest::keepBodyLocked(const std::uint8_t* bytes, std::size_t length,
                                 const std::optional<pf::Data>& inflated) {
  // Memory is tried first, but once a spool exists every later piece goes there so the order stays
  // intact.
  if (!responseSpool_.get() && appendToMemory(bytes, length, inflated)) return true;
  if (responseSpoolFolder.get()) return spoolBodyLocked(bytes, length, inflated);
  // Memory is full and nothing can spool: the body exceeds maxResponseDataSize.
  failWithErrorLocked(ResponseSizeLimit::exceededError(maxResponseDataSize));
  return false;
}

// The body held so far moves into the file, which takes every later piece.
bool HttpRequest::spoolBodyLocked(const std::uint8_t* bytes, std::size_t length, const std::optional<pf::Data>& inflated) {
  pf::ErrorPtr failure;
  std::shared_ptr<ResponseSpool> spool = responseSpool_.get();
  if (!spool) {
    // The file is made on the first piece that does not fit in memory.
    spool = ResponseSpool::create(responseSpoolFolder.get().value_or(""), &failure);
    // The body held so far leaves memory, and an empty Data stays behind.
    const std::optional<pf::Data> held = rawResponseData.update(
        [](std::optional<pf::Data>& data) { return std::exchange(data, pf::Data{}); });
    // The held bytes are written before the current piece, keeping the body in order.
    if (spool && held) spool->append(held->data(), held->size(), &failure);
    responseSpool_.set(spool);
  }
  if (!failure) {
    if (inflated) spool->append(inflated->data(), inflated->size(), &failure);
    else spool->append(bytes, length, &failure);
  }
  if (!failure) return true;
  // After a failed write no later piece goes into a broken spool.
  responseSpool_.set(nullptr);
  failWithErrorLocked(failure);
  return false;
}

bool HttpRequest::inflatesAtEnd() const {
  // A spooled body is inflated on the fly, since the file takes bytes as they come.
  return isResponseCompressed() && shouldWaitToInflateCompressedResponses && !responseSpoolFolder.get();
}

std::shared_ptr<ResponseSpool> HttpRequest::takeResponseSpool() {
  // The caller takes the spool, and the request holds none afterwards.
  return responseSpool_.update([](std::shared_ptr<ResponseSpool>& spool) { return std::exchange(spool, nullptr); });
}

std::uint64_t HttpRequest::roomInMemory() {
  const std::uint64_t limit = maxResponseDataSize;
  const std::uint64_t held =
      rawResponseData.update([](const std::optional<pf::Data>& data) { return data ? data->size() : 0; });
  // With a limit of 1000 and 800 held, 200 fit; with 1200 held, 0 do.
  return held < limit ? limit - held : 0;
}

// A body whose announced length passes the limit fails at its first bytes; one that announces its
// length gets its room at once, so it is never copied to grow.
bool HttpRequest::appendToMemory(const std::uint8_t* bytes, std::size_t length,
                                 const std::optional<pf::Data>& inflated) {
  const std::uint64_t limit = maxResponseDataSize;
  const std::uint64_t announced = contentLength;
  return rawResponseData.update([&](std::optional<pf::Data>& data) {
    if (!data) data.emplace();
    const std::size_t adding = inflated ? inflated->size() : length;
    // The announced length is that of the compressed bytes, so for inflated chunks only the
    // running size is checked against the limit.
    if (data->size() + adding > limit || (!inflated && announced > limit)) return false;
    // Reserves the announced size only on the first raw append, while the buffer has no capacity
    // yet.
    if (data->capacity() == 0 && !inflated && announced > 0) data->reserve(announced);
    if (inflated) {
      data->insert(data->end(), inflated->begin(), inflated->end());
    } else {
      data->insert(data->end(), bytes, bytes + length);
    }
    return true;
  });
}

pf::ErrorPtr HttpRequest::inflateResponseInMemoryLocked() {
  // Nothing is inflated when inflation was not deferred, or when the answer is a redirect or a
  // challenge whose body is not the result.
  if (!inflatesAtEnd() || needsRedirect_ || authenticationNeeded != 0) {
    return nullptr;
  }
  pf::ErrorPtr failure;
  const std::uint64_t limit = maxResponseDataSize;
  std::optional<pf::Data> inflated = rawResponseData.update([&](const std::optional<pf::Data>& raw) {
    // An empty body is not inflated.
    return raw && !raw->empty() ? GzipDecompressor::uncompressData(*raw, &failure, limit) : std::nullopt;
  });
  inflatedResponseData_.set(std::move(inflated));
  // A body that does not inflate is left to its reader, who gets none; one that inflates past the
  // limit fails the request.
  const bool tooLarge =
      failure && failure->code() == static_cast<long>(HttpRequestErrorCode::ResponseTooLarge);
  return tooLarge ? failure : nullptr;
}

// ---- the end of the answer ----

void HttpRequest::handleStreamCompleteLocked(bool dataHandler) {
  // The status timer stops first, so no time-out can fire on a finished answer.
  setStatusTimerLocked(nullptr);
  downloadComplete_ = true;
  // Covers a stream that ends before any bytes event delivered its head.
  if (!responseHeaders.get()) readResponseHeadersLocked();
  pf::ErrorPtr failure;
  lastBytesSent_ = totalBytesSent;
  if (readStream_) totalBytesSent = readStream_->requestBytesWritten();
  complete = true;
  // Without a Content-Length the bytes read become the length, so progress ends at its total.
  if (contentLength == 0) contentLength = totalBytesRead.load();
  updateProgressIndicatorsLocked();
  if (postBodyReadStream_) {
    postBodyReadStream_->close();
    postBodyReadStream_.reset();
  }
  // An answer that ends inside its compressed stream is cut short, not complete.
  const std::shared_ptr<GzipDecompressor> decompressor = dataDecompressor.get();
  // A decompressor that has not reached its end means the stream stopped inside the gzip data.
  if (decompressor && !decompressor->reachedEnd()) failure = GzipDecompressor::inflateErrorWithCode(-5);
  dataDecompressor.set(nullptr);
  // The upload files stay while a challenge or redirect may send the same body again.
  if (didCreateTemporaryPostDataFile && authenticationNeeded == 0 && !needsRedirect_) {
    removeTemporaryFileLocked(TemporaryFile::Upload);
    removeTemporaryFileLocked(TemporaryFile::CompressedUpload);
  }
  if (downloadDestinationPath.get() && failure) {
    // A body cut short inside its compressed stream never becomes the file.
    closeDownloadStreamsLocked();
    removeTemporaryFileLocked(TemporaryFile::UncompressedDownload);
    removeTemporaryFileLocked(TemporaryFile::Download);
  } else if (downloadDestinationPath.get()) {
    failure = finishDownloadFileLocked(dataHandler);
  } else if (!failure && !dataHandler) {
    failure = inflateResponseInMemoryLocked();
  }
  // A body in a file is its reader's alone: the cache would keep it empty.
  if (!didUseCachedResponse && !failure && !responseSpool_.get()) storeResponseInCache();
  // The connection is handed back before the finish is reported.
  releaseConnectionLocked();
  // A challenged request keeps its stream for the credential step.
  if (authenticationNeeded == 0) destroyReadStreamLocked();
  // A redirect, a challenge or a cached answer carries on past this step, so the request is
  // neither failed nor finished here.
  if (needsRedirect_ || authenticationNeeded != 0 || didUseCachedResponse) return;
  if (failure) {
    failWithErrorLocked(failure);
  } else {
    requestFinishedLocked();
  }
  markAsFinishedLocked();
}

// ---- stream errors ----

void HttpRequest::handleStreamErrorLocked() {
  const pf::ErrorPtr underlying = readStream_ ? readStream_->error() : nullptr;
  // A request that has already failed is only stopped and checked, with no second error.
  if (error.get()) {
    cancelLoadLocked();
    return checkRequestStatusLocked();
  }
  // Only a kept socket the server closed before answering is sent again: any other break may have
  // reached the server, and a second send would run the request twice there.
  const bool unansweredOnKeptSocket = readStream_ && readStream_->failedUnansweredOnReusedConnection();
  // retryUsingNewConnectionLocked refuses once a retry was made, so a request reconnects silently
  // at most once.
  if (isLostConnection(underlying) && unansweredOnKeptSocket && retryUsingNewConnectionLocked()) return;
  std::string reason = "A connection failure occurred";
  if (isTlsProblem(underlying)) {
    reason = pf::format(
        "%@: SSL problem (Possible causes may include a bad/expired/self-signed certificate, clock set to "
        "wrong "
        "date)",
        reason);
  }
  cancelLoadLocked();
  // The underlying stream error, when there is one, travels with the connection failure.
  pf::Dictionary info{{pf::kLocalizedDescriptionKey, reason}};
  if (underlying) info[pf::kUnderlyingErrorKey] = underlying;
  failWithErrorLocked(std::make_shared<pf::Error>(
      NetworkRequestErrorDomain, static_cast<long>(HttpRequestErrorCode::ConnectionFailure), info));
  checkRequestStatusLocked();
}

bool HttpRequest::retryUsingNewConnectionLocked() {
  if (retryCount != 0) return false;
  // Set only while cancelling, so cancelLoadLocked keeps the upload temporary files the new
  // attempt sends.
  willRetryRequest = true;
  cancelLoadLocked();
  willRetryRequest = false;
  dropConnectionLocked();
  // The next attempt does not go back to the dropped connection.
  connectionInfo_ = nullptr;
  ++retryCount;
  // Bytes that reached a resumable file before the break are not asked for again.
  refreshRangeForRetryLocked();
  // The new attempt reuses the built request message.
  startRequestLocked();
  return true;
}

// ---- finishing ----

void HttpRequest::markAsFinished() {
  // Public entry that takes the step lock.
  StepLock lock(*this);
  markAsFinishedLocked();
}

void HttpRequest::markAsFinishedLocked() {
  // ended_ now makes cancelOnRequestThread and performRedirectLocked do nothing.
  ended_ = true;
  // Releases the message and both authentications; a redirect or retry builds them again.
  requestMessage_.reset();
  requestAuthentication_.reset();
  proxyAuthentication_.reset();
  inProgress = false;
  // Past the step: the operation's finish runs its completion and tells its queue. The task's end is
  // posted first: whoever sees the request finished and then posts to the main loop finds the task
  // ended when that runs.
  deferLocked([self = selfPtr()] {
    self->endBackgroundTask();
    self->pf::Operation::finish();
  });
}

// ---- reading the answer ----

bool HttpRequest::isResponseCompressed() const {
  const std::optional<std::string> encoding = headerField(responseHeaders.get(), "Content-Encoding");
  // Any Content-Encoding containing "gzip" counts, so the header need not be exactly "gzip".
  return encoding && encoding->find("gzip") != std::string::npos;
}

std::optional<pf::Data> HttpRequest::responseData() const {
  // A copy inflated at the end is preferred over the raw bytes.
  if (std::optional<pf::Data> inflated = inflatedResponseData_.get()) return inflated;
  std::optional<pf::Data> raw = rawResponseData.get();
  if (raw && !raw->empty() && inflatesAtEnd()) {
    // Still compressed and deferred: it is inflated anew on each call and the result is not kept.
    return GzipDecompressor::uncompressData(*raw, nullptr, maxResponseDataSize);
  }
  return raw;
}

std::uint64_t HttpRequest::responseBytesReceived() const {
  pf::MutexLock lock(mutex_);
  // Counts bytes as the stream reports them, head included, and 0 once the stream is gone.
  return readStream_ ? readStream_->responseBytesReceived() : 0;
}

std::optional<pf::Data> HttpRequest::takeResponseData() {
  // Both copies are taken, so the request holds neither afterwards.
  const auto take = [](std::optional<pf::Data>& data) { return std::exchange(data, std::nullopt); };
  std::optional<pf::Data> inflated = inflatedResponseData_.update(take);
  std::optional<pf::Data> raw = rawResponseData.update(take);
  if (inflated) return inflated;
  if (raw && !raw->empty() && inflatesAtEnd()) {
    return GzipDecompressor::uncompressData(*raw, nullptr, maxResponseDataSize);
  }
  return raw;
}

std::optional<std::string> HttpRequest::responseString() const {
  const std::optional<pf::Data> data = responseData();
  if (!data) return std::nullopt;
  // Decoded with the encoding taken from Content-Type or the default, which gives nullopt when the
  // body does not convert.
  return decodeText(*data, responseEncoding);
}

}  // namespace core
