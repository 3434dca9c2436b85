#pragma once
// The text a field or view edits: UTF-8 with a selection counted in UTF-16 units, as the platform
// counts ranges. Ranges are clipped to the text and widened to whole characters, so no edit splits
// a surrogate pair (or a UTF-8 sequence). The selection has an anchor and a moving end (the caret),
// as a hardware keyboard's Shift+arrows and a drag extend it.

#include <string>
#include <string_view>

#include "platform/foundation/Utf16.h"

namespace pf {

class TextBuffer {
 public:
  const std::string& text() const { return text_; }
  // Replaces everything; the caret goes to the end.
  void setText(std::string text);
  size_t length() const { return utf16::length(text_); }
  utf16::Range selectedRange() const { return selection_; }
  void setSelectedRange(utf16::Range range);

  // The range whole characters cover around the given one, within the text.
  utf16::Range wholeCharacters(utf16::Range range) const;
  // The range a typed text replaces (the selection), and a backspace removes (the selection, or the
  // character before the caret; empty at the start).
  utf16::Range rangeForInsertion() const { return selection_; }
  utf16::Range rangeForDeletion() const;
  // Replaces the range (widened to whole characters); the caret goes after the new text.
  void replace(utf16::Range range, std::string_view replacement);

  // The moving end of the selection.
  size_t caret() const { return caret_; }
  // Moves the caret to the position (a character boundary at or before it); the anchor stays when
  // extending, else it follows.
  void moveCaretTo(size_t position, bool extend);
  // The character boundaries next to a position, and the ends of its line (line breaks only).
  size_t previousBoundary(size_t position) const;
  size_t nextBoundary(size_t position) const;
  size_t lineStart(size_t position) const;
  size_t lineEnd(size_t position) const;
  // Where Left or Right takes the caret: a selection not being extended collapses to its side.
  size_t caretAfterStep(bool forward, bool extend) const;
  // What Delete removes: the selection, or the character after the caret (empty at the end).
  utf16::Range rangeForForwardDeletion() const;
  std::string selectedText() const;

 private:
  std::string text_;
  utf16::Range selection_;
  size_t anchor_ = 0;
  size_t caret_ = 0;
};

}  // namespace pf
