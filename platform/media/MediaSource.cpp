/*
 * Picks a movie source by address: a leading slash or a file URL gives a local file, http or https
 * a network source, and anything else gives nullptr.
 */
#include "platform/media/MediaSource.h"

#include "platform/media/FileSource.h"
#include "platform/media/HttpSource.h"
#include "platform/net/Url.h"

namespace pf {

std::unique_ptr<MediaSource> MediaSource::forUrl(const std::string& url, double timeout) {
  // A bare path skips URL parsing, so its percent signs stay literal.
  if (!url.empty() && url.front() == '/') return std::make_unique<FileSource>(url);
  const auto parsed = Url::parse(url);
  if (!parsed) return nullptr;
  if (parsed->scheme() == "file") {
    const auto path = Url::percentDecode(parsed->path());
    return path ? std::make_unique<FileSource>(*path) : nullptr;
  }
  if (parsed->scheme() == "http" || parsed->scheme() == "https")
    return std::make_unique<HttpSource>(*parsed, timeout);
  return nullptr;
}

}  // namespace pf
