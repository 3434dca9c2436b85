/*
 * Measures and draws plain text in one font by wrapping it as a single-attribute AttributedString
 * and laying it out with TextLayoutData in last-line truncation. sizeOfText checks a per-thread
 * cache keyed by text, font, constraints and mode before measureText lays the text out. drawText
 * lays out in the given rect and draws top-down through drawWithState, passing the layout's ink
 * bounds. truncatedText binary-searches character starts, measuring each candidate on one
 * unbounded line.
 */
#include "platform/text/StringDrawing.h"

#include "platform/foundation/Utf8.h"
#include "platform/graphics/CairoHandle.h"
#include "platform/text/TextLayoutData.h"

#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>

namespace pf {

namespace {

constexpr double kUnbounded = std::numeric_limits<double>::infinity();

double drawingLimit(double v) {
  // A value of 1e30 or more, zero, negative or NaN (the negated test catches NaN) becomes
  // infinite, so a constraint of 0 means no limit rather than a zero-sized frame.
  return v >= 1e30 || !(v > 0) ? kUnbounded : v;
}

std::shared_ptr<TextLayoutData> layOut(std::string_view text, const Font& font, const Rect& rect,
                                       LineBreakMode mode, TextAlignment alignment,
                                       const std::optional<Color>& color) {
  TextAttributes attributes;
  attributes.font = std::make_shared<Font>(font);
  attributes.foregroundColor = color;
  ParagraphStyle style;
  // Clip is passed on as word wrap: with last-line truncation both wrap at the width, and layOut's
  // height check does the cutting.
  style.lineBreakMode = mode == LineBreakMode::clip ? LineBreakMode::wordWrap : mode;
  style.alignment = alignment;
  attributes.paragraphStyle = style;
  auto string = std::make_shared<const AttributedString>(text, attributes);
  // The index is built from the string's own text, so its byte and unit offsets match what layOut
  // reads.
  auto index = std::make_shared<const TextIndex>(string->string());
  // A range length of 0 lays out to the end of the text.
  return TextLayoutData::layOut(std::move(string), std::move(index), {0, 0}, rect,
                                TextLayoutData::Truncation::lastLine);
}

double singleLineWidth(std::string_view text, const Font& font) {
  // The infinite width never wraps, so usedWidth is the widest paragraph's needed width.
  return layOut(text, font, Rect(0, 0, kUnbounded, kUnbounded), LineBreakMode::clip, TextAlignment::left,
                std::nullopt)
      ->usedWidth;
}

}  // namespace

Size StringDrawing::sizeOfText(std::string_view text, const Font& font) {
  // Infinite constraints go through the cached path like any others.
  return sizeOfText(text, font, {kUnbounded, kUnbounded}, LineBreakMode::wordWrap);
}

namespace {

// Sizes measured on this thread, by text, font, constraints and mode: list cells measure the same short
// texts (counts, dates, names) again for every row they show.
struct StringDrawingMeasuredSizes {
  // On reaching this many entries, the whole map is cleared rather than one entry evicted.
  static constexpr std::size_t kLimit = 1024;
  std::unordered_map<std::string, Size> sizes;

  // std::to_string prints six decimals, so for example 12 and 12.0000001 give the same key. The
  // text comes last, after a fixed run of ';'-ended numbers, so no text can be mistaken for the
  // fields before it.
  static std::string keyOf(std::string_view text, const Font& font, Size constraints, LineBreakMode mode) {
    std::string key = font.familyName();
    key += '\n';
    for (double number : {font.pointSize(), double(font.isBold()), double(font.isItalic()), constraints.width,
                          constraints.height, double(static_cast<int>(mode))}) {
      key += std::to_string(number);
      key += ';';
    }
    key += text;
    return key;
  }
};

}  // namespace

Size StringDrawing::sizeOfText(std::string_view text, const Font& font, Size constraints,
                               LineBreakMode mode) {
  thread_local StringDrawingMeasuredSizes measured;
  std::string key = StringDrawingMeasuredSizes::keyOf(text, font, constraints, mode);
  if (const auto found = measured.sizes.find(key); found != measured.sizes.end()) return found->second;
  // After a clear, every size is measured again as it is next asked for.
  if (measured.sizes.size() >= StringDrawingMeasuredSizes::kLimit) measured.sizes.clear();
  const Size size = measureText(text, font, constraints, mode);
  measured.sizes.emplace(std::move(key), size);
  return size;
}

Size StringDrawing::measureText(std::string_view text, const Font& font, Size constraints, LineBreakMode mode) {
  const auto data = layOut(text, font, Rect(0, 0, drawingLimit(constraints.width), drawingLimit(constraints.height)), mode,
                           TextAlignment::left, std::nullopt);
  // The small subtraction keeps floating error from adding a point: 40.0000000001 becomes
  // 39.9999999991, which rounds up to 40.
  double width = std::ceil(data->usedWidth - 1e-9);
  // The answer never exceeds the constraint rounded up: a needed width of 130.2 in a width of
  // 100.5 answers 101.
  if (std::isfinite(drawingLimit(constraints.width))) width = std::min(width, std::ceil(constraints.width));
  return {width, std::ceil(data->usedHeight - 1e-9)};
}

Size StringDrawing::drawText(GraphicsContext& context, std::string_view text, const Rect& rect,
                             const Font& font, const Color& color, LineBreakMode mode,
                             TextAlignment alignment) {
  // Standardizing turns a rect with a negative width or height into its positive equivalent before
  // its size is read.
  const Rect r = rect.standardized();
  const auto data =
      layOut(text, font, Rect(r.origin, {drawingLimit(r.width()), drawingLimit(r.height())}), mode, alignment, color);
  drawWithState(
      context, [&data](cairo_t* cr) { data->drawTopDown(cr); }, data->inkBounds(false));
  return {std::ceil(data->usedWidth - 1e-9), std::ceil(data->usedHeight - 1e-9)};
}

std::string StringDrawing::truncatedText(std::string_view text, const Font& font, double width) {
  // The whole text is returned unchanged when it already fits on one line.
  if (singleLineWidth(text, font) <= width) return std::string(text);
  // Character starts, so a cut never splits a character (or a surrogate pair once counted in UTF-16).
  std::vector<std::size_t> cuts;
  // cuts holds 0 and every character start, but never text.size(); the whole text is known not to
  // fit.
  for (std::size_t pos = 0; pos < text.size(); pos += utf8::decode(text, pos).size) cuts.push_back(pos);
  // high == cuts.size() stands for the whole text. cuts[0] is 0, meaning "…" alone, which is taken
  // as fitting without being measured. With 5 characters the search tries 2, then 3 or 1, and so
  // on, until low and high are adjacent.
  std::size_t low = 0, high = cuts.size();  // low fits, high does not
  while (high - low > 1) {
    const std::size_t mid = (low + high) / 2;
    if (singleLineWidth(std::string(text.substr(0, cuts[mid])) + "…", font) <= width)
      low = mid;
    else
      high = mid;
  }
  // When not even "…" fits the width, the result is still "…".
  return std::string(text.substr(0, cuts[low])) + "…";
}

}  // namespace pf
