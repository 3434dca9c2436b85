#pragma once
// Text from a server that may carry simple formatting, made safe to put into a page we build: the
// plain formatting elements (b, strong, i, em, u, br, p, ul, ol, li, span) stay as markup without any
// attribute; every other element is shown as the text it was written as, so nothing the server sends
// can add scripts, styles, links, pictures or frames. Comments and processing instructions go, entities
// are decoded and written again escaped, and broken markup is closed where the HTML parser closes it.

#include <string>
#include <string_view>

namespace core {

class HtmlFormattingFilter {
 public:
  static std::string filtered(std::string_view html);
};

}  // namespace core
