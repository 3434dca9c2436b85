#pragma once
// What a page needs besides its own bytes, fetched through the platform's network stack (http and
// https, with its proxies, credentials and TLS checks) or from disk for a page read from disk: style
// sheets with their imports, and pictures decoded within the decoders' pixel budget. Every fetch is
// bounded in size; a page from the network never reads a file. The fetching calls block: call them
// off the main thread.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/web/PageSource.h"

namespace pf {

class Image;

class PageResources {
 public:
  // The bytes of a local file: a regular file within the size bound.
  struct LocalFile {
    std::string bytes;
    // The platform's URL error code, 0 when read.
    long errorCode = 0;
    std::string description;
  };
  static LocalFile readLocalFile(const std::string& path, std::size_t maxBytes);

  // The linked sheets and what they and the page's own sheets import, by address, within the
  // bounds of count and import depth, as UTF-8 (a sheet that names no encoding is read in the page's);
  // a sheet that fails, or that does not fit in what the bound of bytes leaves, is left out, and an
  // address of the page itself is not fetched. `leftOut`, when given, is set when a sheet was left out
  // to a bound (count, import depth, bytes), which the page then says. The page's own <base href>
  // (PageSource::baseHref) moves where its links and its sheets' imports are looked up, not what
  // it may read.
  static std::map<std::string, std::string> fetchStyleSheets(const std::string& pageUrl,
                                                             const std::vector<std::string>& links,
                                                             const std::vector<std::string>& pageSheets,
                                                             const PageLimits& limits,
                                                             const std::string& pageEncoding,
                                                             bool* leftOut = nullptr,
                                                             const std::string& baseHref = {});
  // nullptr when it cannot be read or decoded. `ownSize`, when given, is set false for an SVG file
  // naming neither width nor height (PageDocument::setPicture).
  static std::shared_ptr<const Image> fetchPicture(const std::string& url, const std::string& pageUrl,
                                                   const PageLimits& limits, bool* ownSize = nullptr);

  // The bytes at the address, or nullopt-like empty with ok false.
  struct Fetched {
    bool ok = false;
    std::string bytes;
    // The answer's Content-Type; "" for a file.
    std::string contentType;
    // It was larger than the bytes allowed.
    bool tooLarge = false;
  };
  // `fileRoot` as PageLimits::fileRoot.
  static Fetched fetch(const std::string& url, const std::string& pageUrl, std::size_t maxBytes,
                       const std::string& fileRoot = {});
};

}  // namespace pf
