/*
 * Edits UTF-8 text while every position and range is counted in UTF-16 units, converting through
 * utf16::byteOffset and utf16::length at each step. Ranges pass through wholeCharacters, and
 * setSelectedRange, moveCaretTo and replace each end by resetting anchor_, caret_ and selection_
 * together so the three agree. Character boundaries are found on the bytes by skipping UTF-8
 * continuation bytes (10xxxxxx).
 */
#include "platform/ui/textinput/TextBuffer.h"

#include <algorithm>

namespace pf {

void TextBuffer::setText(std::string text) {
  text_ = std::move(text);
  setSelectedRange({length(), 0});
}

void TextBuffer::setSelectedRange(utf16::Range range) {
  selection_ = wholeCharacters(range);
  anchor_ = selection_.location;
  caret_ = selection_.location + selection_.length;
}

void TextBuffer::moveCaretTo(size_t position, bool extend) {
  // Example: with the anchor at 5, extending to 2 selects {2, 3} with the caret at 2.
  caret_ = wholeCharacters({position, 0}).location;
  if (!extend) anchor_ = caret_;
  const size_t from = std::min(anchor_, caret_);
  selection_ = {from, std::max(anchor_, caret_) - from};
}

size_t TextBuffer::previousBoundary(size_t position) const {
  if (position == 0) return 0;
  const size_t byte = utf16::byteOffset(text_, std::min(position, length()));
  // Steps back to the previous lead byte; e.g. in "a" followed by a four-byte character (length
  // 3), position 3 is byte 5, the walk stops at byte 1 and the answer is 1.
  size_t start = byte - 1;
  while (start > 0 && (static_cast<unsigned char>(text_[start]) & 0xC0) == 0x80) --start;
  return utf16::length(std::string_view(text_).substr(0, start));
}

size_t TextBuffer::nextBoundary(size_t position) const {
  const size_t total = length();
  if (position >= total) return total;
  size_t byte = utf16::byteOffset(text_, position) + 1;
  while (byte < text_.size() && (static_cast<unsigned char>(text_[byte]) & 0xC0) == 0x80) ++byte;
  return utf16::length(std::string_view(text_).substr(0, byte));
}

size_t TextBuffer::lineStart(size_t position) const {
  const size_t byte = utf16::byteOffset(text_, std::min(position, length()));
  // Searching from byte - 1 lets a position just after a newline count as its own line's start;
  // e.g. "ab\ncd" at 4 or 3 gives 3.
  const size_t cut = byte == 0 ? std::string::npos : text_.rfind('\n', byte - 1);
  return cut == std::string::npos ? 0 : utf16::length(std::string_view(text_).substr(0, cut + 1));
}

size_t TextBuffer::lineEnd(size_t position) const {
  const size_t byte = utf16::byteOffset(text_, std::min(position, length()));
  const size_t cut = text_.find('\n', byte);
  return cut == std::string::npos ? length() : utf16::length(std::string_view(text_).substr(0, cut));
}

size_t TextBuffer::caretAfterStep(bool forward, bool extend) const {
  if (selection_.length > 0 && !extend) return forward ? selection_.location + selection_.length : selection_.location;
  return forward ? nextBoundary(caret_) : previousBoundary(caret_);
}

utf16::Range TextBuffer::rangeForForwardDeletion() const {
  if (selection_.length > 0) return selection_;
  return {selection_.location, nextBoundary(selection_.location) - selection_.location};
}

std::string TextBuffer::selectedText() const {
  const size_t from = utf16::byteOffset(text_, selection_.location);
  const size_t to = utf16::byteOffset(text_, selection_.location + selection_.length);
  return text_.substr(from, to - from);
}

utf16::Range TextBuffer::wholeCharacters(utf16::Range range) const {
  const size_t total = length();
  const size_t start = std::min(range.location, total);
  // Capping the length at total - start keeps a huge length from overflowing start + length.
  const size_t end = std::min(total, start + std::min(range.length, total - start));
  // Boundaries at or before each end; an end inside a pair moves past it.
  const size_t startUnits = utf16::length(std::string_view(text_).substr(0, utf16::byteOffset(text_, start)));
  if (end == start) return {startUnits, 0};
  size_t endUnits = utf16::length(std::string_view(text_).substr(0, utf16::byteOffset(text_, end)));
  // Example: in "a" followed by a surrogate pair (length 3), {0, 2} ends inside the pair, endUnits
  // is 1 and widens to 3.
  if (endUnits < end) endUnits = std::min(total, endUnits + 2);
  return {startUnits, endUnits - startUnits};
}

utf16::Range TextBuffer::rangeForDeletion() const {
  if (selection_.length > 0) return selection_;
  if (selection_.location == 0) return {0, 0};
  const size_t caretByte = utf16::byteOffset(text_, selection_.location);
  // Back to the start of the character before the caret.
  size_t startByte = caretByte - 1;
  while (startByte > 0 && (static_cast<unsigned char>(text_[startByte]) & 0xC0) == 0x80) --startByte;
  // units is 2 for a four-byte character and 1 otherwise, so a backspace removes a surrogate pair
  // whole.
  const size_t units = utf16::length(std::string_view(text_).substr(startByte, caretByte - startByte));
  return {selection_.location - units, units};
}

void TextBuffer::replace(utf16::Range range, std::string_view replacement) {
  const utf16::Range whole = wholeCharacters(range);
  const size_t from = utf16::byteOffset(text_, whole.location);
  const size_t to = utf16::byteOffset(text_, whole.location + whole.length);
  text_.replace(from, to - from, replacement);
  // Example: "abc" with {1, 1} replaced by "XY" gives "aXYc" with the caret at 3.
  setSelectedRange({whole.location + utf16::length(replacement), 0});
}

}  // namespace pf
