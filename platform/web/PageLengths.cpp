#include "platform/web/PageLengths.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string_view>

#include "platform/web/PageStyleText.h"

namespace pf {

namespace {

// Properties whose percentages count against the containing block's width.
constexpr const char* kLengthsAgainstWidth[] = {
    "width", "min-width", "max-width", "margin-top", "margin-right", "margin-bottom", "margin-left",
    "padding-top", "padding-right", "padding-bottom", "padding-left", "left", "right", "text-indent"};
// Properties a percentage of which the engine reads itself, or that take none.
constexpr const char* kLengthsOther[] = {"height", "min-height", "max-height", "top", "bottom", "line-height",
                                         "border-top-width", "border-right-width", "border-bottom-width",
                                         "border-left-width"};
// Nesting past this is left as written: it only costs.
constexpr int kLengthsMaxNesting = 16;

// What a length's units count in here.
struct LengthsScale {
  double fontSize = 16;
  double exPx = 8;
  double chPx = 8;
  double rootFontSize = 16;
  double viewportWidth = 0;
  double viewportHeight = 0;
  // The containing block's width; below zero while it is not known.
  double basis = -1;
};

// A value as pixels plus a percentage; a plain number has no unit.
struct LengthsValue {
  double px = 0;
  double percent = 0;
  bool number = false;
};

// Reads calc(), min(), max(), clamp() and lengths of every unit; nullopt for what it cannot resolve.
class LengthsParser {
 public:
  LengthsParser(std::string_view text, const LengthsScale& scale) : text_(text), scale_(scale) {}

