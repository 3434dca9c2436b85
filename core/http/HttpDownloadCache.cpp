/*
 * Keeps HTTP responses on disk under a storage folder that holds a session store and a permanent
 * store. Each entry is a body file plus an XML property-list header file, both named by the
 * uppercase MD5 of the URL, and told apart by their extensions. Public methods take accessLock_
 * and call the *Locked helpers, which expect the lock to be held, so one lock covers a whole
 * lookup or write. Storing writes the body, then the headers with an expiry and a status added.
 * Reading checks the entry against the request's policy bits, the server's validators and the
 * stored expiry. Folder failures are thrown as FolderError.
 */
#include "core/http/HttpDownloadCache.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "core/http/HeaderField.h"
#include "core/http/HttpRequest.h"
#include "core/http/RequestLogRedactor.h"
#include "platform/foundation/FileContents.h"
#include "platform/foundation/FilePath.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Md5.h"
#include "platform/foundation/MutexLock.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/TextHelpers.h"

namespace core {

namespace fs = std::filesystem;

namespace {

constexpr char kSessionStore[] = "SessionStore";
constexpr char kPermanentStore[] = "PermanentStore";
constexpr char kHeadersExtension[] = "cachedheaders";
// Longer extensions are not kept: they are no file type anyone relies on.
constexpr std::size_t kMaxExtensionLength = 16;

// Removes every key that matches without regard to case, so "content-length" and "Content-Length"
// both go.
void eraseHeader(pf::Dictionary& headers, std::string_view name) {
  std::erase_if(headers, [&](const auto& entry) { return pf::text::equalsIgnoringCase(entry.first, name); });
}

// Matches whole directives only. "max-age=0, no-store" matches "no-store", but
// "no-cache=\"Set-Cookie\"" does not match "no-cache".
bool hasDirective(const std::string& value, std::string_view directive) {
  for (const std::string& part : pf::text::split(pf::text::lowercase(value), ",")) {
    if (pf::text::trimWhitespace(part) == directive) return true;
  }
  return false;
}

// The extension comes from the network: only plain letters and digits may name a file here, and never
// the header file's own extension.
bool isSafeExtension(const std::string& extension) {
  return !extension.empty() && extension.size() <= kMaxExtensionLength &&
         std::all_of(extension.begin(), extension.end(),
                     [](unsigned char c) { return std::isalnum(c) != 0; }) &&
         !pf::text::equalsIgnoringCase(extension, kHeadersExtension);
}

// A path that cannot be checked counts as absent.
bool isRegularFile(const std::string& path) {
  std::error_code ignored;
  return fs::is_regular_file(path, ignored);
}

// Written beside the target and renamed over it, so a reader never meets half a file.
bool writeFileAtomically(const std::string& path, const pf::Data& data) {
  const std::string partial = path + ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (!out.flush()) return false;
  }
  std::error_code error;
  fs::rename(partial, path, error);
  if (error) fs::remove(partial, error);
  return !error;
}

// overwrite_existing lets a partial file left by an earlier attempt be replaced. A separate error
// code is used for the cleanup, so a failed copy or rename is still reported.
bool copyFileAtomically(const std::string& from, const std::string& to) {
  const std::string partial = to + ".partial";
  std::error_code error;
  fs::copy_file(from, partial, fs::copy_options::overwrite_existing, error);
  if (!error) fs::rename(partial, to, error);
  if (error) {
    std::error_code ignored;
    fs::remove(partial, ignored);
  }
  return !error;
}

std::optional<pf::Data> readFile(const std::string& path) { return pf::fileData(path); }

// Only 200 and the redirects 301, 302, 303 and 307 are kept. Any other status, 304 included,
// leaves the cache as it was.
bool isCacheableStatus(int status) {
  return status == 200 || status == 301 || status == 302 || status == 303 || status == 307;
}

}  // namespace

// The shared cache is made once, under a function-local mutex. If setStoragePath throws, shared
// stays empty and the next call tries again.
std::shared_ptr<HttpDownloadCache> HttpDownloadCache::sharedCache() {
  static std::mutex monitor;
  static std::shared_ptr<HttpDownloadCache> shared;
  std::lock_guard lock(monitor);
  if (!shared) {
    auto cache = std::make_shared<HttpDownloadCache>();
    cache->setStoragePath(pf::path::appendingPathComponent(pf::Sandbox::cachesPath(), "HttpRequestCache"));
    shared = std::move(cache);
  }
  return shared;
}

