/*
 * Draws the caption centred and word-wrapped in the view's bounds, in a bold system font sized
 * from the picture's height. The setters redraw only on a change, and setText hides the view while
 * the text is empty. heightFor measures with the same font and wrapping that drawRect uses.
 */
#include "platform/media/CaptionView.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/graphics/GraphicsContext.h"
#include "platform/text/Font.h"
#include "platform/text/StringDrawing.h"
#include "platform/ui/layers/CurrentContext.h"

namespace pf {

CaptionView::CaptionView(const Rect& frame) : View(frame) {
  setBackgroundColor(Color::clear());
  setOpaque(false);
  setUserInteractionEnabled(false);
}

void CaptionView::setText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  setHidden(text_.empty());
  setNeedsDisplay();
}

void CaptionView::fitPictureHeight(double pictureHeight) {
  // A sixteenth of the picture height, rounded, held within 9 and 36 points: a 480-tall picture
  // gives 30, a 720-tall one gives 45, held to 36.
  const double size = std::clamp(std::round(pictureHeight / 16), 9.0, 36.0);
  if (size == fontSize_) return;
  fontSize_ = size;
  setNeedsDisplay();
}

double CaptionView::heightFor(double width) const {
  if (text_.empty()) return 0;
  const auto font = Font::boldSystemFont(fontSize_);
  return StringDrawing::sizeOfText(text_, *font, Size(width, std::numeric_limits<double>::infinity()),
                                   LineBreakMode::wordWrap)
      .height;
}

void CaptionView::drawRect(const Rect&) {
  GraphicsContext* context = CurrentContext::get();
  if (!context || text_.empty()) return;
  const auto font = Font::boldSystemFont(fontSize_);
  const Rect area = bounds();
  // The outline: the text in black around each side, then in white on top.
  const double width = std::max(1.0, font->pointSize() / 10);
  // Eight offsets, 45 degrees apart, each by a tenth of the point size and at least 1 (3 at 30
  // points).
  for (int i = 0; i < 8; ++i) {
    const double angle = i * M_PI / 4;
    StringDrawing::drawText(*context, text_, area.offsetBy(width * std::cos(angle), width * std::sin(angle)), *font,
                            Color::black(), LineBreakMode::wordWrap, TextAlignment::center);
  }
  StringDrawing::drawText(*context, text_, area, *font, Color::white(), LineBreakMode::wordWrap, TextAlignment::center);
}

}  // namespace pf
