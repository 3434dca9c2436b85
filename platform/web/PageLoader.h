#pragma once
// Where the web view's pages and everything they ask for come from: the engine fetches nothing
// itself, every address goes through a loader of the application's choosing (its own network stack,
// its cookies, credentials, proxies and cache). Without one, the platform's own network stack and
// the disk answer (PageLoader::platformLoader).
//
// Thread rules: load is called on the main thread; `done` may be called on any thread, once, and is
// called even when the load is cancelled (its answer is then dropped). cancel is main-thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace pf {

struct PageAnswer {
  // The platform's URL error code, 0 when an answer came (of any HTTP status: a 404 page shows).
  long errorCode = 0;
  std::string description;
  int statusCode = 0;
  // The answer's Content-Type ("" for a file: the engine then goes by the bytes and the name).
  std::string contentType;
  std::string bytes;
};

class PageLoader {
 public:
  using Done = std::function<void(PageAnswer answer)>;
  // The largest answer read; a larger one fails with kDataLengthExceedsMaximum.
  static constexpr std::size_t kMaxBytes = 32u << 20;
  static constexpr long kUnsupportedUrl = -1002;
  static constexpr long kDataLengthExceedsMaximum = -1103;
  static constexpr long kCannotLoadFromNetwork = -2000;
  static constexpr long kNoPermissionsToReadFile = -1102;
  static constexpr long kFileDoesNotExist = -1100;

  virtual ~PageLoader() = default;
  // Starts a GET of an http, https or file address; answers an id for cancel.
  virtual std::uint64_t load(const std::string& url, Done done) = 0;
  virtual void cancel(std::uint64_t id) = 0;

  // The loader the web views use; the platform's own until the application sets another.
  static std::shared_ptr<PageLoader> shared();
  static void setShared(std::shared_ptr<PageLoader> loader);
  // http and https through the platform's network stack, files from disk, off the main thread.
  static std::shared_ptr<PageLoader> platformLoader();
};

}  // namespace pf
