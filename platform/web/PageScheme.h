#pragma once
// The addresses the browser engine sees: every http, https and file address a page names is put in a
// scheme of ours ("marlune-http://host/path"), so the engine asks us for it and fetches nothing
// itself, and relative references resolve within it as in the original. Any thread.

#include <string>
#include <string_view>

namespace pf {

class PageScheme {
 public:
  static constexpr const char* kSchemes[] = {"marlune-http", "marlune-https", "marlune-file"};

  // The engine's address for an http, https or file address; "" for any other.
  static std::string toEngine(const std::string& url);
  // The original address of one of ours; "" for any other.
  static std::string fromEngine(const std::string& url);
  static bool isOurs(std::string_view url);
  // The charset label the engine knows for an encoding as iconv names it ("CP1252" is "windows-1252").
  static std::string engineCharset(const std::string& iconvName);
  // The type a file's name says (the engine goes by the bytes for others); "" when it says none.
  static std::string typeOfFile(const std::string& path);
  // The width a page's <meta name="viewport"> asks for in its first bytes: 0 for "device-width",
  // -1 when it names none.
  static int viewportWidthOf(std::string_view html);
};

}  // namespace pf
