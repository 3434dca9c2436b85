/*
 * Answers loads from disk when the address maps to a file path, and from http or https through
 * UrlContents otherwise. A failure becomes a PageAnswer with an error code and a description.
 * PlatformPageLoader runs each read as a job on the global dispatch queue and calls done from that
 * job. The shared loader is made lazily under a mutex and can be replaced.
 */
#include "platform/web/PageLoader.h"

#include <atomic>
#include <filesystem>
#include <fstream>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/MutexLock.h"
#include "platform/net/UrlContents.h"
#include "platform/web/PageAddress.h"

namespace pf {

namespace {

constexpr double kPlatformLoaderTimeout = 30;

PageAnswer pageLoaderReadFile(const std::string& path) {
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  // A status that cannot be read is reported as a missing file too.
  if (error || !std::filesystem::exists(status)) return {PageLoader::kFileDoesNotExist, "no such file", 0, {}, {}};
  // Folders, devices, pipes and sockets are not pages.
  if (!std::filesystem::is_regular_file(status))
    return {PageLoader::kNoPermissionsToReadFile, "not a regular file", 0, {}, {}};
  const auto size = std::filesystem::file_size(path, error);
  // A size that cannot be read is reported as too large as well.
  if (error || size > PageLoader::kMaxBytes)
    return {PageLoader::kDataLengthExceedsMaximum, "file too large", 0, {}, {}};
  std::ifstream in(path, std::ios::binary);
  if (!in) return {PageLoader::kNoPermissionsToReadFile, "file cannot be read", 0, {}, {}};
  PageAnswer answer;
  answer.bytes.resize(static_cast<std::size_t>(size));
  in.read(answer.bytes.data(), static_cast<std::streamsize>(answer.bytes.size()));
  // Trimmed to what was read, so a file that shrank after its size was taken leaves no trailing
  // zero bytes.
  answer.bytes.resize(static_cast<std::size_t>(in.gcount()));
  return answer;
}

PageAnswer pageLoaderRead(const std::string& url) {
  const std::string path = PageAddress::filePathOf(url);
  // An address is taken as a file whenever filePathOf answers a path; any scheme other than http
  // or https is refused.
  if (!path.empty()) return pageLoaderReadFile(path);
  if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0)
    return {PageLoader::kUnsupportedUrl, "unsupported URL " + url, 0, {}, {}};
  auto result = UrlContents::readPage(url, kPlatformLoaderTimeout);
  if (!result.data) {
    return {PageLoader::kCannotLoadFromNetwork, result.error ? result.error->localizedDescription() : "no answer", 0,
            {}, {}};
  }
  // The network answer is only checked against kMaxBytes once it has been read whole.
  if (result.data->size() > PageLoader::kMaxBytes)
    return {PageLoader::kDataLengthExceedsMaximum, "answer too large", 0, {}, {}};
  PageAnswer answer;
  answer.statusCode = result.statusCode;
  answer.contentType = result.contentType;
  answer.bytes.assign(result.data->begin(), result.data->end());
  return answer;
}

// The platform's own: each load a job on the global queue; a cancelled one still answers, and the
// caller drops it.
class PlatformPageLoader : public PageLoader {
 public:
  std::uint64_t load(const std::string& url, Done done) override {
    // Ids start at 1, and the counter is atomic, so calls from several threads each get their own
    // id.
    const std::uint64_t id = ++next_;
    DispatchQueue::global()->async([url, done = std::move(done)] { done(pageLoaderRead(url)); });
    return id;
  }
  // The job runs to its end and calls done; the caller drops that answer.
  void cancel(std::uint64_t) override {}

 private:
  std::atomic<std::uint64_t> next_{0};
};

Mutex& pageLoaderMutex() {
  static Mutex mutex;
  return mutex;
}

// Function-local statics exist from their first use; REQUIRES ties reads of the pointer to that
// mutex.
std::shared_ptr<PageLoader>& pageLoaderShared() REQUIRES(pageLoaderMutex()) {
  static std::shared_ptr<PageLoader> loader;
  return loader;
}

}  // namespace

std::shared_ptr<PageLoader> PageLoader::platformLoader() {
  // Each call makes a new loader with its own id counter.
  return std::make_shared<PlatformPageLoader>();
}

std::shared_ptr<PageLoader> PageLoader::shared() {
  MutexLock lock(pageLoaderMutex());
  auto& loader = pageLoaderShared();
  // After setShared(nullptr), the next call makes a new platform loader.
  if (!loader) loader = platformLoader();
  return loader;
}

void PageLoader::setShared(std::shared_ptr<PageLoader> loader) {
  MutexLock lock(pageLoaderMutex());
  // Callers already holding the old loader keep it alive through their shared_ptr copies.
  pageLoaderShared() = std::move(loader);
}

}  // namespace pf
