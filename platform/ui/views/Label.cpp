/*
 * Draws and measures a label's text. Each setter stores its value and marks the view for redraw,
 * except that setText skips equal text. drawRect asks textRectForBounds how tall the text runs,
 * centres that band vertically in the bounds and hands it to drawTextInRect, which picks the
 * colour and draws an optional shadow under the text. Measuring and drawing both call
 * fontForDrawing, so they use the same shrunk font. sizeThatFits measures in the set font instead.
 */
#include "platform/ui/views/Label.h"

#include <cmath>

#include "platform/text/StringDrawing.h"
#include "platform/ui/layers/CurrentContext.h"

namespace pf {

namespace {

constexpr double kLabelDefaultFontSize = 17;

}  // namespace

Label::Label() : Label(Rect()) {}

// Starts non-interactive and transparent, so touches go to views behind it and the background
// shows through.
Label::Label(const Rect& frame) : View(frame), font_(Font::systemFont(kLabelDefaultFontSize)) {
  setUserInteractionEnabled(false);
  setOpaque(false);
}

void Label::setText(std::optional<std::string> text) {
  // Equal text, including two absent values, causes no redraw.
  if (text_ == text) return;
  text_ = std::move(text);
  setNeedsDisplay();
}

void Label::setFont(std::shared_ptr<const Font> font) {
  // A null font falls back to the 17-point system font, so font_ is never null and the drawing
  // code can dereference it.
  font_ = font ? std::move(font) : Font::systemFont(kLabelDefaultFontSize);
  setNeedsDisplay();
}

void Label::setTextColor(const Color& color) {
  textColor_ = color;
  setNeedsDisplay();
}

void Label::setHighlightedTextColor(std::optional<Color> color) {
  highlightedTextColor_ = color;
  setNeedsDisplay();
}

void Label::setTextAlignment(TextAlignment alignment) {
  alignment_ = alignment;
  setNeedsDisplay();
}

void Label::setLineBreakMode(LineBreakMode mode) {
  lineBreakMode_ = mode;
  setNeedsDisplay();
}

void Label::setNumberOfLines(int lines) {
  // A negative count is stored as 0, the no-limit value.
  numberOfLines_ = std::max(0, lines);
  setNeedsDisplay();
}

void Label::setShadowColor(std::optional<Color> color) {
  shadowColor_ = color;
  setNeedsDisplay();
}

void Label::setShadowOffset(Size offset) {
  shadowOffset_ = offset;
  setNeedsDisplay();
}

void Label::setHighlighted(bool highlighted) {
  highlighted_ = highlighted;
  setNeedsDisplay();
}

void Label::setEnabled(bool enabled) {
  enabled_ = enabled;
  setNeedsDisplay();
}

void Label::setAdjustsFontSizeToFitWidth(bool adjusts) {
  adjustsFontSize_ = adjusts;
  setNeedsDisplay();
}

void Label::setMinimumFontSize(double size) {
  // A negative size becomes 0, which fontForDrawing treats as a floor of 1 point.
  minimumFontSize_ = std::max(0.0, size);
  setNeedsDisplay();
}

double Label::linesHeight(const Font& font) const {
  // Each line is rounded up to whole points: 3 lines of a font whose line height is 20.3 give 3 *
  // 21 = 63.
  return numberOfLines_ > 0 ? numberOfLines_ * std::ceil(font.lineHeight()) : 0;
}

std::shared_ptr<const Font> Label::fontForDrawing() const {
  const double width = bounds().size.width;
  // Only a one-line label that has text and a positive width shrinks; in every other case the set
  // font is returned.
  if (!adjustsFontSize_ || numberOfLines_ != 1 || !text_ || width <= 0) return font_;
  std::shared_ptr<const Font> font = font_;
  const double floor = minimumFontSize_ > 0 ? minimumFontSize_ : 1;
  // Steps down one point at a time until the one-line width fits or the floor is reached: a
  // 17-point font with floor 12 tries 16, 15 and so on, and stops at 12 even if the text is still
  // too wide. The max stops a fractional size from dropping below the floor.
  while (font->pointSize() > floor && StringDrawing::sizeOfText(*text_, *font).width > width) {
    font = font->withSize(std::max(floor, font->pointSize() - 1));
  }
  return font;
}

Rect Label::textRectForBounds(const Rect& bounds, int numberOfLines) const {
  // Absent or empty text takes a zero-size rect at the bounds' origin.
  if (!text_ || text_->empty()) return {bounds.origin, {0, 0}};
  const auto font = fontForDrawing();
  double height = bounds.size.height;
  // A line limit caps the measuring height at whole-point lines of the drawing font.
  if (numberOfLines > 0) height = std::min(height, numberOfLines * std::ceil(font->lineHeight()));
  const Size size = StringDrawing::sizeOfText(*text_, *font, {bounds.size.width, height}, lineBreakMode_);
  // The measured size is cut to the bounds, so the rect never overhangs them.
  return {bounds.origin,
          {std::min(size.width, bounds.size.width), std::min(size.height, bounds.size.height)}};
}

Size Label::sizeThatFits(Size size) const {
  if (!text_ || text_->empty()) return {0, 0};
  const double width = size.width > 0 ? size.width : 0;
  // Measured in font_, not the shrunk font, with linesHeight as the height limit and a
  // non-positive width passed as 0.
  const Size fitted = StringDrawing::sizeOfText(*text_, *font_, {width, linesHeight(*font_)}, lineBreakMode_);
  return fitted;
}

void Label::drawRect(const Rect& rect) {
  (void)rect;
  if (!text_ || text_->empty()) return;
  const Rect area = bounds();
  // Only the used height is kept. Bounds 44 high with text 21 high put the text at origin y +
  // floor(23 / 2) = y + 11.
  const Rect used = textRectForBounds(area, numberOfLines_);
  // Vertically centred, across the full width so the alignment has room.
  const Rect textRect{{area.origin.x, area.origin.y + std::floor((area.size.height - used.size.height) / 2)},
                      {area.size.width, used.size.height}};
  drawTextInRect(textRect);
}

void Label::drawTextInRect(const Rect& rect) {
  GraphicsContext* context = CurrentContext::get();
  // Without a current context nothing is drawn.
  if (!context || !text_) return;
  const auto font = fontForDrawing();
  // The highlighted colour is used only when the label is highlighted and that colour is set.
  Color color = highlighted_ && highlightedTextColor_ ? *highlightedTextColor_ : textColor_;
  // A disabled label draws at 45% of the colour's alpha, so alpha 1 becomes 0.45. The shadow
  // colour is not dimmed.
  if (!enabled_) color = color.withAlpha(color.alpha() * 0.45);
  // The shadow is drawn first so the text lies on top of it. The default offset is (0, -1).
  if (shadowColor_) {
    const Rect shadowRect = rect.offsetBy(shadowOffset_.width, shadowOffset_.height);
    StringDrawing::drawText(*context, *text_, shadowRect, *font, *shadowColor_, lineBreakMode_, alignment_);
  }
  StringDrawing::drawText(*context, *text_, rect, *font, color, lineBreakMode_, alignment_);
}

}  // namespace pf
