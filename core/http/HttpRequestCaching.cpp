// The download cache as a request meets it: answering before anything is sent, asking the server with
// the stored validators, answering after a 304, falling back after a failure, and storing what came.

#include <filesystem>
#include <fstream>
#include <vector>

#include "core/http/HeaderField.h"
#include "core/http/HttpDownloadCache.h"
#include "core/http/HttpRequest.h"
#include "core/http/ResponseSizeLimit.h"
#include "platform/foundation/Format.h"
#include "platform/net/HttpCookie.h"

namespace core {

namespace {

constexpr std::size_t kCachedBodyRead = 262144;

// The cached body put where the caller wants its download, leaving the cache's copy in place.
bool copyCachedFile(const std::string& from, const std::string& to) {
  const std::string partial = to + ".partial";
  std::error_code error;
  std::filesystem::copy_file(from, partial, std::filesystem::copy_options::overwrite_existing, error);
  if (!error) std::filesystem::rename(partial, to, error);
  if (error) {
    std::error_code ignored;
    std::filesystem::remove(partial, ignored);
  }
  return !error;
}

}  // namespace

bool HttpRequest::answerFromCacheBeforeSendingLocked() {
  const std::shared_ptr<HttpDownloadCache> cache = downloadCache.get().lock();
  if (!cache) return false;
  if (cachePolicy == 0) cachePolicy = cache->defaultCachePolicy();
  if (cache->canUseCachedDataForRequest(*this)) {
    useDataFromCacheLocked();
    return true;
  }
  if (!(cachePolicy & (HttpDownloadCache::kAskServerWhenStale | HttpDownloadCache::kAlwaysAskServer))) {
    return false;
  }
  const std::optional<pf::Dictionary> cached = cache->cachedResponseHeadersForURL(*url());
  if (!cached) return false;
  if (const auto etag = headerField(*cached, "Etag")) addRequestHeader("If-None-Match", *etag);
  if (const auto lastModified = headerField(*cached, "Last-Modified")) {
    addRequestHeader("If-Modified-Since", *lastModified);
  }
  return false;
}

bool HttpRequest::answerFromCacheAfterHeadersLocked() {
  const std::shared_ptr<HttpDownloadCache> cache = downloadCache.get().lock();
  if (!cache || !cache->canUseCachedDataForRequest(*this)) return false;
  cache->updateExpiryForRequest(*this, secondsToCache);
  // The server's answer ends at its head: its stream goes now, or it stays scheduled and counts as a
  // transfer under way for as long as the request lives.
  releaseConnectionLocked();
  destroyReadStreamLocked();
  useDataFromCacheLocked();
  return true;
}

bool HttpRequest::answerFromCacheOnFailureLocked() {
  const std::shared_ptr<HttpDownloadCache> cache = downloadCache.get().lock();
  // A cached answer that failed is not tried again.
  if (!cache || didUseCachedResponse || !(cachePolicy & HttpDownloadCache::kFallBackToCacheOnFailure) ||
      !cache->canUseCachedDataForRequest(*this)) {
    return false;
  }
  useDataFromCacheLocked();
  return true;
}

void HttpRequest::storeResponseInCache() {
  const std::shared_ptr<HttpDownloadCache> cache = downloadCache.get().lock();
  if (cache && !didUseCachedResponse) cache->storeResponseForRequest(*this, secondsToCache);
}

void HttpRequest::useDataFromCacheLocked() {
  const std::shared_ptr<HttpDownloadCache> cache = downloadCache.get().lock();
  const Ptr main = mainRequest.get().lock();
  if (!main) return answerFromCacheLocked(cache);
  // The request this one stands in for takes the answer under its own lock, once this step is over.
  deferLocked([main, cache] { main->answerFromCache(cache); });
  markAsFinishedLocked();
}

void HttpRequest::answerFromCache(const std::shared_ptr<HttpDownloadCache>& cache) {
  StepLock lock(*this);
  answerFromCacheLocked(cache);
}

void HttpRequest::answerFromCacheLocked(const std::shared_ptr<HttpDownloadCache>& cache) {
  if (useCachedResponseLocked(cache)) return;
  complete = true;
  downloadComplete_ = true;
  if (redirectCount_ == 0) originalURL.set(url_.get());
  updateProgressIndicatorsLocked();
  requestFinishedLocked();
  markAsFinishedLocked();
}

bool HttpRequest::useCachedResponseLocked(const std::shared_ptr<HttpDownloadCache>& cache) {
  const std::optional<pf::Url> address = url();
  if (!cache || !address) return false;
  const std::optional<pf::Dictionary> headers = cache->cachedResponseHeadersForURL(*address);
  const std::optional<std::string> dataPath = cache->pathToCachedResponseDataForURL(*address);
  if (!headers || !dataPath || !headers->contains(HttpDownloadCache::kStatusCodeKey)) return false;

  responseStatusCode = headers->at(HttpDownloadCache::kStatusCodeKey).intValue();
  didUseCachedResponse = true;
  responseHeaders.set(headers);
  if (const std::optional<std::string> destination = downloadDestinationPath.get()) {
    if (!copyCachedFile(*dataPath, *destination)) {
      failWithErrorLocked(
          pf::Error::make(NetworkRequestErrorDomain, static_cast<long>(HttpRequestErrorCode::FileManagement),
                          pf::format("Failed to move file from '%@' to '%@'", *dataPath, *destination)));
      return true;
    }
  } else if (!takeCachedBodyLocked(*cache, *address, *dataPath)) {
    return true;
  }
  contentLength = pf::Value(*headers)["Content-Length"].unsignedLongLongValue();
  totalBytesRead = contentLength.load();
  pf::StringEncoding encoding = defaultResponseEncoding;
  parseMimeType(nullptr, &encoding, headerField(*headers, "Content-Type"));
  responseEncoding = encoding;
  responseCookies.set(pf::HttpCookie::cookiesWithResponseHeaderFields(*headers, *address));
  if (!willRedirectLocked()) return false;
  // The delegate may confirm the redirect: past this step.
  deferLocked([self = selfPtr()] { self->followRedirectAfterStep(); });
  return true;
}

// A stored body is held as a fresh one would be, whatever request stored it (downloads are stored
// whole): in memory within this request's limit, past it in a spool where the caller takes one, else
// the limit's error.
bool HttpRequest::takeCachedBodyLocked(HttpDownloadCache& cache, const pf::Url& address,
                                       const std::string& dataPath) {
  inflatedResponseData_.set(std::nullopt);
  responseSpool_.set(nullptr);
  std::error_code unknown;
  const std::uintmax_t size = std::filesystem::file_size(dataPath, unknown);
  if (unknown || size <= maxResponseDataSize) {
    rawResponseData.set(cache.cachedResponseDataForURL(address));
    return true;
  }
  rawResponseData.set(std::nullopt);
  if (!responseSpoolFolder.get()) {
    failWithErrorLocked(ResponseSizeLimit::exceededError(maxResponseDataSize));
    return false;
  }
  std::ifstream in(dataPath, std::ios::binary);
  std::vector<char> buffer(kCachedBodyRead);
  while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(buffer.data());
    if (!spoolBodyLocked(bytes, static_cast<std::size_t>(in.gcount()), std::nullopt)) return false;
  }
  return true;
}

}  // namespace core