HttpDownloadCache::HttpDownloadCache() {
  setDefaultCachePolicy(0);
}

std::optional<std::string> HttpDownloadCache::storagePath() const {
  pf::MutexLock lock(accessLock_);
  return storagePath_;
}

// The session store is cleared in the old folder before switching and again in the new one, so
// session entries left from an earlier run are never served.
void HttpDownloadCache::setStoragePath(const std::string& path) {
  pf::MutexLock lock(accessLock_);
  // A folder that cannot be made leaves the cache as it was, the old session's entries included.
  createFolders(path);
  if (storagePath_) clearLocked(kSessionStorage);
  storagePath_ = path;
  clearLocked(kSessionStorage);
}

// Makes the storage folder and both of its stores. If something other than a folder already sits
// at one of those paths, creation is refused rather than the file being replaced.
void HttpDownloadCache::createFolders(const std::string& path) const {
  for (const std::string& folder : {path, pf::path::appendingPathComponent(path, kSessionStore),
                                    pf::path::appendingPathComponent(path, kPermanentStore)}) {
    std::error_code error;
    if (fs::exists(folder, error) && !fs::is_directory(folder, error)) {
      throw FolderError(
          "FileExistsAtCachePath",
          pf::format("Cannot create a directory for the cache at '%@', because a file already exists",
                     folder));
    }
    fs::create_directories(folder, error);
    if (error || !fs::is_directory(folder, error)) {
      throw FolderError("FailedToCreateCacheDirectory",
                        pf::format("Failed to create a directory for the cache at '%@'", folder));
    }
  }
}

void HttpDownloadCache::setDefaultCachePolicy(int policy) {
  // 0 stands for the default, so defaultCachePolicy_ is never 0. effectivePolicy relies on that
  // when it falls back to it.
  defaultCachePolicy_ = policy == 0 ? kAskServerWhenStale : policy;
}

// Any policy other than kSessionStorage maps to the permanent store.
std::optional<std::string> HttpDownloadCache::storeFolder(int storagePolicy) const {
  if (!storagePath_) return std::nullopt;
  return pf::path::appendingPathComponent(*storagePath_,
                                          storagePolicy == kSessionStorage ? kSessionStore : kPermanentStore);
}

int HttpDownloadCache::effectivePolicy(const HttpRequest& request) const {
  const int policy = request.cachePolicy;
  return policy == 0 ? defaultCachePolicy_.load() : policy;
}

bool HttpDownloadCache::serverAllowsResponseCachingForRequest(const HttpRequest& request) {
  // A request with no response headers is judged on an empty set, which allows caching.
  const pf::Dictionary headers = request.responseHeaders.get().value_or(pf::Dictionary{});
  // Directives come as a list ("private, no-store"); any one of them forbids keeping the answer.
  const std::string cacheControl = headerField(headers, "Cache-Control").value_or("");
  if (hasDirective(cacheControl, "no-cache") || hasDirective(cacheControl, "no-store")) return false;
  return !hasDirective(headerField(headers, "Pragma").value_or(""), "no-cache");
}

std::optional<std::string> HttpDownloadCache::keyForURL(const std::optional<pf::Url>& url) {
  if (!url || url->absoluteString().empty()) return std::nullopt;
  std::string_view text = url->absoluteString();
  if (text.ends_with('/')) text.remove_suffix(1);
  return pf::md5::hex(pf::md5::digest(text), pf::md5::LetterCase::Upper);
}

const std::vector<std::string>& HttpDownloadCache::fileExtensionsToHandleAsHTML() {
  static const std::vector<std::string> extensions{"asp", "aspx", "jsp", "php", "rb", "py", "pl", "cgi"};
  return extensions;
}

std::string HttpDownloadCache::fileExtensionForURL(const pf::Url& url) {
  // "/index.PHP" lowercases to "php", which is on the list, and gives "html". "/img.png" keeps
  // "png". A path with no extension also gives "html".
  const std::string extension = pf::path::pathExtension(url.encodedPath());
  const std::vector<std::string>& html = fileExtensionsToHandleAsHTML();
  if (!isSafeExtension(extension) ||
      std::find(html.begin(), html.end(), pf::text::lowercase(extension)) != html.end()) {
    return "html";
  }
  return extension;
}

std::optional<std::string> HttpDownloadCache::pathToFile(const std::string& file) {
  pf::MutexLock lock(accessLock_);
  return pathToFileLocked(file);
}