  std::optional<LengthsValue> whole() {
    auto value = sum(0);
    skipSpace();
    if (!value || at_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  void skipSpace() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
  }
  bool take(char c) {
    skipSpace();
    if (at_ < text_.size() && text_[at_] == c) return ++at_, true;
    return false;
  }

  std::optional<LengthsValue> sum(int depth) {
    auto value = product(depth);
    while (value) {
      skipSpace();
      if (at_ >= text_.size() || (text_[at_] != '+' && text_[at_] != '-')) break;
      const bool minus = text_[at_++] == '-';
      auto next = product(depth);
      if (!next || next->number != value->number) return std::nullopt;
      const double sign = minus ? -1 : 1;
      value->px += sign * next->px;
      value->percent += sign * next->percent;
    }
    return value;
  }

  std::optional<LengthsValue> product(int depth) {
    auto value = term(depth);
    while (value) {
      skipSpace();
      if (at_ >= text_.size() || (text_[at_] != '*' && text_[at_] != '/')) break;
      const bool divide = text_[at_++] == '/';
      auto next = term(depth);
      if (!next) return std::nullopt;
      if (divide) {
        if (!next->number || next->px == 0) return std::nullopt;
        value->px /= next->px;
        value->percent /= next->px;
      } else if (next->number) {
        value->px *= next->px;
        value->percent *= next->px;
      } else if (value->number) {
        const double factor = value->px;
        *value = *next;
        value->px *= factor;
        value->percent *= factor;
      } else {
        return std::nullopt;
      }
    }
    return value;
  }

  std::optional<LengthsValue> term(int depth) {
    if (depth > kLengthsMaxNesting) return std::nullopt;
    skipSpace();
    if (take('(')) return closed(sum(depth + 1));
    std::size_t end = at_;
    while (end < text_.size() && (std::isalpha(static_cast<unsigned char>(text_[end])) || text_[end] == '-')) ++end;
    if (end > at_ && end < text_.size() && text_[end] == '(') {
      std::string name(text_.substr(at_, end - at_));
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      at_ = end + 1;
      if (name == "calc") return closed(sum(depth + 1));
      if (name == "min" || name == "max" || name == "clamp") return choice(name, depth + 1);
      return std::nullopt;
    }
    return length();
  }

  std::optional<LengthsValue> closed(std::optional<LengthsValue> value) {
    if (!value || !take(')')) return std::nullopt;
    return value;
  }

  // min(), max() and clamp() choose by pixels, so a percentage needs the containing block's width.
  std::optional<LengthsValue> choice(const std::string& name, int depth) {
    std::vector<double> pixels;
    bool number = false;
    do {
      auto value = sum(depth);
      if (!value) return std::nullopt;
      if (value->percent != 0) {
        if (scale_.basis < 0) return std::nullopt;
        value->px += value->percent * scale_.basis / 100;
      }
      number = value->number;
      pixels.push_back(value->px);
    } while (take(','));
    if (!take(')') || (name == "clamp" && pixels.size() != 3)) return std::nullopt;
    double chosen = pixels.front();
    for (double px : pixels) chosen = name == "min" ? std::min(chosen, px) : std::max(chosen, px);
    if (name == "clamp") chosen = std::max(pixels[0], std::min(pixels[1], pixels[2]));
    return LengthsValue{chosen, 0, number};
  }

  std::optional<LengthsValue> length() {
    skipSpace();
    double number = 0;
    const char* begin = text_.data() + at_;
    if (at_ < text_.size() && text_[at_] == '+') ++begin;
    const auto [end, error] = std::from_chars(begin, text_.data() + text_.size(), number);
    if (error != std::errc() || !std::isfinite(number)) return std::nullopt;
    at_ = static_cast<std::size_t>(end - text_.data());
    std::size_t unitEnd = at_;
    while (unitEnd < text_.size() && (std::isalpha(static_cast<unsigned char>(text_[unitEnd])) || text_[unitEnd] == '%'))
      ++unitEnd;
    std::string unit(text_.substr(at_, unitEnd - at_));
    for (char& c : unit) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    at_ = unitEnd;
    if (unit.empty()) return LengthsValue{number, 0, true};
    if (unit == "%") return LengthsValue{0, number, false};
    const struct {
      const char* unit;
      double px;
    } units[] = {{"px", 1},
                 {"em", scale_.fontSize},
                 {"rem", scale_.rootFontSize},
                 {"ex", scale_.exPx},
                 {"ch", scale_.chPx},
                 {"pt", 96.0 / 72},
                 {"pc", 16},
                 {"in", 96},
                 {"cm", 96 / 2.54},
                 {"mm", 96 / 25.4},
                 {"q", 96 / 101.6},
                 {"vw", scale_.viewportWidth / 100},
                 {"vh", scale_.viewportHeight / 100},
                 {"vmin", std::min(scale_.viewportWidth, scale_.viewportHeight) / 100},
                 {"vmax", std::max(scale_.viewportWidth, scale_.viewportHeight) / 100}};
    for (const auto& known : units)
      if (unit == known.unit) return LengthsValue{number * known.px, 0, false};
    return std::nullopt;
  }

  std::string_view text_;
  const LengthsScale& scale_;
  std::size_t at_ = 0;
};

bool lengthsNamesViewport(std::string_view value) {
  for (std::string_view unit : {"vw", "vh", "vmin", "vmax"}) {
    for (auto at = value.find(unit); at != std::string_view::npos; at = value.find(unit, at + 1))
      if (at > 0 && (std::isdigit(static_cast<unsigned char>(value[at - 1])) || value[at - 1] == '.')) return true;
  }
  return false;
}

std::string lengthsPx(double px) {
  char text[48];
  std::snprintf(text, sizeof text, "%.2fpx", px);
  return text;
}

void lengthsSet(litehtml::element& element, const std::string& property, const std::string& value) {
  element.add_style(property + ": " + value + " !important", "");
}

bool lengthsIsElement(const litehtml::element& element) {
  const char* tag = element.get_tagName();
  return tag && *tag;
}

LengthsScale lengthsScaleOf(litehtml::element& element, int rootFontSize, int viewportWidth, int viewportHeight) {
  LengthsScale scale;
  litehtml::font_metrics metrics;
  const litehtml::uint_ptr font = element.get_font(&metrics);
  scale.fontSize = element.get_font_size();
  scale.exPx = metrics.x_height > 0 ? metrics.x_height : scale.fontSize / 2;
  // A hundred of them, as widths come in whole pixels.
  static const std::string kZeros(100, '0');
  const int zeros = font ? element.get_document()->container()->text_width(kZeros.c_str(), font) : 0;
  scale.chPx = zeros > 0 ? zeros / 100.0 : scale.fontSize / 2;
  scale.rootFontSize = rootFontSize;
  scale.viewportWidth = viewportWidth;
  scale.viewportHeight = viewportHeight;
  return scale;
}

// Browsers' sizes of the keywords, from xx-small to xxx-large, in the default family and in monospace.
constexpr std::string_view kLengthsKeywords[] = {"xx-small", "x-small", "small", "medium",
                                                 "large", "x-large", "xx-large", "xxx-large"};
constexpr int kLengthsKeywordPx[] = {9, 10, 13, 16, 18, 24, 32, 48};
constexpr int kLengthsMonospaceKeywordPx[] = {9, 9, 10, 13, 16, 20, 26, 40};

// The keyword's place in the table; -1 for another size.
int lengthsKeywordIndex(std::string_view size) {
  for (std::size_t i = 0; i < std::size(kLengthsKeywords); ++i)
    if (size == kLengthsKeywords[i]) return static_cast<int>(i);
  return -1;
}

// Sizes relative to the parent's keep where the parent's came from.
bool lengthsIsRelativeSize(std::string_view size) {
  const std::string_view unit = size.size() > 2 ? size.substr(size.size() - 2) : std::string_view();
  return size.find('%') != std::string_view::npos || unit == "em" || unit == "ex" || unit == "ch" ||
         size == "larger" || size == "smaller" || size == "inherit";
}

bool lengthsIsGenericMonospace(const char* family) {
  if (!family) return false;
  std::string_view text(family);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  if (text.size() != 9) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != "monospace"[i]) return false;
  return true;
}

// "0", "0px", "0em", "0%", "0.0pt": a size of zero in any unit.
bool lengthsIsZeroSize(std::string_view size) {
  std::size_t at = 0;
  bool digits = false;
  for (; at < size.size() && (size[at] == '0' || size[at] == '.'); ++at) digits = digits || size[at] == '0';
  if (!digits) return false;
  for (; at < size.size(); ++at)
    if (!std::isalpha(static_cast<unsigned char>(size[at])) && size[at] != '%') return false;
  return true;
}

// The unit of a line height written as a number and a unit ("" for a bare number), lower case; nullopt
// where it is no number (normal, a keyword, calc()).
std::optional<std::string> lengthsLineHeightUnit(std::string_view line) {
  while (!line.empty() && std::isspace(static_cast<unsigned char>(line.front()))) line.remove_prefix(1);
  while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.remove_suffix(1);
  std::size_t at = !line.empty() && line[0] == '+' ? 1 : 0;
  const std::size_t start = at;
  while (at < line.size() && (std::isdigit(static_cast<unsigned char>(line[at])) || line[at] == '.')) ++at;
  if (at == start) return std::nullopt;
  std::string unit(line.substr(at));
  for (char& c : unit) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return unit;
}

// Browsers compute these against the element's own font size.
bool lengthsIsLineHeightOfSize(std::string_view line) {
  const auto unit = lengthsLineHeightUnit(line);
  return unit && (unit->empty() || *unit == "em" || *unit == "ex" || *unit == "ch" || *unit == "%");
}

// A bare number, which inherits as the number and not as what it came to.
bool lengthsIsLineHeightFactor(std::string_view line) {
  const auto unit = lengthsLineHeightUnit(line);
  return unit && unit->empty();
}

// The family list without our zero-size mark in front.
std::string_view lengthsUnmarkedFamily(std::string_view family) {
  const std::string_view mark = PageLengths::kZeroSizeFamily;
  if (family.substr(0, mark.size()) != mark) return family;
  family.remove_prefix(mark.size());
  if (!family.empty() && family.front() == ',') family.remove_prefix(1);
  while (!family.empty() && std::isspace(static_cast<unsigned char>(family.front()))) family.remove_prefix(1);
  return family;
}

}  // namespace

void PageLengths::resolve(litehtml::element& root, int viewportWidth, int viewportHeight) {
  pending_.clear();
  viewportWidth_ = viewportWidth;
  viewportHeight_ = viewportHeight;
  resolveFonts(root, {FontOrigin::Keyword, 3}, false, false, {});
  rootFontSize_ = root.get_font_size();
  if (!properties_.empty()) resolveLengths(root);
}

// Browsers size the generic monospace family from a default of its own (13 pixels where the rest
// take 16): an element that turns to it, or away from it, is sized so while its size comes from
// the default (a keyword, or ems and percentages of one), never when the page set it as a length.
void PageLengths::resolveFonts(litehtml::element& element, FontSize size, bool monospace, bool reparse,
                               const std::string& lineFactor) {
  if (reparse) element.parse_styles(true);
  if (!lengthsIsElement(element)) return;
  bool keywordHere = false;
  const bool zeroAbove = size.zero;
  if (const char* declared = element.get_style_property("font-size", false)) {
    const std::string_view text(declared);
    const int keyword = lengthsKeywordIndex(text);
    keywordHere = keyword >= 0;
    if (keywordHere) size = {FontOrigin::Keyword, keyword};
    else if (!lengthsIsRelativeSize(text)) size = {FontOrigin::Length, size.keyword};
    else if (size.origin == FontOrigin::Keyword) size.origin = FontOrigin::Relative;
    // Ems and percentages of zero stay zero; a length or keyword of its own shows the text again.
    if (lengthsIsZeroSize(text)) size.zero = true;
    else if (text.ends_with("rem")) size.zero = false;
  }
  const bool zeroMarked = markZeroSize(element, size.zero, zeroAbove);
  std::string factor = lineFactor;
  const bool lineSet = resolveZeroLineHeight(element, size.zero, zeroAbove, factor);
  if (zeroMarked || lineSet) {
    element.parse_styles(true);
    reparse = true;
  }
  const char* family = element.get_style_property("font-family", true);
  const bool nowMonospace = lengthsIsGenericMonospace(family ? std::string(lengthsUnmarkedFamily(family)).c_str() : nullptr);
  // A keyword set inside monospace text takes the monospace table too.
  if (size.origin != FontOrigin::Length && (nowMonospace != monospace || (keywordHere && nowMonospace))) {
    double px = element.get_font_size() * (nowMonospace ? 13.0 / 16 : 16.0 / 13);
    if (size.origin == FontOrigin::Keyword)
      px = (nowMonospace ? kLengthsMonospaceKeywordPx : kLengthsKeywordPx)[size.keyword];
    lengthsSet(element, "font-size", lengthsPx(std::round(px)));
    element.parse_styles(true);
    reparse = true;
  }
  for (std::size_t i = 0; i < element.get_children_count(); ++i)
    resolveFonts(*element.get_child(static_cast<int>(i)), size, nowMonospace, reparse, factor);
}

// The engine reckons a line height in ems, percent or a bare number against the size it lays text out
// at, which under a size of zero is the parent's: such a line height is zero there, as browsers compute
// it. `factor` is the bare number in effect, carried down so that text which sets a size of its own
// again gets it back (it inherits as the number, not as the zero it came to). `inherit` takes a length
// in ems or percent as the parent computed it (the engine hands the parent's own text down, the same
// text it holds, and would reckon it anew here).
bool PageLengths::resolveZeroLineHeight(litehtml::element& element, bool zero, bool zeroAbove,
                                        std::string& factor) {
  const char* declared = element.get_style_property("line-height", false);
  const std::string own = declared ? declared : "";
  if (declared) factor = lengthsIsLineHeightFactor(own) ? own : std::string();
  const auto parent = element.parent();
  const bool inherited = declared && parent && declared == parent->get_style_property("line-height", false);
  if (zero && !zeroAbove && inherited && factor.empty() && lengthsIsLineHeightOfSize(own)) {
    lengthsSet(element, "line-height", std::to_string(parent->line_height()) + "px");
    return true;
  }
  if (zero && (declared ? lengthsIsLineHeightOfSize(own) : !factor.empty() && !zeroAbove)) {
    lengthsSet(element, "line-height", "0px");
    return true;
  }
  if (!zero && zeroAbove && !declared && !factor.empty()) {
    lengthsSet(element, "line-height", factor);
    return true;
  }
  return false;
}

// The engine reads a font size of zero as none given: the family carries it, where the text turns
// zero or sets a family of its own under zero, and is taken off where a size of its own shows it.
bool PageLengths::markZeroSize(litehtml::element& element, bool zero, bool zeroAbove) {
  const bool ownFamily = element.get_style_property("font-family", false) != nullptr;
  if (zero == zeroAbove && !(zero && ownFamily)) return false;
  const char* family = element.get_style_property("font-family", true);
  std::string unmarked(lengthsUnmarkedFamily(family ? family : ""));
  if (unmarked.empty() || unmarked == "inherit") unmarked = element.get_document()->container()->get_default_font_name();
  lengthsSet(element, "font-family", zero ? std::string(kZeroSizeFamily) + ", " + unmarked : unmarked);
  return true;
}

void PageLengths::resolveLengths(litehtml::element& element) {
  if (!lengthsIsElement(element)) return;
  // Measured only for an element that needs it: most need none.
  std::optional<LengthsScale> scale;
  bool changed = false;
  auto resolveOne = [&](const char* property, bool againstWidth) {
    const char* declared = element.get_style_property(property, false);
    if (!declared || !PageStyleText::lengthNeedsResolving(declared)) return;
    // A copy: setting the property replaces the text it points to.
    const std::string value = declared;
    if (!scale) scale = lengthsScaleOf(element, rootFontSize_, viewportWidth_, viewportHeight_);
    const auto resolved = LengthsParser(value, *scale).whole();
    const bool whole = resolved && !resolved->number && (resolved->percent == 0 || resolved->px == 0);
    if (whole) {
      lengthsSet(element, property, resolved->percent == 0 ? lengthsPx(resolved->px)
                                                           : std::to_string(resolved->percent) + "%");
      changed = true;
    }
    // Viewport units follow the width the page is laid out at, as sums with percentages do.
    if ((!whole && againstWidth) || lengthsNamesViewport(value))
      pending_.push_back({element.shared_from_this(), property, value, {}, againstWidth});
  };
  for (const char* property : kLengthsAgainstWidth)
    if (properties_.count(property)) resolveOne(property, true);
  for (const char* property : kLengthsOther)
    if (properties_.count(property)) resolveOne(property, false);
  if (changed) element.parse_styles(true);
  if (properties_.count("box-sizing")) resolveBorderBoxHeight(element);
  for (std::size_t i = 0; i < element.get_children_count(); ++i)
    resolveLengths(*element.get_child(static_cast<int>(i)));
}

// The engine takes a border-box width as it is meant, but a height as the content's.
void PageLengths::resolveBorderBoxHeight(litehtml::element& element) {
  const char* sizing = element.get_style_property("box-sizing", false);
  if (!sizing || std::string_view(sizing) != "border-box") return;
  const litehtml::css_length height = element.get_css_height();
  if (height.is_predefined() || height.units() == litehtml::css_units_percentage) return;
  element.calc_outlines(viewportWidth_);
  const auto document = element.get_document();
  litehtml::css_length copy = height;
  const int outer = document->cvt_units(copy, element.get_font_size());
  const int inner = outer - element.padding_top() - element.padding_bottom() - element.border_top() -
                    element.border_bottom();
  lengthsSet(element, "height", lengthsPx(std::max(0, inner)));
  element.parse_styles(true);
}

PageLengths::PageLengths(std::set<std::string> properties) : properties_(std::move(properties)) {}

bool PageLengths::resolveAgainstLayout(int viewportWidth, int viewportHeight) {
  viewportWidth_ = viewportWidth;
  viewportHeight_ = viewportHeight;
  bool changed = false;
  for (Pending& pending : pending_) {
    auto parent = pending.element->parent();
    if (!parent) continue;
    LengthsScale scale = lengthsScaleOf(*pending.element, rootFontSize_, viewportWidth_, viewportHeight_);
    scale.basis = pending.againstWidth ? parent->get_placement().width : -1;
    const auto resolved = LengthsParser(pending.expression, scale).whole();
    if (!resolved || resolved->number || (!pending.againstWidth && resolved->percent != 0)) continue;
    const std::string px = lengthsPx(resolved->px + resolved->percent * scale.basis / 100);
    if (px == pending.written) continue;
    pending.written = px;
    lengthsSet(*pending.element, pending.property, px);
    pending.element->parse_styles(true);
    changed = true;
  }
  return changed;
}

}  // namespace pf
