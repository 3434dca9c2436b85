// Building the outgoing message of an HttpRequest: body and headers.

#include <filesystem>
#include <fstream>
#include <vector>

#include "core/http/GzipCompressor.h"
#include "core/http/HttpFileError.h"
#include "core/http/HttpRequest.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/MutexLock.h"
#include "platform/net/HttpCookieStorage.h"

namespace core {

// Builds the outgoing message of a request: a post body gathered in memory or streamed to a file,
// then measured and optionally gzip-compressed, and headers drawn from settings, cookies and any
// partly downloaded file. Public entry points take a StepLock and call a Locked twin, which
// expects that lock to be held. Data must be appended before buildPostBody, which closes the write
// stream and fixes the length. forgetBuiltPostBody clears the body, its path, its length and the
// built flag so the body can be gathered and built again.
bool HttpRequest::hasBuiltPostBody() const {
  pf::MutexLock lock(mutex_);
  return haveBuiltPostBody_;
}

std::optional<pf::Data> HttpRequest::compressedPostBody() const {
  pf::MutexLock lock(mutex_);
  return compressedPostBody_;
}

std::optional<std::string> HttpRequest::compressedPostBodyFilePath() const {
  pf::MutexLock lock(mutex_);
  return compressedPostBodyFilePath_;
}

void HttpRequest::forgetBuiltPostBody() {
  pf::MutexLock lock(mutex_);
  postBody.set(std::nullopt);
  postBodyFilePath.set(std::nullopt);
  postLength = 0;
  haveBuiltPostBody_ = false;
}

void HttpRequest::buildPostBody() {
  StepLock lock(*this);
  buildPostBodyLocked();
}

// The built flag is set only on success, so a failed build, reported as an empty length, is tried
// again on the next call.
void HttpRequest::buildPostBodyLocked() {
  if (haveBuiltPostBody_) return;
  const std::optional<std::string> file = postBodyFilePath.get();
  const std::optional<std::uint64_t> length = file ? buildFileBodyLocked(*file) : buildMemoryBodyLocked();
  if (!length) return;
  postLength = *length;
  // A 5-byte body on a GET turns the method into POST and adds Content-Length "5"; a zero length
  // leaves the method and headers alone but still counts as built.
  if (*length != 0) {
    const std::string method = requestMethod_.get();
    if (method == "GET" || method == "DELETE" || method == "HEAD") setRequestMethod("POST");
    addRequestHeader("Content-Length", pf::format("%llu", *length));
  }
  haveBuiltPostBody_ = true;
}

// The stream is closed first so buffered bytes reach the file before it is measured or compressed;
// the compressed copy is made once and reused, and its size, not the original's, becomes the
// length.
std::optional<std::uint64_t> HttpRequest::buildFileBodyLocked(const std::string& path) {
  if (postBodyWriteStream_) {
    postBodyWriteStream_->close();
    postBodyWriteStream_.reset();
  }
  if (!shouldCompressRequestBody) return fileSizeLocked(path);
  if (!compressedPostBodyFilePath_) {
    const std::string target = HttpFileError::temporaryFilePath();
    pf::ErrorPtr failure;
    if (!GzipCompressor::compressDataFromFile(path, target, &failure)) {
      failWithErrorLocked(failure);
      return std::nullopt;
    }
    compressedPostBodyFilePath_ = target;
  }
  return fileSizeLocked(*compressedPostBodyFilePath_);
}

std::optional<std::uint64_t> HttpRequest::buildMemoryBodyLocked() {
  // A sync's body is megabytes: it is measured and compressed where it lies.
  if (!shouldCompressRequestBody) {
    return postBody.read([](const std::optional<pf::Data>& body) -> std::uint64_t { return body ? body->size() : 0; });
  }
  pf::ErrorPtr failure;
  compressedPostBody_ = postBody.read([&](const std::optional<pf::Data>& body) {
    return body ? GzipCompressor::compressData(*body, &failure) : std::nullopt;
  });
  if (failure) {
    failWithErrorLocked(failure);
    return std::nullopt;
  }
  return compressedPostBody_ ? compressedPostBody_->size() : 0;
}

// The error_code overload reports failure without throwing; the failure is recorded on the request
// and the caller sees an empty result.
std::optional<std::uint64_t> HttpRequest::fileSizeLocked(const std::string& path) {
  std::error_code cause;
  const std::uintmax_t size = std::filesystem::file_size(path, cause);
  if (!cause) return size;
  failWithErrorLocked(HttpFileError::make(pf::format("Failed to get attributes for file at path '%@'", path), cause));
  return std::nullopt;
}

// In memory, an empty body is created so later appends can insert into it; on disk, a temporary
// path is made when none was given and flagged as the request's own, and the file is opened and
// truncated only once.
void HttpRequest::setupPostBodyLocked() {
  if (!shouldStreamPostDataFromDisk) {
    postBody.update([](std::optional<pf::Data>& body) {
      if (!body) body.emplace();
    });
    return;
  }
  std::optional<std::string> path = postBodyFilePath.get();
  if (!path) {
    path = HttpFileError::temporaryFilePath();
    postBodyFilePath.set(path);
    didCreateTemporaryPostDataFile = true;
  }
  if (!postBodyWriteStream_) {
    postBodyWriteStream_ = std::make_shared<std::ofstream>(*path, std::ios::binary | std::ios::trunc);
  }
}

void HttpRequest::appendPostData(const pf::Data& data) {
  StepLock lock(*this);
  appendPostDataLocked(data);
}

void HttpRequest::appendPostDataLocked(const pf::Data& data) {
  // Setup runs before the empty check, so even an empty append leaves an empty body or file
  // behind.
  setupPostBodyLocked();
  if (data.empty()) return;
  if (!shouldStreamPostDataFromDisk) {
    postBody.update(
        [&](std::optional<pf::Data>& body) { body->insert(body->end(), data.begin(), data.end()); });
    return;
  }
  postBodyWriteStream_->write(reinterpret_cast<const char*>(data.data()),
                              static_cast<std::streamsize>(data.size()));
  if (!*postBodyWriteStream_) {
    failWithErrorLocked(
        HttpFileError::make(pf::format("Failed to write to file at path '%@'", postBodyFilePath.get().value_or("")),
                  std::make_error_code(std::errc::io_error)));
  }
}

bool HttpRequest::appendPostDataFromFile(const std::string& file) {
  StepLock lock(*this);
  std::ifstream in(file, std::ios::binary);
  std::vector<char> chunk(kFileCopyChunkSize);
  // The last short read sets eof and fail together, but gcount still counts its bytes, so they are
  // appended before the loop stops.
  while (in) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    const auto count = static_cast<std::size_t>(in.gcount());
    if (count > 0)
      appendPostDataLocked(pf::Data(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(count)));
  }
  // Success needs the read to end at end of file; a file that never opened stops without eof and
  // is reported as missing.
  if (in.eof() && !in.bad()) return true;
  failWithErrorLocked(HttpFileError::make(pf::format("Failed to read from file at path '%@'", file),
                          std::make_error_code(std::errc::no_such_file_or_directory)));
  return false;
}

