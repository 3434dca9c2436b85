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
  // http and https always; files only for a page that is a file itself: a page from the network
  // never reads a file.
  static bool mayFetch(const std::string& url, const std::string& pageUrl);
  // The addresses the "@import" rules of a sheet name, in order, as written.
  static std::vector<std::string> importsOf(const std::string& sheet);
};

}  // namespace pf
