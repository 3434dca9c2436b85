#pragma once
// What a page says without a browser engine to draw it: its title, its body's markup and its text,
// read with libxml2's HTML parser (linear in the page's size, scripts never run). For the web view
// where no engine runs, and for reading a page's markup the way the engine answers it. Any thread.

#include <string>

namespace pf {

struct PageText {
  std::string title;
  std::string bodyHtml;
  // Blocks on lines of their own; scripts, styles and what is hidden by markup left out.
  std::string text;

  // From the page's text as UTF-8.
  static PageText read(const std::string& html);
};

}  // namespace pf
