#include "platform/web/PageAddress.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/net/Url.h"

namespace pf {

namespace {

std::string pageTrimmedReference(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\n\r\f");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\n\r\f") - first + 1);
}

bool pageIsFileScheme(const std::string& url) {
  constexpr std::string_view scheme = "file:";
  if (url.size() < scheme.size()) return false;
  for (std::size_t i = 0; i < scheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
  return true;
}

// The absolute path with "..", "." and every symbolic link resolved; a part that does not exist yet
// is kept as written after the last one that does.
std::optional<std::filesystem::path> pageRealPath(const std::filesystem::path& path) {
  std::error_code error;
  const auto absolute = std::filesystem::absolute(path, error);
  if (error) return std::nullopt;
  auto real = std::filesystem::weakly_canonical(absolute, error);
  if (error || !real.is_absolute()) return std::nullopt;
  return real;
}

// Whether the path lies in the folder or below. Whole names compared, so that "/lessons" does not hold
// "/lessons-old".
bool pageWithin(const std::filesystem::path& path, const std::filesystem::path& folder) {
  return std::mismatch(folder.begin(), folder.end(), path.begin(), path.end()).first == folder.end();
}

// Whether the file lies in the page's folder or below, or in the root's when the root holds the page's
// folder, once ".." and symbolic links are resolved.
bool pageFileWithinFolder(const std::string& path, const std::string& pagePath, const std::string& fileRoot) {
  if (pagePath.empty() || path.empty()) return false;
  auto folder = pageRealPath(std::filesystem::path(pagePath).parent_path());
  const auto target = pageRealPath(path);
  if (!folder || !target) return false;
  if (!fileRoot.empty())
    if (const auto root = pageRealPath(fileRoot); root && pageWithin(*folder, *root)) folder = root;
  return pageWithin(*target, *folder);
}

// The end of the comment, string or escape starting at `at` in a sheet; `at` when none starts there.
// What stands inside one is no rule.
std::size_t pageSkippedInSheet(const std::string& sheet, std::size_t at) {
  if (sheet[at] == '\\') return std::min(at + 2, sheet.size());
  if (sheet.compare(at, 2, "/*") == 0) {
    const auto end = sheet.find("*/", at + 2);
    return end == std::string::npos ? sheet.size() : end + 2;
  }
  const char quote = sheet[at];
  if (quote != '"' && quote != '\'') return at;
  for (std::size_t i = at + 1; i < sheet.size(); ++i) {
    if (sheet[i] == '\\')
      ++i;
    else if (sheet[i] == quote || sheet[i] == '\n')
      return i + 1;
  }
  return sheet.size();
}

struct PageImport {
  std::string address;
  // Just past the address.
  std::size_t end;
};

// The first place from `at` that is neither white space nor a comment; npos when there is none.
std::size_t pageSkipSpaceAndComments(const std::string& sheet, std::size_t at) {
  for (at = sheet.find_first_not_of(" \t\n\r\f", at); at != std::string::npos && sheet.compare(at, 2, "/*") == 0;)
    at = sheet.find_first_not_of(" \t\n\r\f", pageSkippedInSheet(sheet, at));
  return at;
}

// The address an "@import" names, read from just after the keyword (comments are white space there);
// none when the sheet ends first.
std::optional<PageImport> pageImportAt(const std::string& sheet, std::size_t at) {
  auto from = pageSkipSpaceAndComments(sheet, at);
  if (from == std::string::npos) return std::nullopt;
  // Inside url( a "/*" is part of an unquoted address.
  if (sheet.compare(from, 4, "url(") == 0) from = sheet.find_first_not_of(" \t\n\r\f", from + 4);
  if (from == std::string::npos) return std::nullopt;
  const char quote = sheet[from];
  std::size_t to;
  if (quote == '"' || quote == '\'') {
    ++from;
    to = sheet.find(quote, from);
  } else {
    to = sheet.find_first_of(") \t\n;", from);
  }
  if (to == std::string::npos) return std::nullopt;
  return PageImport{sheet.substr(from, to - from), to + 1};
}

}  // namespace

std::string PageAddress::filePathOf(const std::string& url) {
  constexpr std::string_view scheme = "file://";
  if (url.rfind(scheme, 0) != 0) return {};
  const auto fragment = url.find('#');
  return url.substr(scheme.size(), fragment == std::string::npos ? std::string::npos : fragment - scheme.size());
}

bool PageAddress::mayOpen(const std::string& url, const std::string& pageUrl, const std::string& fileRoot) {
  if (!pageIsFileScheme(url)) return true;
  return pageFileWithinFolder(filePathOf(url), filePathOf(pageUrl), fileRoot);
}

std::string PageAddress::resolve(const std::string& reference, const std::string& base) {
  const std::string trimmed = pageTrimmedReference(reference);
  if (trimmed.empty()) return {};
  if (auto absolute = Url::parse(trimmed)) return absolute->absoluteString();
  const auto baseUrl = Url::parse(base);
  if (!baseUrl) return {};
  const auto resolved = Url::resolve(trimmed, *baseUrl);
  return resolved ? resolved->absoluteString() : std::string();
}

bool PageAddress::mayFetch(const std::string& url, const std::string& pageUrl, const std::string& fileRoot) {
  const auto parsed = Url::parse(url);
  if (!parsed) return false;
  if (parsed->scheme() == "http" || parsed->scheme() == "https") return true;
  const auto page = Url::parse(pageUrl);
  if (parsed->scheme() != "file" || !page || page->scheme() != "file") return false;
  // The path a fetch reads (escapes decoded) against the folder the page was read from.
  return pageFileWithinFolder(parsed->path(), filePathOf(pageUrl), fileRoot);
}

bool PageAddress::showsInPage(const std::string& url) {
  const auto parsed = Url::parse(url);
  if (!parsed) return true;  // loaded as written, and failing as unsupported there
  const std::string scheme = parsed->scheme();
  return scheme == "http" || scheme == "https" || scheme == "file" || scheme == "about" || scheme == "data";
}

std::vector<std::string> PageAddress::importsOf(const std::string& sheet) {
  std::vector<std::string> imports;
  for (std::size_t at = 0; at < sheet.size();) {
    if (const std::size_t end = pageSkippedInSheet(sheet, at); end != at) {
      at = end;
    } else if (sheet.compare(at, 7, "@import") == 0) {
      const auto import = pageImportAt(sheet, at + 7);
      if (!import) break;
      imports.push_back(import->address);
      at = import->end;
    } else {
      ++at;
    }
  }
  return imports;
}

}  // namespace pf
