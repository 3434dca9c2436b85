#pragma once
// Text laid out as a text field (one line) or a text view (wrapped at a width) draws it, for editing:
// the caret's place before an index, the index nearest to a point, and the boxes a range covers on
// each line. Coordinates start at the text's top left, y downwards. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Utf16.h"
#include "platform/graphics/Rect.h"
#include "platform/text/Font.h"

namespace pf {

class TextFrame;

class TextCaretLayout {
 public:
  // A width of 0 or less lays the text out on one line.
  TextCaretLayout(const std::string& text, std::shared_ptr<const Font> font, double width);

  // The caret before the character at the index (after the text at its length), one line high.
  Rect caretRect(size_t index) const;
  // The caret index nearest to the point.
  size_t indexAt(Point point) const;
  // One box a line for the part of the range on it.
  std::vector<Rect> rangeRects(utf16::Range range) const;

 private:
  struct Line {
    utf16::Range range;
    double x, top, height;
    size_t frameLine;
  };
  size_t lineOf(size_t index) const;
  double offsetIn(const Line& line, size_t index) const;

  std::string text_;
  std::shared_ptr<const Font> font_;
  std::shared_ptr<TextFrame> frame_;
  std::vector<Line> lines_;
};

}  // namespace pf
