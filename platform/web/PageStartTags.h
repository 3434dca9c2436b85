#pragma once
// Internal to platform/web: the page's start tags bounded before the markup parser reads them. The
// parser checks each attribute of a tag against all before it and appends it at the end of a list,
// so a tag's cost grows with the square of its attributes: one <p> of 100,000 took half a minute.
// Attributes past the bound are left out of the text, found by one pass over it (comments and the
// text of <script> and <style> skipped as the parser skips them). Any thread.

#include <cstddef>
#include <string>

namespace pf {

class PageStartTags {
 public:
  // The text with each start tag's attributes past `most` left out; `bounded` is set when any were.
  static std::string withAttributesBounded(const std::string& text, std::size_t most, bool& bounded);
};

}  // namespace pf