std::optional<std::string> HttpDownloadCache::pathToFileLocked(const std::string& file) const {
  // The session store is searched before the permanent one, so a session copy wins when both
  // exist. Without a storage path, nothing is found.
  for (int policy : {kSessionStorage, kPermanentStorage}) {
    const std::optional<std::string> folder = storeFolder(policy);
    if (!folder) return std::nullopt;
    const std::string path = pf::path::appendingPathComponent(*folder, file);
    if (isRegularFile(path)) return path;
  }
  return std::nullopt;
}

std::optional<std::string> HttpDownloadCache::pathToCachedResponseDataForURL(const pf::Url& url) {
  pf::MutexLock lock(accessLock_);
  return dataPathLocked(url);
}

std::optional<std::string> HttpDownloadCache::dataPathLocked(const pf::Url& url) const {
  const std::optional<std::string> key = keyForURL(url);
  if (!key) return std::nullopt;
  // The extension is worked out from the URL again, so the lookup finds only a body stored under
  // the same extension.
  return pathToFileLocked(pf::path::appendingPathExtension(*key, fileExtensionForURL(url)));
}

std::optional<std::string> HttpDownloadCache::pathToCachedResponseHeadersForURL(const pf::Url& url) {
  pf::MutexLock lock(accessLock_);
  return headersPathLocked(url);
}

std::optional<std::string> HttpDownloadCache::headersPathLocked(const pf::Url& url) const {
  const std::optional<std::string> key = keyForURL(url);
  if (!key) return std::nullopt;
  return pathToFileLocked(pf::path::appendingPathExtension(*key, kHeadersExtension));
}

std::optional<std::string> HttpDownloadCache::pathToStoreCachedResponseDataForRequest(
    const HttpRequest& request) {
  pf::MutexLock lock(accessLock_);
  return storeDataPathLocked(request);
}

// Unlike the lookups, this does not check that the file exists. It picks the store from the
// request's storage policy. A key exists only when url does, which makes *url valid here.
std::optional<std::string> HttpDownloadCache::storeDataPathLocked(const HttpRequest& request) const {
  const std::optional<pf::Url> url = request.url();
  const std::optional<std::string> key = keyForURL(url);
  const std::optional<std::string> folder = storeFolder(request.cacheStoragePolicy);
  if (!key || !folder) return std::nullopt;
  return pf::path::appendingPathComponent(*folder,
                                          pf::path::appendingPathExtension(*key, fileExtensionForURL(*url)));
}

std::optional<std::string> HttpDownloadCache::pathToStoreCachedResponseHeadersForRequest(
    const HttpRequest& request) {
  pf::MutexLock lock(accessLock_);
  return storeHeadersPathLocked(request);
}

std::optional<std::string> HttpDownloadCache::storeHeadersPathLocked(const HttpRequest& request) const {
  const std::optional<std::string> key = keyForURL(request.url());
  const std::optional<std::string> folder = storeFolder(request.cacheStoragePolicy);
  if (!key || !folder) return std::nullopt;
  return pf::path::appendingPathComponent(*folder, pf::path::appendingPathExtension(*key, kHeadersExtension));
}

std::optional<pf::Dictionary> HttpDownloadCache::cachedResponseHeadersForURL(const pf::Url& url) {
  pf::MutexLock lock(accessLock_);
  return headersLocked(url);
}

std::optional<pf::Dictionary> HttpDownloadCache::headersLocked(const pf::Url& url) const {
  const std::optional<std::string> path = headersPathLocked(url);
  if (!path) return std::nullopt;
  // A header file that is missing, unreadable or not a dictionary makes the entry count as absent.
  const pf::Value headers = pf::PropertyList::propertyListWithContentsOfFile(*path);
  if (!headers.isDictionary()) return std::nullopt;
  return *headers.dictionary();
}

std::optional<pf::Data> HttpDownloadCache::cachedResponseDataForURL(const pf::Url& url) {
  pf::MutexLock lock(accessLock_);
  const std::optional<std::string> path = dataPathLocked(url);
  if (!path) return std::nullopt;
  return readFile(*path);
}

std::optional<pf::Date> HttpDownloadCache::expiryDateForRequest(const HttpRequest& request,
                                                                double maxAge) const {
  return HttpRequest::expiryDateForRequest(request, maxAge);
}

