// Course brief contents from the server: any bytes through the formatting filter. What comes out is
// valid UTF-8 whose only tags are the kept formatting ones, bare, with no quote left unescaped.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "core/xml/HtmlFormattingFilter.h"
#include "platform/foundation/Utf8.h"

using namespace core;

namespace {

bool onlyPlainFormatting(const std::string& html) {
  static const std::set<std::string> kept = {"b", "strong", "i",  "em", "u",   "br",
                                             "p", "ul",     "ol", "li", "span"};
  for (std::size_t pos = html.find_first_of("<>\"'"); pos != std::string::npos;
       pos = html.find_first_of("<>\"'", pos + 1)) {
    if (html[pos] != '<') return false;
    const std::size_t end = html.find('>', pos);
    if (end == std::string::npos) return false;
    const std::size_t name = html[pos + 1] == '/' ? pos + 2 : pos + 1;
    if (!kept.count(html.substr(name, end - name))) return false;
    pos = end;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string html(reinterpret_cast<const char*>(data), size);
  const std::string filtered = HtmlFormattingFilter::filtered(html);
  if (!pf::utf8::isValid(filtered) || !onlyPlainFormatting(filtered)) {
    std::fprintf(stderr, "unsafe brief from \"%s\":\n%s\n", html.c_str(), filtered.c_str());
    std::abort();
  }
  return 0;
}
