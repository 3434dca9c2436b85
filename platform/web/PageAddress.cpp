#include "platform/web/PageAddress.h"

#include "platform/net/Url.h"

namespace pf {

namespace {

std::string pageTrimmedReference(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\n\r\f");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\n\r\f") - first + 1);
}

}  // namespace

std::string PageAddress::resolve(const std::string& reference, const std::string& base) {
  const std::string trimmed = pageTrimmedReference(reference);
  if (trimmed.empty()) return {};
  if (auto absolute = Url::parse(trimmed)) return absolute->absoluteString();
  const auto baseUrl = Url::parse(base);
  if (!baseUrl) return {};
  const auto resolved = Url::resolve(trimmed, *baseUrl);
  return resolved ? resolved->absoluteString() : std::string();
}

bool PageAddress::mayFetch(const std::string& url, const std::string& pageUrl) {
  const auto parsed = Url::parse(url);
  if (!parsed) return false;
  if (parsed->scheme() == "http" || parsed->scheme() == "https") return true;
  const auto page = Url::parse(pageUrl);
  return parsed->scheme() == "file" && page && page->scheme() == "file";
}

std::vector<std::string> PageAddress::importsOf(const std::string& sheet) {
  std::vector<std::string> imports;
  for (auto at = sheet.find("@import"); at != std::string::npos; at = sheet.find("@import", at + 1)) {
    auto from = sheet.find_first_not_of(" \t\n\r\f", at + 7);
    if (from == std::string::npos) break;
    if (sheet.compare(from, 4, "url(") == 0) from = sheet.find_first_not_of(" \t\n\r\f", from + 4);
    if (from == std::string::npos) break;
    const char quote = sheet[from];
    std::size_t to;
    if (quote == '"' || quote == '\'') {
      ++from;
      to = sheet.find(quote, from);
    } else {
      to = sheet.find_first_of(") \t\n;", from);
    }
    if (to == std::string::npos) break;
    imports.push_back(sheet.substr(from, to - from));
  }
  return imports;
}

}  // namespace pf