void HttpDownloadCache::storeResponseForRequest(const HttpRequest& request, double maxAge) {
  pf::MutexLock lock(accessLock_);
  const std::optional<pf::Dictionary> responseHeaders = request.responseHeaders.get();
  // Nothing is stored for a failed request, a request with no headers, a policy with
  // kNeverWriteToCache set, or a status that isCacheableStatus refuses.
  if (request.error.get() || !responseHeaders || (effectivePolicy(request) & kNeverWriteToCache) ||
      !isCacheableStatus(request.responseStatusCode)) {
    return;
  }
  if (shouldRespectCacheControlHeaders_ && !serverAllowsResponseCachingForRequest(request)) return;

  pf::Dictionary headers = *responseHeaders;
  // A compressed answer is kept inflated, so Content-Encoding would describe the stored body
  // wrongly.
  if (request.isResponseCompressed()) eraseHeader(headers, "Content-Encoding");
  if (const std::optional<pf::Date> expires = expiryDateForRequest(request, maxAge)) {
    // The expiry is stored as a number of seconds, which isCurrentLocked compares with the current
    // time.
    headers[kExpiresKey] = expires->seconds;
  }
  headers[kStatusCodeKey] = request.responseStatusCode.load();
  if (!writeEntry(request, std::move(headers))) {
    pf::logf("Failed to keep a response in the download cache");
    // Both files are removed from both stores, so a half-written entry never pairs a new body with
    // old headers.
    if (const std::optional<pf::Url> url = request.url()) removeLocked(*url);
  }
}

// The body first, then the headers that make the entry visible.
bool HttpDownloadCache::writeEntry(const HttpRequest& request, pf::Dictionary headers) {
  const std::optional<std::string> dataPath = storeDataPathLocked(request);
  const std::optional<std::string> headersPath = storeHeadersPathLocked(request);
  if (!dataPath || !headersPath) return false;
  if (const std::optional<std::string> download = request.downloadDestinationPath.get()) {
    std::error_code ignored;
    // When the download already sits at the cache path, no copy is made. If equivalent cannot
    // compare the two paths, for example because one is missing, the copy goes ahead.
    if (!fs::equivalent(*download, *dataPath, ignored) && !copyFileAtomically(*download, *dataPath)) {
      return false;
    }
  } else {
    const pf::Data body = request.responseData().value_or(pf::Data{});
    if (!writeFileAtomically(*dataPath, body)) return false;
  }
  // The stored body is the inflated one: its length is what the file holds.
  std::error_code error;
  const std::uintmax_t size = fs::file_size(*dataPath, error);
  // Content-Length is rewritten only when the answer had one. A 1000-byte gzip body that inflates
  // to 4000 bytes is stored with "4000".
  if (!error && headerField(headers, "Content-Length")) {
    eraseHeader(headers, "Content-Length");
    headers["Content-Length"] = std::to_string(size);
  }
  return pf::PropertyList::writeToFile(headers, *headersPath, pf::PropertyList::Format::Xml);
}

// Rewrites only the expiry of an entry already stored. With no expiry computed, the key is
// removed, so isCurrentLocked then counts the entry as stale whenever Cache-Control is respected.
void HttpDownloadCache::updateExpiryForRequest(const HttpRequest& request, double maxAge) {
  pf::MutexLock lock(accessLock_);
  const std::optional<pf::Url> url = request.url();
  if (!url) return;
  const std::optional<std::string> path = headersPathLocked(*url);
  std::optional<pf::Dictionary> headers = headersLocked(*url);
  if (!path || !headers) return;
  if (const std::optional<pf::Date> expires = expiryDateForRequest(request, maxAge)) {
    (*headers)[kExpiresKey] = expires->seconds;
  } else {
    headers->erase(kExpiresKey);
  }
  if (!pf::PropertyList::writeToFile(*headers, *path, pf::PropertyList::Format::Xml)) {
    pf::logf("Failed to refresh the cached expiry for %@", RequestLogRedactor::redactedURL(url));
  }
}

void HttpDownloadCache::removeCachedDataForURL(const pf::Url& url) {
  pf::MutexLock lock(accessLock_);
  removeLocked(url);
}

