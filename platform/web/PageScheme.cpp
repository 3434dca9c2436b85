/*
 * Maps http, https and file addresses to and from the engine's schemes by a case-insensitive
 * prefix check against kSchemePairs. It also holds small text lookups: charset labels, file types
 * by extension, and the viewport width a page names in its first 4096 bytes.
 */
#include "platform/web/PageScheme.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <utility>

namespace pf {

namespace {

// Each byte reaches tolower as unsigned char, so bytes past 0x7F are never passed as negative
// values.
std::string schemeLower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

constexpr std::pair<const char*, const char*> kSchemePairs[] = {
    {"http:", "marlune-http:"}, {"https:", "marlune-https:"}, {"file:", "marlune-file:"}};

}  // namespace

std::string PageScheme::toEngine(const std::string& url) {
  // Eight bytes cover the longest plain prefix, "https:"; only that prefix is lowered, and the
  // rest of the address is kept as written.
  const std::string lower = schemeLower(url.substr(0, 8));
  for (const auto& [plain, ours] : kSchemePairs) {
    const std::string_view prefix(plain);
    if (lower.compare(0, prefix.size(), prefix) == 0) return ours + url.substr(prefix.size());
  }
  return {};
}

std::string PageScheme::fromEngine(const std::string& url) {
  // Sixteen bytes cover the longest engine prefix, so the comparison never reads past the lowered
  // part.
  const std::string lower = schemeLower(url.substr(0, 16));
  for (const auto& [plain, ours] : kSchemePairs) {
    const std::string_view prefix(ours);
    if (lower.compare(0, prefix.size(), prefix) == 0) return plain + url.substr(prefix.size());
  }
  return {};
}

bool PageScheme::isOurs(std::string_view url) {
  // fromEngine looks only at the first sixteen bytes, so only they are copied.
  return !fromEngine(std::string(url.substr(0, 16))).empty();
}

std::string PageScheme::engineCharset(const std::string& iconvName) {
  const std::string name = schemeLower(iconvName);
  static const std::pair<const char*, const char*> renamed[] = {
      {"cp932", "Shift_JIS"},         {"cp949", "EUC-KR"},        {"big5-hkscs", "Big5"},
      {"mac-cyrillic", "x-mac-cyrillic"}, {"macintosh", "macintosh"}, {"cp936", "GBK"}};
  for (const auto& [from, to] : renamed)
    if (name == from) return to;
  // Any other "cp" followed by a digit becomes a windows label: "cp1252" gives "windows-1252".
  if (name.rfind("cp", 0) == 0 && name.size() > 2 && std::isdigit(static_cast<unsigned char>(name[2])))
    return "windows-" + name.substr(2);
  // Anything unmatched is returned with its original case.
  return iconvName;
}

std::string PageScheme::typeOfFile(const std::string& path) {
  // Searching for '/' as well keeps a dot in a folder name from reading as an extension:
  // "a.d/file" gives no type.
  const auto dot = path.find_last_of("./");
  if (dot == std::string::npos || path[dot] != '.') return {};
  const std::string extension = schemeLower(path.substr(dot + 1));
  static const std::pair<const char*, const char*> types[] = {
      {"html", "text/html"}, {"htm", "text/html"},      {"xhtml", "application/xhtml+xml"},
      {"css", "text/css"},   {"js", "text/javascript"}, {"mjs", "text/javascript"},
      {"svg", "image/svg+xml"}, {"png", "image/png"},   {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"}, {"gif", "image/gif"},     {"webp", "image/webp"},
      {"txt", "text/plain"}, {"json", "application/json"}, {"woff", "font/woff"},
      {"woff2", "font/woff2"}, {"ttf", "font/ttf"},     {"otf", "font/otf"}};
  for (const auto& [name, type] : types)
    if (extension == name) return type;
  return {};
}

int PageScheme::viewportWidthOf(std::string_view html) {
  const std::string head = schemeLower(html.substr(0, 4096));
  const auto meta = head.find("name=\"viewport\"") != std::string::npos ? head.find("name=\"viewport\"")
                                                                         : head.find("name=viewport");
  if (meta == std::string::npos) return -1;
  const auto tagStart = head.rfind('<', meta);
  const auto tagEnd = head.find('>', meta);
  if (tagStart == std::string::npos || tagEnd == std::string::npos) return -1;
  const std::string tag = head.substr(tagStart, tagEnd - tagStart);
  // The search for width= starts at the content attribute; when content is absent, find starts
  // from npos and fails, giving -1.
  const auto width = tag.find("width=", tag.find("content"));
  if (width == std::string::npos) return -1;
  const std::string value = tag.substr(width + 6, 16);
  if (value.rfind("device-width", 0) == 0) return 0;
  const int number = std::atoi(value.c_str());
  // atoi stops at the first non-digit, so "640," gives 640; numbers are capped at 10000, and zero
  // or no digits gives -1.
  return number > 0 ? std::min(number, 10000) : -1;
}

}  // namespace pf
