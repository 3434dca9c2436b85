#pragma once
// The application's loader of web pages and what they ask for, on the HTTP engine: an http or https
// address is fetched as the engine's other GETs are (the session's cookies, server and proxy
// credentials, proxies and proxy scripts, the download cache); a file address is read from disk off
// the main thread. Any HTTP status answers with its body, so a server's error page shows. An answer
// past PageLoader::kMaxBytes fails instead of being held whole.
//
// Thread rules: load, cancel and the destructor are main-thread only, as are the loads in flight.
// Every `done` is called on the main thread, exactly once: with the answer, or with a cancelled error
// (pf::UrlError::kCancelled) when the load is cancelled or the loader goes first.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/foundation/SharedFromThis.h"
#include "platform/web/PageLoader.h"

namespace pf {
class Url;
}  // namespace pf

namespace core {

class HttpDownloadCache;
class HttpRequest;

class HttpPageLoader : public pf::PageLoader, public pf::SharedFromThis<HttpPageLoader> {
 public:
  // With the process's download cache (none when its folder cannot be made).
  HttpPageLoader();
  // With this cache; null fetches without one.
  explicit HttpPageLoader(std::shared_ptr<HttpDownloadCache> cache);
  ~HttpPageLoader() override;
  HttpPageLoader(const HttpPageLoader&) = delete;
  HttpPageLoader& operator=(const HttpPageLoader&) = delete;

  std::uint64_t load(const std::string& url, Done done) override;
  void cancel(std::uint64_t id) override;

 private:
  struct Load {
    Done done;
    // Set for a load over the network.
    std::shared_ptr<HttpRequest> request;
  };

  void fetch(std::uint64_t id, const pf::Url& url);
  void readFile(std::uint64_t id, const std::string& path);
  // Answers with the failure on a later turn of the main loop.
  void refuse(std::uint64_t id, pf::PageAnswer failure);
  std::shared_ptr<HttpRequest> makeRequest(const pf::Url& url) const;
  // Answers the load and forgets it; nothing for one already answered or cancelled.
  void answer(std::uint64_t id, pf::PageAnswer answer);
  bool isLoading(std::uint64_t id) const { return loads_.count(id) != 0; }

  std::shared_ptr<HttpDownloadCache> cache_;
  std::uint64_t lastId_ = 0;
  std::map<std::uint64_t, Load> loads_;
};

}  // namespace core