// The body's extension is worked out from the URL again, so a body stored under another extension
// is left behind.
void HttpDownloadCache::removeLocked(const pf::Url& url) {
  const std::optional<std::string> key = keyForURL(url);
  if (!key) return;
  for (int policy : {kSessionStorage, kPermanentStorage}) {
    const std::optional<std::string> folder = storeFolder(policy);
    if (!folder) return;
    for (const std::string& extension : {std::string(kHeadersExtension), fileExtensionForURL(url)}) {
      std::error_code ignored;
      fs::remove(pf::path::appendingPathComponent(*folder, pf::path::appendingPathExtension(*key, extension)),
                 ignored);
    }
  }
}

void HttpDownloadCache::removeCachedDataForRequest(const HttpRequest& request) {
  if (const std::optional<pf::Url> url = request.url()) removeCachedDataForURL(*url);
}

bool HttpDownloadCache::isCachedDataCurrentForRequest(const HttpRequest& request) {
  pf::MutexLock lock(accessLock_);
  return isCurrentLocked(request);
}

bool HttpDownloadCache::isCurrentLocked(const HttpRequest& request) const {
  const std::optional<pf::Url> url = request.url();
  if (!storagePath_ || !url) return false;
  const std::optional<pf::Dictionary> cached = headersLocked(*url);
  if (!cached || !dataPathLocked(*url)) return false;
  // A 304 means the server has just confirmed the stored copy.
  if (request.responseStatusCode == 304) return true;
  // An answer already in means the server spoke: its validators must name the stored copy.
  if (const std::optional<pf::Dictionary> response = request.responseHeaders.get()) {
    for (const char* validator : {"Etag", "Last-Modified"}) {
      const std::optional<std::string> fresh = headerField(*response, validator);
      // Each validator must be in the new answer and equal to the stored one, so an answer without
      // an ETag rejects the copy. Names match without regard to case, so "ETag" counts as "Etag".
      if (!fresh || fresh != headerField(*cached, validator)) return false;
    }
  }
  // With Cache-Control ignored, an entry that exists and passes the validator checks is current.
  if (!shouldRespectCacheControlHeaders_) return true;
  const auto expires = cached->find(kExpiresKey);
  // An entry stored without an expiry is always stale here.
  if (expires == cached->end() || !expires->second.isNumber()) return false;
  return expires->second.doubleValue() > pf::Date::now().seconds;
}

bool HttpDownloadCache::canUseCachedDataForRequest(const HttpRequest& request) {
  pf::MutexLock lock(accessLock_);
  // The policy bits are tested in order. kNeverReadFromCache beats everything, and kNeverLoad
  // answers yes even with no entry. After that an entry is required: kUseStoredWhenAny takes it,
  // and so does kFallBackToCacheOnFailure once the request is complete. The server-asking bits
  // defer to isCurrentLocked, and kAlwaysAskServer does so only once response headers have
  // arrived.
  const int policy = effectivePolicy(request);
  if (policy & kNeverReadFromCache) return false;
  if (policy & kNeverLoad) return true;
  const std::optional<pf::Url> url = request.url();
  if (!url || !headersLocked(*url) || !dataPathLocked(*url)) return false;
  if ((policy & kUseStoredWhenAny) || ((policy & kFallBackToCacheOnFailure) && request.complete)) return true;
  if ((policy & kAskServerWhenStale) || ((policy & kAlwaysAskServer) && request.responseHeaders.get())) {
    return isCurrentLocked(request);
  }
  return false;
}

void HttpDownloadCache::clearCachedResponsesForStoragePolicy(int storagePolicy) {
  pf::MutexLock lock(accessLock_);
  clearLocked(storagePolicy);
}

// Empties the store folder but keeps the folder itself. The first entry that cannot be removed
// throws, leaving the entries not yet reached in place.
void HttpDownloadCache::clearLocked(int storagePolicy) {
  const std::optional<std::string> folder = storeFolder(storagePolicy);
  std::error_code error;
  // A store someone removed holds nothing to clear.
  if (!folder || !fs::exists(*folder, error)) return;
  const auto listingFailed = [&] {
    return FolderError("FailedToTraverseCacheDirectory",
                       pf::format("Listing cache directory failed at path '%@'", *folder));
  };
  fs::directory_iterator entry(*folder, error);
  if (error) throw listingFailed();
  for (; entry != fs::directory_iterator(); entry.increment(error)) {
    fs::remove_all(entry->path(), error);
    if (error) {
      throw FolderError("FailedToRemoveCacheFile",
                        pf::format("Failed to remove cached data at path '%@'", entry->path().string()));
    }
  }
  // An error left here by the last increment means the listing stopped partway.
  if (error) throw listingFailed();
}

}  // namespace core
