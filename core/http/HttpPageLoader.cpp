/*
 * Loads a page by address. load gives each call a new id, records its callback in loads_, and then
 * sends http or https to an HttpRequest, a local file address to a read off the main thread, and
 * anything else to a deferred refusal. Every path ends in answer, which removes the entry before
 * calling the callback, so a load is answered once and later answers or cancels for the same id do
 * nothing. Network loads share the cache given at construction, and file reads are bounded by
 * kMaxBytes just as responses are.
 */
#include "core/http/HttpPageLoader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "core/http/HeaderField.h"
#include "core/http/HttpDownloadCache.h"
#include "core/http/HttpRequest.h"
#include "core/http/HttpRequestError.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/WorkHop.h"
#include "platform/net/Url.h"
#include "platform/net/UrlError.h"

namespace core {

namespace {

pf::PageAnswer pageFailure(long code, std::string description) {
  pf::PageAnswer answer;
  answer.errorCode = code;
  answer.description = std::move(description);
  return answer;
}

// A cache folder that cannot be made is logged instead of thrown, and the loader then fetches with
// a null cache.
std::shared_ptr<HttpDownloadCache> processPageCache() {
  try {
    return HttpDownloadCache::sharedCache();
  } catch (const HttpDownloadCache::FolderError& error) {
    pf::logf("Pages are fetched without a download cache: %@", std::string(error.what()));
    return nullptr;
  }
}

// Closes the descriptor it holds.
class PageFileDescriptor {
 public:
  explicit PageFileDescriptor(int fd) : fd_(fd) {}
  ~PageFileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  PageFileDescriptor(const PageFileDescriptor&) = delete;
  PageFileDescriptor& operator=(const PageFileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

pf::PageAnswer pageFileOpenFailure(int error, const std::string& path) {
  const std::string why = path + ": " + std::strerror(error);
  // Permission errors get their own code; every other open, stat or read failure is reported as a
  // missing file.
  if (error == EACCES || error == EPERM) return pageFailure(pf::PageLoader::kNoPermissionsToReadFile, why);
  return pageFailure(pf::PageLoader::kFileDoesNotExist, why);
}

pf::PageAnswer pageTooLarge(const std::string& what) {
  return pageFailure(pf::PageLoader::kDataLengthExceedsMaximum,
                     what + " is larger than the " + std::to_string(pf::PageLoader::kMaxBytes) +
                         " bytes a page may read");
}

// A regular file read whole within the page bound. Non-blocking open: a named pipe or a device must
// not hold the reading thread.
pf::PageAnswer readPageFile(const std::string& path) {
  PageFileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) return pageFileOpenFailure(errno, path);
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) return pageFileOpenFailure(errno, path);
  // Directories, pipes and devices are refused before any read.
  if (!S_ISREG(status.st_mode)) return pageFailure(pf::PageLoader::kFileDoesNotExist, path + " is not a file");
  // The measured size is checked first, so a large file is refused without allocating the buffer.
  if (static_cast<std::uint64_t>(status.st_size) > pf::PageLoader::kMaxBytes) return pageTooLarge(path);
  pf::PageAnswer answer;
  answer.statusCode = 200;
  // One byte past the bound tells a file that grew since it was measured.
  answer.bytes.resize(pf::PageLoader::kMaxBytes + 1);
  std::size_t length = 0;
  while (length < answer.bytes.size()) {
    const ssize_t got = ::read(file.get(), answer.bytes.data() + length, answer.bytes.size() - length);
    // A read interrupted by a signal is retried instead of failing the load.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return pageFileOpenFailure(errno, path);
    if (got == 0) break;
    length += static_cast<std::size_t>(got);
  }
  // length can pass kMaxBytes only by the one extra byte, which means the file grew: with a bound
  // of 10, a file measured at 10 bytes that reads 11 fails here.
  if (length > pf::PageLoader::kMaxBytes) return pageTooLarge(path);
  answer.bytes.resize(length);
  // The buffer was sized to the bound, so shrinking gives back the unused capacity.
  answer.bytes.shrink_to_fit();
  return answer;
}

pf::PageAnswer pageAnswerOf(HttpRequest& request) {
  if (const pf::ErrorPtr error = request.error.get()) {
    // Only the engine's too-large code maps to kDataLengthExceedsMaximum; any other request error
    // becomes kCannotLoadFromNetwork.
    const bool tooLarge = error->domain() == NetworkRequestErrorDomain &&
                          error->code() == static_cast<long>(HttpRequestErrorCode::ResponseTooLarge);
    return pageFailure(tooLarge ? pf::PageLoader::kDataLengthExceedsMaximum : pf::PageLoader::kCannotLoadFromNetwork,
                       error->localizedDescription());
  }
  pf::PageAnswer answer;
  answer.statusCode = request.responseStatusCode;
  // A response without Content-Type leaves the content type empty.
  answer.contentType = headerField(request.responseHeaders.get(), "Content-Type").value_or("");
  // With no response data the bytes stay empty; any status, an error status included, keeps its
  // body.
  if (std::optional<pf::Data> bytes = request.takeResponseData()) answer.bytes.assign(bytes->begin(), bytes->end());
  return answer;
}

}  // namespace

HttpPageLoader::HttpPageLoader() : HttpPageLoader(processPageCache()) {}

HttpPageLoader::HttpPageLoader(std::shared_ptr<HttpDownloadCache> cache) : cache_(std::move(cache)) {}

// Each cancel answers one load and erases it through answer, so the loop ends and every remaining
// done gets the cancelled error.
HttpPageLoader::~HttpPageLoader() {
  while (!loads_.empty()) cancel(loads_.begin()->first);
}

std::uint64_t HttpPageLoader::load(const std::string& url, Done done) {
  // Ids start at 1 and rise by one per load, so 0 is never handed out.
  const std::uint64_t id = ++lastId_;
  // The entry is recorded before dispatch, so fetch, readFile and refuse can all find it by id.
  loads_[id] = Load{std::move(done), nullptr};
  const std::optional<pf::Url> parsed = pf::Url::parse(url);
  // An unparsable address gets an empty scheme and falls through to the refusal branch.
  const std::string scheme = parsed ? parsed->scheme() : "";
  if (scheme == "http" || scheme == "https") {
    fetch(id, *parsed);
  } else if (scheme == "file" && (parsed->host().empty() || parsed->host() == "localhost")) {
    readFile(id, parsed->path());
  } else {
    refuse(id, pageFailure(kUnsupportedUrl, "unsupported address: " + url));
  }
  return id;
}

void HttpPageLoader::refuse(std::uint64_t id, pf::PageAnswer failure) {
  // Never inside load: the caller learns the id first.
  pf::DispatchQueue::main()->async([weak = std::weak_ptr<HttpPageLoader>(sharedAs<HttpPageLoader>()), id,
                                    failure = std::move(failure)]() mutable {
    if (const std::shared_ptr<HttpPageLoader> self = weak.lock()) self->answer(id, std::move(failure));
  });
}

void HttpPageLoader::cancel(std::uint64_t id) {
  const auto found = loads_.find(id);
  if (found == loads_.end()) return;
  // Its blocks go with its delegates: the request says nothing more.
  if (found->second.request) found->second.request->clearDelegatesAndCancel();
  answer(id, pageFailure(pf::UrlError::kCancelled, "cancelled"));
}

void HttpPageLoader::fetch(std::uint64_t id, const pf::Url& url) {
  const std::shared_ptr<HttpRequest> request = makeRequest(url);
  const std::weak_ptr<HttpPageLoader> weak = sharedAs<HttpPageLoader>();
  // One handler serves both completion and failure, and pageAnswerOf tells them apart by the
  // request's error. The isLoading check drops a finish that arrives after a cancel.
  const auto finish = [weak, id] {
    const std::shared_ptr<HttpPageLoader> self = weak.lock();
    if (!self || !self->isLoading(id)) return;
    // The request is looked up in loads_ instead of being captured, so the blocks set on the
    // request do not keep that same request alive.
    const std::shared_ptr<HttpRequest> ended = self->loads_[id].request;
    self->answer(id, pageAnswerOf(*ended));
  };
  request->setCompletionBlock(finish);
  request->setFailureBlock(finish);
  // The request is stored before it starts, so a cancel issued meanwhile can reach it.
  loads_[id].request = request;
  request->startAsynchronous();
}

std::shared_ptr<HttpRequest> HttpPageLoader::makeRequest(const pf::Url& url) const {
  // The cache's own policy: a stored page is asked after once stale.
  const std::shared_ptr<HttpRequest> request = HttpRequest::requestWithURL(url, cache_);
  // Past the bound the request fails rather than keep the rest.
  request->maxResponseDataSize = kMaxBytes;
  // A page behind a server's password asks the learner, as a proxy's does.
  request->shouldPresentAuthenticationDialog = true;
  return request;
}

void HttpPageLoader::readFile(std::uint64_t id, const std::string& path) {
  // readPageFile runs with only the path. Its result, or a failure of the hop reported as
  // kFileDoesNotExist, comes back through answer, and the hop is given isLoading(id) as its check.
  pf::WorkHop<HttpPageLoader>(sharedAs<HttpPageLoader>(), [id](const HttpPageLoader& self) { return self.isLoading(id); })
      .countedInFlight()
      .run([path] { return readPageFile(path); },
           [id](HttpPageLoader& self, pf::PageAnswer read) { self.answer(id, std::move(read)); },
           [id](HttpPageLoader& self, const pf::HopFailure& failure) {
             self.answer(id, pageFailure(kFileDoesNotExist, failure.description));
           });
}

void HttpPageLoader::answer(std::uint64_t id, pf::PageAnswer answer) {
  // Unknown ids are ignored, which makes double answers and late results harmless.
  const auto found = loads_.find(id);
  if (found == loads_.end()) return;
  // done is moved out and the entry erased before the call, so a cancel of this same id from
  // inside done finds nothing.
  Done done = std::move(found->second.done);
  loads_.erase(found);
  // Last: the caller may start or cancel other loads from here.
  if (done) done(std::move(answer));
}

}  // namespace core
