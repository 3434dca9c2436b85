#include "platform/text/Framesetter.h"

#include "platform/text/TextLayoutData.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pf {

namespace {

// The platform's callers pass the largest float for "unbounded"; a zero width is taken as it is, as
// a frame of that width would be, so suggestions and frames agree.
double limit(double v) {
  return v >= 1e30 || !(v >= 0) ? std::numeric_limits<double>::infinity() : v;
}

bool sameLines(const TextLayoutData& a, const TextLayoutData& b) {
  return std::equal(a.lines.begin(), a.lines.end(), b.lines.begin(), b.lines.end(),
                    [](const LaidOutLine& x, const LaidOutLine& y) { return x.range == y.range; });
}

// With letter spacing a line can need more room while Pango fills it than it shows once filled: runs go
// in in the text's order, not the order they show in, and a run of negative width gives room back only
// after it. The least width from the one given that lays the measured lines out the same, by laying out.
double widthKeepingLines(const std::shared_ptr<const AttributedString>& text,
                         const std::shared_ptr<const TextIndex>& index, const TextLayoutData& measured,
                         double from) {
  const double widest = measured.rect.size.width;
  const auto keeps = [&](double width) {
    if (width >= widest) return true;
    const Rect rect(0, 0, width, measured.rect.size.height);
    return sameLines(*TextLayoutData::layOut(text, index, measured.range, rect, measured.truncation), measured);
  };
  if (keeps(from)) return from;
  // Steps growing from it until the lines hold (the measured width holds them), then halving back.
  constexpr double kLargestStep = 1e6;
  double low = from, step = 1, high = from + step;
  for (; !keeps(high) && step < kLargestStep; high = from + step) {
    low = high;
    step *= 2;
  }
  while (high - low > 1.0 / PANGO_SCALE) {
    const double middle = (low + high) / 2;
    if (keeps(middle)) {
      high = middle;
    } else {
      low = middle;
    }
  }
  return std::min(high, widest);
}

}  // namespace

Framesetter::Framesetter(AttributedString text)
    : text_(std::make_shared<const AttributedString>(std::move(text))),
      index_(std::make_shared<const TextIndex>(text_->string())) {}

Framesetter::SuggestedSize Framesetter::suggestFrameSize(utf16::Range range, Size constraints) const {
  return measure(range, constraints).suggested;
}

Framesetter::Measurement Framesetter::measure(utf16::Range range, Size constraints) const {
  const Rect rect(0, 0, limit(constraints.width), limit(constraints.height));
  const auto data =
      TextLayoutData::layOut(text_, index_, range, rect, TextLayoutData::Truncation::perParagraph);
  // Laid out at the constraint's width, the text is laid out the same in a frame of that width; a frame
  // wider than it may show a shortened line whole, taller, and push later lines out.
  double fitWidth = data->truncated ? rect.size.width : std::min(data->usedWidth, rect.size.width);
  if (data->hasKern && fitWidth < rect.size.width) fitWidth = widthKeepingLines(text_, index_, *data, fitWidth);
  return {{{fitWidth, data->usedHeight}, data->visibleRange}, std::make_shared<TextFrame>(data)};
}

std::shared_ptr<TextFrame> Framesetter::createFrame(utf16::Range range, const Rect& rect) const {
  return std::make_shared<TextFrame>(TextLayoutData::layOut(text_, index_, range, rect.standardized(),
                                                            TextLayoutData::Truncation::perParagraph));
}

std::shared_ptr<TextFrame> Framesetter::createFrame(utf16::Range range, const Rect& rect,
                                                    const TextFrame& earlier) const {
  const auto& whole = earlier.data_;
  if (whole->text == text_ && whole->range == TextLayoutData::rangeWithin(range, *index_)) {
    if (auto data = TextLayoutData::cropped(whole, rect.standardized()))
      return std::make_shared<TextFrame>(data);
  }
  return createFrame(range, rect);
}

}  // namespace pf