void HttpRequest::buildRequestHeaders() {
  StepLock lock(*this);
  buildRequestHeadersLocked();
}

void HttpRequest::buildRequestHeadersLocked() {
  // The flag is set before any work, so headers are built once; a request whose main request is
  // still alive copies that request's headers whole and skips cookies, agent, encodings and range.
  if (haveBuiltRequestHeaders) return;
  haveBuiltRequestHeaders = true;
  if (Ptr main = mainRequest.get().lock()) {
    requestHeaders.set(main->requestHeaders.get());
    return;
  }
  applyCookieHeader();
  const std::optional<pf::Dictionary> headers = requestHeaders.get();
  if (!headers || !headers->contains("User-Agent")) {
    std::optional<std::string> agent = userAgentString.get();
    // An explicit userAgentString wins over the default; when neither exists, no User-Agent header
    // is added.
    if (!agent) agent = defaultUserAgentString();
    if (agent) addRequestHeader("User-Agent", *agent);
  }
  if (allowCompressedResponse) addRequestHeader("Accept-Encoding", "gzip");
  if (shouldCompressRequestBody) addRequestHeader("Content-Encoding", "gzip");
  updatePartialDownloadSizeLocked();
  // With 1000 bytes already downloaded, the header becomes "bytes=1000-", asking for the rest.
  if (partialDownloadSize != 0)
    addRequestHeader("Range", pf::format("bytes=%llu-", partialDownloadSize.load()));
}

void HttpRequest::applyCookieHeader() {
  const std::optional<pf::Url> address = url_.get();
  if (useCookiePersistence && address) {
    const Cookies stored = pf::HttpCookieStorage::sharedHTTPCookieStorage()->cookiesForURL(*address);
    requestCookies.update(
        [&](Cookies& cookies) { cookies.insert(cookies.end(), stored.begin(), stored.end()); });
  }
  const Ptr main = mainRequest.get().lock();
  const Cookies cookies = (main ? main->requestCookies : requestCookies).get();
  if (cookies.empty()) return;
  // Cookies a=1 and b=2 give the header "a=1; b=2"; cookies come from the main request when it is
  // alive.
  std::string header = pf::format("%@=%@", cookies[0]->name(), cookies[0]->value());
  for (std::size_t i = 1; i < cookies.size(); ++i) {
    header = pf::format("%@; %@=%@", header, cookies[i]->name(), cookies[i]->value());
  }
  addRequestHeader("Cookie", header);
}

void HttpRequest::updatePartialDownloadSizeLocked() {
  const std::optional<std::string> temporary = temporaryFileDownloadPath.get();
  std::error_code ignored;
  // When resuming does not apply, partialDownloadSize keeps whatever value it already had.
  if (!allowResumeForFileDownloads || !downloadDestinationPath.get() || !temporary ||
      !std::filesystem::exists(*temporary, ignored)) {
    return;
  }
  if (const std::optional<std::uint64_t> size = fileSizeLocked(*temporary)) partialDownloadSize = *size;
}

}  // namespace core
