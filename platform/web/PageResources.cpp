/*
 * Reads what a page links to, from disk or through UrlContents, under byte bounds. fetch checks
 * the address with PageAddress::mayFetch, then reads a file through readLocalFile or a network
 * answer, and marks tooLarge when the bound is passed. fetchStyleSheets walks linked sheets and
 * their @imports breadth first through a queue. It counts requests against the sheet and depth
 * limits as they are queued, and shrinks each fetch's bound by the bytes already taken, the page's
 * own sheets included. fetchPicture hands SVG bytes to PageSvg and all others to Image.
 */
#include "platform/web/PageResources.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>

#include "platform/graphics/Image.h"
#include "platform/net/Url.h"
#include "platform/net/UrlContents.h"
#include "platform/web/PageAddress.h"
#include "platform/web/PageEncoding.h"
#include "platform/web/PageSvg.h"

namespace pf {

namespace {

// Error codes readLocalFile reports; fetch tells only kResourceTooLarge apart from the rest.
constexpr long kResourceFileDoesNotExist = -1100;
constexpr long kResourceFileIsDirectory = -1101;
constexpr long kResourceNoPermissions = -1102;
constexpr long kResourceTooLarge = -1103;
constexpr double kResourceTimeout = 30;

// The address without its fragment.
std::string pageWithoutFragment(const std::string& url) {
  return url.substr(0, url.find('#'));
}

// The path of a file address, without its query and fragment, percent escapes decoded.
std::string pageFilePathOf(const std::string& url) {
  const auto parsed = Url::parse(url);
  // An address that does not parse gives an empty path, which readLocalFile then reports as not
  // found.
  return parsed ? parsed->path() : std::string();
}

}  // namespace

PageResources::LocalFile PageResources::readLocalFile(const std::string& path, std::size_t maxBytes) {
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  // Any error from status counts as not found, as does a path that does not exist.
  if (error || !std::filesystem::exists(status))
    return {{}, kResourceFileDoesNotExist, "The requested URL was not found on this server."};
  if (std::filesystem::is_directory(status)) return {{}, kResourceFileIsDirectory, "The requested URL is a folder."};
  // Devices, pipes and sockets never reach the parser.
  if (!std::filesystem::is_regular_file(status))
    return {{}, kResourceNoPermissions, "The requested URL is not a regular file."};
  const auto size = std::filesystem::file_size(path, error);
  // A size of exactly maxBytes is still read; a maxBytes of 0 lets only an empty file through.
  if (error || size > maxBytes) return {{}, kResourceTooLarge, "The requested file is too large to show."};
  std::ifstream in(path, std::ios::binary);
  if (!in) return {{}, kResourceNoPermissions, "The requested file cannot be read."};
  std::string bytes(static_cast<std::size_t>(size), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // If the file holds fewer bytes than file_size said, gcount trims the buffer to what was
  // actually read.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return {std::move(bytes), 0, {}};
}

PageResources::Fetched PageResources::fetch(const std::string& url, const std::string& pageUrl,
                                            std::size_t maxBytes, const std::string& fileRoot) {
  // A refused address comes back with ok false and tooLarge false.
  if (!PageAddress::mayFetch(url, pageUrl, fileRoot)) return {};
  const auto parsed = Url::parse(url);
  if (parsed->scheme() == "file") {
    LocalFile file = readLocalFile(pageFilePathOf(url), maxBytes);
    // Only a too-large file sets tooLarge; every other failure reads as a plain miss.
    if (file.errorCode != 0) return {false, {}, {}, file.errorCode == kResourceTooLarge};
    return {true, std::move(file.bytes), {}};
  }
  const UrlContents::Result result = UrlContents::read(url, kResourceTimeout);
  if (!result.data) return {};
  // The whole answer is read before its size is checked against maxBytes.
  if (result.data->size() > maxBytes) return {false, {}, {}, true};
  return {true, std::string(result.data->begin(), result.data->end()), result.contentType};
}

std::map<std::string, std::string> PageResources::fetchStyleSheets(const std::string& pageUrl,
                                                                   const std::vector<std::string>& links,
                                                                   const std::vector<std::string>& pageSheets,
                                                                   const PageLimits& limits,
                                                                   const std::string& pageEncoding,
                                                                   bool* leftOut, const std::string& baseHref) {
  struct Wanted {
    std::string url;
    int depth;
  };
  std::deque<Wanted> queue;
  // Counts every queued address, not every fetched one, so duplicates and failures still use up
  // maxStyleSheets.
  std::size_t asked = 0;
  // A link to a place in the page ("#top") names the page itself, which is no sheet.
  const std::string page = pageWithoutFragment(PageAddress::resolve(pageUrl, pageUrl));
  auto want = [&](const std::string& reference, const std::string& base, int depth) {
    const std::string url = PageAddress::resolve(reference, base);
    // A reference that resolves to nothing is skipped without counting.
    if (url.empty() || pageWithoutFragment(url) == page) return;
    if (depth > limits.maxImportDepth || asked >= limits.maxStyleSheets) {
      if (leftOut) *leftOut = true;
      return;
    }
    ++asked;
    queue.push_back({url, depth});
  };
  // A base that fails to resolve falls back to the page's own address.
  std::string base = baseHref.empty() ? pageUrl : PageAddress::resolve(baseHref, pageUrl);
  if (base.empty()) base = pageUrl;
  for (const auto& link : links) want(link, base, 0);
  for (const auto& sheet : pageSheets)
    for (const auto& import : PageAddress::importsOf(sheet)) want(import, base, 1);
  std::map<std::string, std::string> sheets;
  std::size_t bytes = 0;
  for (const auto& sheet : pageSheets) bytes += sheet.size();
  while (!queue.empty()) {
    const Wanted next = queue.front();
    queue.pop_front();
    // A sheet reached twice is fetched once; the later queued copy is dropped here.
    if (sheets.count(next.url)) continue;
    // A sheet larger than the room left is left out; the smaller ones after it still come.
    const std::size_t room = bytes < limits.maxStyleBytes ? limits.maxStyleBytes - bytes : 0;
    Fetched fetched = fetch(next.url, pageUrl, std::min(room, limits.maxResourceBytes), limits.fileRoot);
    if (fetched.tooLarge && leftOut) *leftOut = true;
    if (!fetched.ok) continue;
    bytes += fetched.bytes.size();
    std::string text = PageEncoding::decodeStyleSheet(fetched.bytes, fetched.contentType, pageEncoding);
    // Imports resolve against the sheet's own address, one level deeper than that sheet.
    for (const auto& import : PageAddress::importsOf(text)) want(import, next.url, next.depth + 1);
    // Keyed by address, so the map comes back ordered by address, not by the order of fetching.
    sheets.emplace(next.url, std::move(text));
  }
  return sheets;
}

std::shared_ptr<const Image> PageResources::fetchPicture(const std::string& url, const std::string& pageUrl,
                                                         const PageLimits& limits, bool* ownSize) {
  // ownSize starts true, so a failed fetch or a raster picture leaves it true; only
  // PageSvg::picture may clear it.
  if (ownSize) *ownSize = true;
  const Fetched fetched = fetch(url, pageUrl, limits.maxResourceBytes, limits.fileRoot);
  if (!fetched.ok) return nullptr;
  // Drawn at twice the page's pixels, for screens of scale 2.
  if (PageSvg::isSvg(fetched.bytes)) return PageSvg::picture(fetched.bytes, 2, ownSize);
  // Non-SVG bytes go to Image::withData, whatever contentType says.
  return Image::withData({reinterpret_cast<const std::uint8_t*>(fetched.bytes.data()), fetched.bytes.size()});
}

}  // namespace pf
