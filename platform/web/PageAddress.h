#pragma once
// Addresses a page names: references resolved against the page or a style sheet, which of them the
// page may fetch, and the sheets a style sheet imports. Any thread.

#include <string>
#include <vector>

namespace pf {

class PageAddress {
 public:
  // A reference resolved against a base address; "" when it does not resolve.
  static std::string resolve(const std::string& reference, const std::string& base);
  // http and https always; files only for a page that is a file itself and only in that page's
  // folder or below, as for links: a page from the network never reads a file, and a lecture never
  // reads the rest of the disk.
  // `fileRoot` widens the folder to one that holds the page's (WebView::setFileRoot).
  static bool mayFetch(const std::string& url, const std::string& pageUrl, const std::string& fileRoot = {});
  // Whether a link tapped on the page may open the address: anything but a file, and a file only
  // from a page that is a file itself and only in that page's folder or below, once ".." and symbolic
  // links are resolved (a lecture may lead to its own pages, never to the rest of the disk).
  static bool mayOpen(const std::string& url, const std::string& pageUrl, const std::string& fileRoot = {});
  // Whether the view itself shows what the address names (http, https, file, about, data); mail,
  // telephone and other applications' addresses are for the desktop to open.
  static bool showsInPage(const std::string& url);
  // The path a "file://" address reads (its fragment taken off); "" for any other address.
  static std::string filePathOf(const std::string& url);
  // The addresses the "@import" rules of a sheet name, in order, as written.
  static std::vector<std::string> importsOf(const std::string& sheet);
};

}  // namespace pf
