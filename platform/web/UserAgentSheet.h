#pragma once
// The defaults every page starts from, as a browser's own style sheet gives them: which elements are
// blocks, lists and table parts, the margins of paragraphs and headings, link colours, what is never
// shown. Internal to platform/web.

#include <string>

namespace pf {

const std::string& userAgentSheet();

}  // namespace pf
