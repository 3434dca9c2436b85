#pragma once
// Internal to platform/web: the last step of every style text handed to the layout engine. The
// engine's sheet parser takes "/*" for a comment wherever it stands (in a string, after an escape)
// and reads an unclosed one wrong: it erases every rule after it, or, as the text's second
// character, never ends. Comments are gone by then, so each "/*" left is two characters the page
// wrote: in a string its star is written as an escape (the same string to the engine), elsewhere a
// space parts the two. Any thread.

#include <string>

namespace pf {

class PageCommentOpeners {
 public:
  // The text without a "/*" the engine would read as a comment.
  static std::string hidden(std::string text);
};

}  // namespace pf
