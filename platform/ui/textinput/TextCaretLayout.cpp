/*
 * Lays a UTF-16 string out once through a Framesetter and keeps one Line record for each frame
 * line: its string range, left x, top in y-down coordinates, and height. caretRect, indexAt and
 * rangeRects all read those records. lineOf maps an index to a record, and offsetIn asks that
 * record's frame line for an index's horizontal offset. Every method is const, so a new layout
 * must be built whenever the text, font or width changes.
 */
#include "platform/ui/textinput/TextCaretLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/text/AttributedString.h"
#include "platform/text/Framesetter.h"
#include "platform/text/TextFrame.h"

namespace pf {

namespace {

// Tall enough for any text a field or a text view edits.
constexpr double kCaretLayoutHeight = 1e7;

}  // namespace

TextCaretLayout::TextCaretLayout(const std::string& text, std::shared_ptr<const Font> font, double width)
    : text_(text), font_(std::move(font)) {
  TextAttributes attributes;
  attributes.font = font_;
  ParagraphStyle style;
  // A positive width wraps at words inside that width; otherwise lines are clipped, and the frame
  // is made kCaretLayoutHeight wide instead.
  style.lineBreakMode = width > 0 ? LineBreakMode::wordWrap : LineBreakMode::clip;
  attributes.paragraphStyle = style;
  Framesetter setter{AttributedString(text_, attributes)};
  frame_ = setter.createFrame({0, 0}, Rect(0, 0, width > 0 ? width : kCaretLayoutHeight, kCaretLayoutHeight));
  const auto origins = frame_->lineOrigins();
  // Stops at the shorter of the two lists, so each record has both a frame line and an origin.
  for (size_t i = 0; i < frame_->lines().size() && i < origins.size(); ++i) {
    const auto bounds = frame_->lines()[i].typographicBounds();
    // The frame height minus the origin's y gives the baseline as a distance from the top.
    const double baseline = kCaretLayoutHeight - origins[i].y;
    // Top is the baseline less the ascent. Height never drops below the font's line height: with
    // ascent 14, descent 4 and line height 20, the line is 20 high.
    lines_.push_back({frame_->lines()[i].stringRange(), origins[i].x, baseline - bounds.ascent,
                      std::max(bounds.ascent + bounds.descent, font_->lineHeight()), i});
  }
}

size_t TextCaretLayout::lineOf(size_t index) const {
  for (size_t i = 0; i < lines_.size(); ++i)
    if (index < lines_[i].range.location + lines_[i].range.length) return i;
  // Returns 0 with no lines, so callers check lines_ before indexing with the result.
  return lines_.empty() ? 0 : lines_.size() - 1;
}

double TextCaretLayout::offsetIn(const Line& line, size_t index) const {
  // The frame line's offset is measured from its own start, so the line's x is added.
  return line.x + frame_->lines()[line.frameLine].offsetForStringIndex(index);
}

Rect TextCaretLayout::caretRect(size_t index) const {
  const double height = std::ceil(font_->lineHeight());
  // With no lines, a 2-wide caret sits at the origin.
  if (lines_.empty()) return {{0, 0}, {2, height}};
  const size_t total = utf16::length(text_);
  // After a final line break the caret starts the empty line below.
  if (index >= total && !text_.empty() && text_.back() == '\n') {
    const Line& last = lines_.back();
    return {{0, last.top + last.height}, {2, height}};
  }
  const Line& line = lines_[lineOf(index)];
  // Indices past the text are clamped to its length.
  return {{offsetIn(line, std::min(index, total)), line.top}, {2, line.height}};
}

size_t TextCaretLayout::indexAt(Point point) const {
  if (lines_.empty()) return 0;
  // Points below every line go to the last one, and points above the first line go to the first.
  size_t chosen = lines_.size() - 1;
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (point.y < lines_[i].top + lines_[i].height) {
      chosen = i;
      break;
    }
  }
  const size_t total = utf16::length(text_);
  // Below the last line of a text ending in a break, the point means the empty line after it, so
  // the text's length is returned.
  if (point.y >= lines_.back().top + lines_.back().height && !text_.empty() && text_.back() == '\n') return total;
  const Line& line = lines_[chosen];
  size_t index = frame_->lines()[line.frameLine].stringIndexForPosition({point.x - line.x, 0});
  // Not past the line's own break.
  const size_t end = line.range.location + line.range.length;
  // Only for a non-empty line inside the text. For a line "ab\n" with range [0,3), a tap right of
  // it gives 3, which becomes 2, before the break.
  if (index >= end && end > line.range.location && end <= total) {
    const std::string_view tail(text_.data() + utf16::byteOffset(text_, end - 1), 1);
    if (tail == "\n") index = end - 1;
  }
  return std::min(index, total);
}

std::vector<Rect> TextCaretLayout::rangeRects(utf16::Range range) const {
  std::vector<Rect> rects;
  const size_t end = range.location + range.length;
  for (const Line& line : lines_) {
    const size_t from = std::max(range.location, line.range.location);
    const size_t to = std::min(end, line.range.location + line.range.length);
    // Lines the range does not touch are skipped, so an empty range yields no boxes.
    if (from >= to) continue;
    const double left = offsetIn(line, from), right = offsetIn(line, to);
    // At least 1 wide, so a part with no width, such as a lone line break, still shows.
    rects.push_back({{left, line.top}, {std::max(1.0, right - left), line.height}});
  }
  return rects;
}

}  // namespace pf
